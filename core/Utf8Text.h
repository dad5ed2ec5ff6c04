#pragma once

#include <QStringView>

// The UTF-8 of a text without surrogates, written at out, which has room for three bytes a
// character; where it ends. Null, with nothing promised about out, for a text holding a
// surrogate, which the caller leaves to Qt's encoder. Cell texts are short and mostly ASCII: a
// call into the general encoder costs more than the text itself.
char* AppendUtf8(QStringView text, char* out);

// The same for one character.
inline char* AppendUtf8(char16_t c, char* out)
{
    if (c < 0x80) {
        *out++ = char(c);
    } else if (c < 0x800) {
        *out++ = char(0xC0 | (c >> 6));
        *out++ = char(0x80 | (c & 0x3F));
    } else if (QChar::isSurrogate(c)) {
        return nullptr;
    } else {
        *out++ = char(0xE0 | (c >> 12));
        *out++ = char(0x80 | ((c >> 6) & 0x3F));
        *out++ = char(0x80 | (c & 0x3F));
    }
    return out;
}
