#pragma once

#include <QStringView>

// The UTF-8 of a text without surrogates, written at out, which has room for three bytes a
// character; where it ends. Null, with nothing promised about out, for a text holding a
// surrogate, which the caller leaves to Qt's encoder. Cell texts are short and mostly ASCII: a
// call into the general encoder costs more than the text itself.
char* AppendUtf8(QStringView text, char* out);

// One character that is no surrogate, its three bytes written whatever its length (out has room
// for them); where it ends. Text mixing Chinese and ASCII then takes no branch a character.
inline char* AppendUtf8Unchecked(char16_t c, char* out)
{
    const unsigned u = c;
    const bool one = u < 0x80;
    const bool two = u < 0x800;
    out[0] = char(one ? u : two ? 0xC0 | (u >> 6) : 0xE0 | (u >> 12));
    out[1] = char(0x80 | ((two ? u : u >> 6) & 0x3F));
    out[2] = char(0x80 | (u & 0x3F));
    return out + 1 + !one + !two;
}
