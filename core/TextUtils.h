#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstring>

struct InvoiceRecord;

// The pieces of text between occurrences of delimiter, in order. Empty pieces inside count;
// a delimiter at the end adds no empty last piece; the empty text gives no pieces.
QStringList SplitString(const QString& delimiter, const QString& text);

// What QStringView::indexOf(token, from) finds, for the short tokens of flattened detail texts
// ("&&", "&0_0&") in texts of a few hundred characters, where a plain walk is quicker.
qsizetype IndexOfToken(QStringView text, QStringView token, qsizetype from = 0);
// Whether token stands in text at at, compared in place: for such short tokens quicker than a
// library call.
inline bool TokenAt(QStringView text, qsizetype at, QStringView token)
{
    if (at < 0 || at + token.size() > text.size())
        return false;
    const char16_t* here = text.utf16() + at;
    const char16_t* want = token.utf16();
    qsizetype k = 0;
    for (; k + 4 <= token.size(); k += 4) { // four characters at a time
        std::uint64_t a, b;
        std::memcpy(&a, here + k, sizeof a);
        std::memcpy(&b, want + k, sizeof b);
        if (a != b)
            return false;
    }
    for (; k < token.size(); ++k)
        if (here[k] != want[k])
            return false;
    return true;
}

// Whether a and b are the same text, compared in place: for the short names of detail cells
// quicker than a library call.
inline bool SameText(QStringView a, QStringView b)
{
    return a.size() == b.size() && TokenAt(a, 0, b);
}

// Removes | / * ? : " \ < > and control characters from a file name (nothing replaces them);
// a name left as "." or ".." becomes empty, so that it can never lead out of its folder.
void SanitizeFileName(QString& text);

// The files a box names below its text: the first five by file name, one a line, then
// "等N个文件" when there are more.
QStringList FileNameLines(const QStringList& paths);

// name cut so that name + extension takes at most 255 bytes in UTF-8, the longest file name the
// file systems allow; a character is never cut in half.
QString FitFileName(const QString& name, const QString& extension = QString());

// Only the characters 0-9 and "." of text, in order.
QString KeepDigitsAndDot(const QString& text);

// The number that the digits and the last decimal point of text spell; every other character,
// a sign included, is ignored ("￥1,234.50元" -> 1234.5, "1.2.3" -> 12.3, no digits -> 0).
double ParseDecimalText(QStringView text);

// The number at the start of text as the C runtime's _wtof reads it, always with "." as the
// decimal point: leading blanks, a sign, digits, a fraction and an exponent; whatever follows is
// ignored, and text that starts with no number gives 0.
double _wtof(const QString& text);
double _wtof(QStringView text);
// The whole number at the start of text as _wtoi reads it: leading blanks, a sign, digits; text
// that starts with no digit gives 0 ("10a" -> 10). Values beyond int are clamped.
int _wtoi(const QString& text);

// True for a mainland mobile number: "1", a digit 3-9, nine more digits. Otherwise sets
// message to "手机号格式不正确" and returns false.
bool CheckMobileNumber(const QString& mobile, QString& message);

// False for the keys of goods lines and flights, true for an invoice's own fields.
bool IsHeaderFieldKey(const QString& key);

// The value of the first item called name in a flattened detail text ("name:value" items joined
// by "&0_0&"), or the empty text.
QString GetFlatFieldValue(const QString& flatText, const QString& name);
// The same value as a view into flatText.
QStringView FlatFieldView(QStringView flatText, QStringView name);

// The text of one of the record's own fields chosen by its JSON key; false (text untouched)
// for any other key, which the caller then looks up in the invoice's detail.
bool GetInvoiceBaseFieldText(const InvoiceRecord& record, const QString& key, QString& text);
