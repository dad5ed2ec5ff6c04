#include "core/TextUtils.h"

#include "core/CodeTables.h"
#include "core/Utf16Scan.h"
#include "core/records/InvoiceRecord.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QVarLengthArray>

#include <algorithm>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <optional>

namespace {

// whole / 10^fraction for whole below 10^15 and fraction up to 15: both are then exact doubles,
// and the one rounding of the division gives what strtod gives for those digits.
double ExactDecimal(long long whole, qsizetype fraction)
{
    static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    return double(whole) / kPowersOfTen[fraction];
}

// At most this many digits are read by ExactDecimal instead of strtod.
constexpr qsizetype kExactDigits = 15;

// A number in ASCII read as the C locale reads it, whatever the program's locale.
double ReadCNumber(const char* number)
{
    static const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    return strtod_l(number, nullptr, cLocale);
}

} // namespace

qsizetype IndexOfToken(QStringView text, QStringView token, qsizetype from)
{
    if (token.isEmpty() || from < 0)
        return text.indexOf(token, from);
    const char16_t first = token.front().unicode();
    const qsizetype last = text.size() - token.size(); // the last place the token can begin
    if (token.size() == 1) {
        for (qsizetype at = from; at <= last; ++at)
            if (text[at] == first)
                return at;
        return -1;
    }
    // The first character is rare but not that rare ("&" begins every "&0_0&"): the search is
    // for the first two.
    const char16_t second = token[1].unicode();
    for (qsizetype at = Utf16Scan::FindPair(text, from, first, second); at <= last;
         at = Utf16Scan::FindPair(text, at + 1, first, second))
        if (TokenAt(text, at, token))
            return at;
    return -1;
}

QStringList SplitString(const QString& delimiter, const QString& text)
{
    QStringList pieces;
    if (text.isEmpty())
        return pieces;
    if (delimiter.isEmpty())
        return {text};
    qsizetype start = 0;
    for (qsizetype at = text.indexOf(delimiter); at >= 0; at = text.indexOf(delimiter, start)) {
        pieces.append(text.mid(start, at - start));
        start = at + delimiter.size();
    }
    if (start < text.size())
        pieces.append(text.mid(start));
    return pieces;
}

void SanitizeFileName(QString& text)
{
    static const QRegularExpression forbidden(QStringLiteral(R"([|/*?:"\\<>\x00-\x1f\x7f])"));
    text.remove(forbidden);
    if (text == u"." || text == u"..")
        text.clear();
}

QString FitFileName(const QString& name, const QString& extension)
{
    constexpr qsizetype kMaxBytes = 255;
    qsizetype budget = kMaxBytes - extension.toUtf8().size();
    qsizetype end = 0;
    while (end < name.size() && budget > 0) {
        const bool pair =
            name[end].isHighSurrogate() && end + 1 < name.size() && name[end + 1].isLowSurrogate();
        const qsizetype units = pair ? 2 : 1;
        const qsizetype bytes = name.mid(end, units).toUtf8().size();
        if (bytes > budget)
            break;
        budget -= bytes;
        end += units;
    }
    return name.left(end);
}

QString KeepDigitsAndDot(const QString& text)
{
    QString out;
    for (const QChar ch : text) {
        if ((ch >= u'0' && ch <= u'9') || ch == u'.')
            out += ch;
    }
    return out;
}

double ParseDecimalText(QStringView text)
{
    // Gathered on the stack: export writers read a rate in every goods line.
    QVarLengthArray<char, 64> digits;
    qsizetype point = -1;
    for (const QChar ch : text) {
        if (ch >= u'0' && ch <= u'9')
            digits.append(char(ch.unicode()));
        else if (ch == u'.')
            point = digits.size();
    }
    if (digits.isEmpty())
        return 0.0;
    if (digits.size() <= kExactDigits) {
        long long whole = 0;
        for (const char digit : digits)
            whole = whole * 10 + (digit - '0');
        return ExactDecimal(whole, point < 0 ? 0 : digits.size() - point);
    }
    if (point >= 0)
        digits.insert(point, '.');
    digits.append('\0');
    // The C-locale parse rounds correctly, where summing digit by digit could drift.
    return ReadCNumber(digits.constData());
}

bool CheckMobileNumber(const QString& mobile, QString& message)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(u"1[3-9][0-9]{9}"));
    if (pattern.match(mobile).hasMatch())
        return true;
    message = QStringLiteral("手机号格式不正确");
    return false;
}

bool IsHeaderFieldKey(const QString& key)
{
    static const QSet<QString> detailKeys{"commodityName", "specificationModel",
                                          "unit",          "quantity",
                                          "unitPrice",     "amount",
                                          "taxRate",       "tax",
                                          "from",          "to",
                                          "flightNumber",  "date",
                                          "time",          "seat",
                                          "carrier",       "commodityNo",
                                          "remark",        "dutyNo",
                                          "taxPaid",       "remarks",
                                          "notes",         "quantity_unit"};
    return !detailKeys.contains(key);
}

QStringView FlatFieldView(QStringView flatText, QStringView name)
{
    static const QString separator = QStringLiteral("&0_0&");
    // Items split at every separator; the last runs to the end of the text, even when empty. An
    // item's name ends at its first ":", so a name holding ":" matches none, and a name without
    // one matches an item that begins with it and a ":".
    if (name.contains(u':'))
        return {};
    for (qsizetype start = 0;;) {
        const qsizetype end = IndexOfToken(flatText, separator, start);
        const qsizetype itemEnd = end < 0 ? flatText.size() : end;
        const qsizetype colon = start + name.size();
        if (name.isEmpty()) {
            const QStringView item = flatText.mid(start, itemEnd - start);
            const qsizetype first = item.indexOf(u':');
            if (first <= 0)
                return first < 0 ? item : item.mid(1);
        } else if (colon < itemEnd && flatText[colon] == u':' && flatText.mid(start, name.size()) == name) {
            return flatText.mid(colon + 1, itemEnd - colon - 1);
        }
        if (end < 0)
            return {};
        start = end + separator.size();
    }
}

QString GetFlatFieldValue(const QString& flatText, const QString& name)
{
    return FlatFieldView(flatText, name).toString();
}

bool GetInvoiceBaseFieldText(const InvoiceRecord& record, const QString& key, QString& text)
{
    using Reader = QString (*)(const InvoiceRecord&);
    static const QHash<QString, Reader> readers{
        {"collectionType", [](const InvoiceRecord& r) { return GetInputTypeName(r.collectionType); }},
        {"createTime", [](const InvoiceRecord& r) { return r.createTime; }},
        {"checkCode", [](const InvoiceRecord& r) { return r.checkCode; }},
        {"inputer", [](const InvoiceRecord& r) { return r.inputer; }},
        {"inputType", [](const InvoiceRecord& r) { return r.inputTypeDesc; }},
        {"costType", [](const InvoiceRecord& r) { return r.costType; }},
        {"cause", [](const InvoiceRecord& r) { return r.cause; }},
        {"trueAmount", [](const InvoiceRecord& r) { return r.trueAmount; }},
        {"userName", [](const InvoiceRecord& r) { return r.userName; }},
        {"operator", [](const InvoiceRecord& r) { return r.operator_; }},
    };
    const Reader reader = readers.value(key);
    if (!reader)
        return false;
    text = reader(record);
    return true;
}

namespace {

bool IsAsciiDigit(QChar ch)
{
    return ch >= u'0' && ch <= u'9';
}

// Length of the longest prefix of text (from `at`) made of digits.
qsizetype DigitRun(QStringView text, qsizetype at)
{
    qsizetype end = at;
    while (end < text.size() && IsAsciiDigit(text.at(end)))
        ++end;
    return end - at;
}

// The value of a plain decimal (digits around at most one point, no exponent) of few enough
// digits for ExactDecimal, without copying the text out for strtod. Nothing for other numbers.
std::optional<double> ShortDecimal(QStringView digits, qsizetype fraction, bool negative)
{
    long long whole = 0;
    qsizetype count = 0;
    for (const QChar ch : digits) {
        if (ch == u'.')
            continue;
        if (++count > kExactDigits)
            return std::nullopt;
        whole = whole * 10 + (ch.unicode() - u'0');
    }
    const double value = ExactDecimal(whole, fraction);
    return negative ? -value : value;
}

// The value of a text that is all a plain decimal ("13.00", "-0.5", "7.") of few enough digits
// for ExactDecimal, with no prefix to skip; nothing for any other text, which the general reading
// below takes, to the same value where this one gives one.
std::optional<double> WholePlainDecimal(QStringView text)
{
    const bool signed_ = !text.isEmpty() && (text.front() == u'-' || text.front() == u'+');
    const QStringView digits = text.sliced(signed_ ? 1 : 0);
    qsizetype point = -1;
    bool anyDigit = false;
    for (qsizetype at = 0; at < digits.size(); ++at) {
        if (IsAsciiDigit(digits[at]))
            anyDigit = true;
        else if (digits[at] == u'.' && point < 0)
            point = at;
        else
            return std::nullopt;
    }
    if (!anyDigit)
        return std::nullopt;
    return ShortDecimal(digits, point < 0 ? 0 : digits.size() - point - 1, text.front() == u'-');
}

} // namespace

int _wtoi(const QString& text)
{
    qsizetype at = 0;
    while (at < text.size() && (text.at(at) == u' ' || (text.at(at) >= u'\t' && text.at(at) <= u'\r')))
        ++at;
    bool negative = false;
    if (at < text.size() && (text.at(at) == u'+' || text.at(at) == u'-'))
        negative = text.at(at++) == u'-';
    long long value = 0;
    for (; at < text.size() && text.at(at).isDigit() && text.at(at).unicode() < 128; ++at)
        value = std::min<long long>(value * 10 + (text.at(at).unicode() - u'0'), 1LL << 32);
    value = negative ? -value : value;
    return int(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

double _wtof(const QString& text)
{
    return _wtof(QStringView(text));
}

double _wtof(QStringView text)
{
    if (const auto value = WholePlainDecimal(text))
        return *value;
    qsizetype at = 0;
    while (at < text.size() && (text.at(at) == u' ' || (text.at(at) >= u'\t' && text.at(at) <= u'\r')))
        ++at;
    const qsizetype start = at;
    if (at < text.size() && (text.at(at) == u'+' || text.at(at) == u'-'))
        ++at;
    const qsizetype whole = DigitRun(text, at);
    at += whole;
    qsizetype fraction = 0;
    if (at < text.size() && text.at(at) == u'.') {
        fraction = DigitRun(text, at + 1);
        if (whole + fraction > 0)
            at += 1 + fraction;
    }
    if (whole + fraction == 0)
        return 0.0;
    const qsizetype decimalEnd = at;
    if (at < text.size() && (text.at(at) == u'e' || text.at(at) == u'E')) {
        qsizetype exp = at + 1;
        if (exp < text.size() && (text.at(exp) == u'+' || text.at(exp) == u'-'))
            ++exp;
        const qsizetype digits = DigitRun(text, exp);
        if (digits > 0)
            at = exp + digits;
    }
    const bool signed_ = text.at(start) == u'+' || text.at(start) == u'-';
    if (at == decimalEnd)
        if (const auto value = ShortDecimal(text.mid(start + signed_, at - start - signed_), fraction,
                                            text.at(start) == u'-'))
            return *value;
    // Only ASCII is left in the prefix; the C locale keeps "." the point. Amounts fit the buffer
    // on the stack.
    QVarLengthArray<char, 64> number(at - start + 1);
    for (qsizetype k = start; k < at; ++k)
        number[k - start] = char(text[k].unicode());
    number[at - start] = '\0';
    return ReadCNumber(number.constData());
}

QStringList FileNameLines(const QStringList& paths)
{
    constexpr qsizetype kNamed = 5;
    QStringList lines;
    for (const QString& path : paths.mid(0, kNamed))
        lines << QFileInfo(path).fileName();
    if (paths.size() > kNamed)
        lines << QStringLiteral("等%1个文件").arg(paths.size());
    return lines;
}
