#pragma once

#include <QByteArray>
#include <QString>

// Encoding names, code pages and the conversions of XML file input and output.
class XmlTextEncoding {
public:
    // The program's own marker for UTF-32 text.
    static constexpr int kUtf32 = 65005;

    // The Windows code page of an encoding name (A-Z folded); 0, the system code page, when the
    // name is empty, 100 characters or longer, or unknown.
    static int CodePageFromName(const QString& name);

    static QString ToUtf16(const QByteArray& bytes, const QString& encoding);
    // Writes "?" for a character the target cannot hold and sets *lossy where the code page can
    // report that.
    static QByteArray FromUtf16(const QString& text, const QString& encoding, bool* lossy = nullptr);

    // Whether the bytes (up to a NUL) are plausible UTF-8; *errorAtEnd when the bad sequence ran
    // into the end of the range.
    static bool TestUtf8(const char* bytes, qsizetype length, bool* errorAtEnd = nullptr);
    // One code point as 1 to 4 bytes; returns the count.
    static int EncodeCharUtf8(char32_t c, char* out);
    // One sequence, advancing p; -1 when it is invalid.
    static int DecodeCharUtf8(const char*& p, const char* end);
};
