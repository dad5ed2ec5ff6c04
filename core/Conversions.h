#pragma once

#include <QString>
#include <string>

// GBK (code page 936) <-> UTF-16. Characters GBK cannot hold become "?"; invalid GBK bytes
// become U+FFFD. Input text ends at its first NUL, as a terminated string would.

// The GBK bytes of text; the empty string when text cannot be converted at all.
std::string CStringToGbk(const QString& text);

// Allocates (new[]) a zeroed buffer, stores it in *buffer and writes the GBK bytes with a
// terminating zero into it; returns the byte count including the terminator, so the empty text
// gives 1. On failure returns 0 and leaves *buffer untouched. The caller delete[]s the buffer.
int CStringToGbkBuffer(const QString& text, char** buffer);

// Replaces out with the text of the zero-terminated GBK bytes.
void GbkToCString(const char* gbk, QString& out);

// The text of the GBK bytes, up to the first zero byte.
QString GbkStdStringToCString(const std::string& gbk);

// The GBK bytes as a sort key: lists ordered "by GBK bytes" compare these.
inline std::string GbkSortKey(const QString& text)
{
    return CStringToGbk(text);
}

// UTF-8 and the wire format of the cloud client.

// The UTF-8 bytes of text (no terminating zero in the string).
std::string UniToUTF8(const QString& text);

// Writes the UTF-8 bytes of text and a terminating zero into buffer (bufferSize bytes) and returns
// the length including the terminator. With a null buffer or size 0 it only returns that length;
// when the buffer is too small it writes nothing and returns 0.
int UniToUTF8Buffer(const QString& text, char* buffer, int bufferSize);

// The text of the UTF-8 bytes, read up to the first zero byte.
QString UTF8ToUni(const std::string& utf8);

// Decimal text of value ("-12").
std::string IntToString(int value);

// Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks).
std::string Base64Encode(const std::string& bytes);
// Decodes up to the first "=" or other character outside the alphabet; a last group of two or
// three characters gives one or two bytes.
std::string Base64Decode(const std::string& text);
// Base64 with "+" as "*" and "/" as "-"; "=" stays.
QString MakeSafeBase64(const std::string& base64);

// The wire value encoding of a form value: UTF-8, Base64, then MakeSafeBase64.
// The empty text encodes to the empty text.
QString EncodeWireValue(const QString& value);
QString EncodeWireValue(int value);
// Its inverse: "-" back to "/", "*" back to "+", Base64-decode, UTF-8 up to the first zero byte.
QString DecodeWireValue(const std::string& wire);
inline QString DecodeWireValue(const QString& wire)
{
    return DecodeWireValue(wire.toStdString());
}

// Replaces every occurrence of pattern, left to right, resuming after each inserted replacement.
// An empty pattern leaves text as it is.
std::string ReplaceAll(std::string text, const std::string& pattern, const std::string& replacement);
