#pragma once

#include <QString>

class CXmlDocument;

// Reads a file into a document's text and writes it back: byte-order marks, the declared
// encoding, a UTF-8 guess, else the system code page.
class XmlFilePos {
public:
    static bool Load(CXmlDocument& doc, const QString& path);
    static bool Save(CXmlDocument& doc, const QString& path);
    static QString DeclaredEncoding(const QString& text);
};
