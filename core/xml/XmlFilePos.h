#pragma once

#include <QByteArray>
#include <QString>

class CXmlDocument;

// Reads a file into a document's text and writes it back: byte-order marks, the declared
// encoding, a UTF-8 guess, else the system code page.
class XmlFilePos {
public:
    static bool Load(CXmlDocument& doc, const QString& path);
    static bool Save(CXmlDocument& doc, const QString& path);
    // What Save would write, for a caller that writes it itself.
    static QByteArray Bytes(CXmlDocument& doc);
    static QString DeclaredEncoding(const QString& text);

private:
    // The document's text as its file's bytes: its byte-order mark, else its declared encoding
    // (UTF-8 when none); length counts the characters written.
    static QByteArray Encode(CXmlDocument& doc, QString& result, QString& encoding, qsizetype& length);
};
