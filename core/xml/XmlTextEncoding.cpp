/*
 * Converts XML file bytes to and from UTF-16 by encoding name. A name is lower-cased and looked up
 * in a table of declared names to get a Windows code page; that code page is then mapped to an
 * iconv name. UTF-8 and UTF-32 skip iconv and are converted directly. Every other code page goes
 * through iconv, falling back to GBK when iconv does not know the name and to Latin-1 when no
 * converter opens at all. The UTF-8 helpers at the end test, encode and decode single sequences
 * for callers that scan raw bytes.
 */
#include "core/xml/XmlTextEncoding.h"

#include <QHash>

#include <iconv.h>

#include <cerrno>
#include <initializer_list>
#include <vector>

namespace {

// One row of the name table: a code page and every lower-case name that selects it.
struct CodePageNames {
    int codePage;
    std::initializer_list<const char*> names;
};

// Encoding names as documents declare them, by Windows code page (lower case).
const CodePageNames kCodePages[] = {
    {154, {"cp154", "csptcp154", "cyrillic-asian", "pt154", "ptcp154"}},
    {437, {"codepage437", "cp437", "cspc8", "cspc8codepage437", "ibm437"}},
    {500, {"cp500", "csibm500", "ebcdic-cp-be", "ebcdic-cp-ch"}},
    {708, {"asmo-708"}},
    {720, {"dos-720"}},
    {737, {"cp737", "ibm737"}},
    {775, {"cp775", "cspc775baltic", "ibm775"}},
    {850, {"cp850", "cspc850multilingual", "ibm850"}},
    {852, {"cp852", "cspcp852", "ibm852"}},
    {853, {"cp853"}},
    {855, {"cp855", "csibm855", "ibm855"}},
    {857, {"cp857", "csibm857", "ibm857"}},
    {858, {"ccsid00858", "cp00858", "cp858", "ibm00858", "pc-multilingual-850+euro"}},
    {860, {"cp860", "csibm860", "ibm860"}},
    {861, {"cp-is", "cp861", "csibm861", "ibm861"}},
    {862, {"cp862", "cspc862latinhebrew", "dos-862", "ibm862"}},
    {863, {"cp863", "csibm863", "ibm863"}},
    {864, {"cp864", "csibm864", "ibm864"}},
    {865, {"cp865", "csibm865", "ibm865"}},
    {866, {"cp866", "csibm866", "ibm866"}},
    {869, {"cp-gr", "cp869", "csibm869", "ibm869"}},
    {874, {"cp874", "dos-874", "iso-8859-11", "tis-620", "windows-874"}},
    {932,
     {"cp932", "csshiftjis", "cswindows31j", "ms932", "ms_kanji", "shifft_jis", "shifft_jis-ms", "shift-jis",
      "shift_jis", "sjis", "sjis-ms", "sjis-open", "sjis-win", "windows-31j", "windows-932", "x-ms-cp932",
      "x-sjis"}},
    {936,
     {"chinese", "cn-gb", "cp936", "csgb2312", "csgb231280", "csiso58gb231280", "gb2312", "gb2312-80",
      "gb231280", "gb_2312-80", "gbk", "iso-ir-58", "ms936", "windows-936"}},
    {949,
     {"cp949", "csksc56011987", "iso-ir-149", "korean", "ks-c-5601", "ks-c5601", "ks_c_5601",
      "ks_c_5601-1987", "ks_c_5601-1989", "ks_c_5601_1987", "ksc5601", "ksc_5601", "uhc"}},
    {950, {"big5", "big5-hkscs", "cn-big5", "cp950", "csbig5", "x-x-big5"}},
    {1125, {"cp1125"}},
    {1133, {"cp1133", "ibm-cp1133"}},
    {1200, {"cp1200", "ucs-2", "ucs-2le", "unicode", "utf-16", "utf-16le", "utf16", "utf16le"}},
    {1201, {"cp1201", "ucs-2be", "unicodefffe", "utf-16be", "utf16be"}},
    {1250, {"cp1250", "ms-ee", "windows-1250", "x-cp1250"}},
    {1251, {"cp1251", "ms-cyrl", "windows-1251", "x-cp1251"}},
    {1252, {"cp1252", "ms-ansi", "windows-1252", "x-ansi"}},
    {1253, {"cp1253", "ms-greek", "windows-1253"}},
    {1254, {"cp1254", "ms-turk", "windows-1254"}},
    {1255, {"cp1255", "ms-hebr", "windows-1255"}},
    {1256, {"cp1256", "ms-arab", "windows-1256", "cp1256 "}},
    {1257, {"cp1257", "winbaltrim", "windows-1257"}},
    {1258, {"cp1258", "windows-1258"}},
    {1361, {"cp1361", "johab"}},
    {10000, {"csmacintosh", "mac", "macintosh"}},
    {10001, {"x-mac-japanese"}},
    {10002, {"x-mac-chinesetrad"}},
    {10003, {"x-mac-korean"}},
    {10004, {"x-mac-arabic"}},
    {10005, {"x-mac-hebrew"}},
    {10006, {"x-mac-greek"}},
    {10007, {"x-mac-cyrillic"}},
    {10008, {"x-mac-chinesesimp"}},
    {10010, {"x-mac-romanian"}},
    {10017, {"x-mac-ukrainian"}},
    {10021, {"x-mac-thai"}},
    {10029, {"x-mac-ce"}},
    {10079, {"x-mac-icelandic"}},
    {10081, {"x-mac-turkish"}},
    {10082, {"x-mac-croatian"}},
    {12000, {"cp12000", "utf-32", "utf-32le", "utf32", "utf32le"}},
    {12001, {"cp12001", "utf-32be", "utf32be"}},
    {20000, {"x-chinese-cns", "x-chinese_cns"}},
    {20001, {"x-cp20001"}},
    {20002, {"x-chinese-eten", "x_chinese-eten"}},
    {20003, {"x-cp20003"}},
    {20004, {"x-cp20004"}},
    {20005, {"x-cp20005"}},
    {20105, {"x-ia5"}},
    {20106, {"x-ia5-german"}},
    {20107, {"x-ia5-swedish"}},
    {20108, {"x-ia5-norwegian"}},
    {20127,
     {"ansi_x3.4-1968", "ansi_x3.4-1986", "ascii", "cp367", "csascii", "ibm367", "iso-ir-6", "iso-ir-6us",
      "iso646-us", "iso_646.irv:1991", "us", "us-ascii"}},
    {20261, {"x-cp20261"}},
    {20269, {"x-cp20269"}},
    {20866, {"cskoi8r", "koi", "koi8", "koi8-r", "koi8r"}},
    {20932, {"cseucpkdfmtjapanese", "euc-jp", "extended_unix_code_packed_format_for_japanese"}},
    {20936, {"x-cp20936"}},
    {20949, {"x-cp20949"}},
    {21866, {"koi8-ru", "koi8-u"}},
    {28591,
     {"cp819", "csisolatin1", "ibm819", "iso-8859-1", "iso-ir-100", "iso8859-1", "iso_8859-1",
      "iso_8859-1:1987", "l1", "latin1"}},
    {28592,
     {"csisolatin2", "iso-8859-2", "iso-ir-101", "iso8859-2", "iso_8859-2", "iso_8859-2:1987", "l2",
      "latin2"}},
    {28593,
     {"csisolatin3", "iso-8859-3", "iso-ir-109", "iso8859-3", "iso_8859-3", "iso_8859-3:1988", "l3",
      "latin3"}},
    {28594,
     {"csisolatin4", "iso-8859-4", "iso-ir-110", "iso8859-4", "iso_8859-4", "iso_8859-4:1988", "l4",
      "latin4"}},
    {28595,
     {"csisolatin5", "csisolatincyrillic", "cyrillic", "iso-8859-5", "iso-ir-144", "iso8859-5", "iso_8859-5",
      "iso_8859-5:1988"}},
    {28596,
     {"arabic", "csisolatinarabic", "ecma-114", "iso-8859-6", "iso-ir-127", "iso8859-6", "iso_8859-6",
      "iso_8859-6:1987"}},
    {28597,
     {"csisolatingreek", "ecma-118", "elot_928", "greek", "greek8", "iso-8859-7", "iso-ir-126", "iso8859-7",
      "iso_8859-7", "iso_8859-7:1987"}},
    {28598,
     {"csisolatinhebrew", "hebrew", "iso-8859-8", "iso-ir-138", "iso8859-8", "iso_8859-8", "iso_8859-8:1988",
      "visual"}},
    {28599, {"iso-8859-9", "iso-ir-148", "iso8859-9", "iso_8859-9", "iso_8859-9:1989", "l5", "latin5"}},
    {28603, {"iso-8859-13", "iso8859-13"}},
    {28605, {"iso-8859-15", "iso8859-15", "iso_8859-15", "l9", "latin-9", "latin9"}},
    {29001, {"x-europa"}},
    {38598, {"iso-8859-8-i", "iso8859-8-i", "logical"}},
    {50220, {"iso-2022-jp"}},
    {50221,
     {"_iso-2022-jp", "cp50221", "csiso2022jp", "iso-2022-jp-ms", "iso2022-jp-ms", "ms50221",
      "windows-50221"}},
    {50222, {"_iso-2022-jp$sio"}},
    {50225, {"csiso2022kr", "iso-2022-kr", "iso2022-kr"}},
    {50227, {"x-cp50227"}},
    {51932, {"cp51932", "ms51932", "windows-51932", "x-euc", "x-euc-jp"}},
    {51936, {"euc-cn", "x-euc-cn"}},
    {51949, {"cseuckr", "euc-kr"}},
    {52936, {"hz-gb-2312"}},
    {54936, {"gb18030", "iso-4873:1986"}},
    {57002, {"x-iscii-de"}},
    {57003, {"x-iscii-be"}},
    {57004, {"x-iscii-ta"}},
    {57005, {"x-iscii-te"}},
    {57006, {"x-iscii-as"}},
    {57007, {"x-iscii-or"}},
    {57008, {"x-iscii-ka"}},
    {57009, {"x-iscii-ma"}},
    {57010, {"x-iscii-gu"}},
    {57011, {"x-iscii-pa"}},
    {65000, {"csunicode11utf7", "unicode-1-1-utf-7", "utf-7", "x-unicode-2-0-utf-7"}},
    {65001, {"cp65001", "unicode-1-1-utf-8", "unicode-2-0-utf-8", "utf-8", "utf8", "x-unicode-2-0-utf-8"}},
};

// Built on first use from kCodePages, with keys exactly as listed, so a lookup only matches after
// the caller has folded A-Z to lower case. If a name were listed under two code pages, the later
// row would win, because insert replaces.
const QHash<QString, int>& NameTable()
{
    static const QHash<QString, int> table = [] {
        QHash<QString, int> t;
        for (const CodePageNames& entry : kCodePages)
            for (const char* name : entry.names)
                t.insert(QString::fromLatin1(name), entry.codePage);
        return t;
    }();
    return table;
}

// iconv's name for a code page; code page 0 (the system code page of a Chinese Windows) is GBK.
QByteArray IconvName(int codePage)
{
    // Code pages whose iconv name does not follow the two general patterns below; 0, 936 and all
    // three ISO-2022-JP variants share a name.
    static const QHash<int, const char*> special = {
        {0, "GBK"},
        {154, "PT154"},
        {500, "IBM500"},
        {708, "ASMO-708"},
        {936, "GBK"},
        {950, "BIG5"},
        {1200, "UTF-16LE"},
        {1201, "UTF-16BE"},
        {1361, "JOHAB"},
        {10000, "MACINTOSH"},
        {10007, "MAC-CYRILLIC"},
        {10017, "MACUKRAINIAN"},
        {10029, "MAC-CENTRALEUROPE"},
        {10079, "MAC-IS"},
        {12000, "UTF-32LE"},
        {12001, "UTF-32BE"},
        {20000, "EUC-TW"},
        {20127, "ASCII"},
        {20866, "KOI8-R"},
        {20932, "EUC-JP"},
        {21866, "KOI8-U"},
        {28603, "ISO-8859-13"},
        {28605, "ISO-8859-15"},
        {38598, "ISO-8859-8"},
        {50220, "ISO-2022-JP"},
        {50221, "ISO-2022-JP"},
        {50222, "ISO-2022-JP"},
        {50225, "ISO-2022-KR"},
        {51932, "EUC-JP"},
        {51936, "EUC-CN"},
        {51949, "EUC-KR"},
        {54936, "GB18030"},
        {65000, "UTF-7"},
        {65001, "UTF-8"},
    };
    if (const auto it = special.find(codePage); it != special.end())
        return it.value();
    // The ISO-8859 block is numbered from 28591, so 28595 gives "ISO-8859-5".
    if (codePage >= 28591 && codePage <= 28599)
        return "ISO-8859-" + QByteArray::number(codePage - 28590);
    // Everything else is "CP" plus the number, e.g. 1252 gives "CP1252" and 866 gives "CP866".
    return "CP" + QByteArray::number(codePage);
}

// With toWide the converter reads the code page and writes `to`; otherwise it reads `to` and
// writes the code page. The result is still iconv_t(-1) when even GBK cannot be opened, and
// callers must check for that.
iconv_t OpenIconv(const char* to, int codePage, bool toWide)
{
    const QByteArray name = IconvName(codePage);
    iconv_t cd = toWide ? iconv_open(to, name.constData()) : iconv_open(name.constData(), to);
    if (cd == iconv_t(-1)) // a name this system does not know reads as the system code page
        cd = toWide ? iconv_open(to, "GBK") : iconv_open("GBK", to);
    return cd;
}

// Code pages whose conversion cannot report unrepresentable characters.
bool ReportsLoss(int codePage)
{
    // The table names these as UTF-7, UTF-8, the ISO-2022 forms, HZ and GB18030; the 57002–57011
    // range below is the ISCII set. Every other code page reports loss.
    switch (codePage) {
    case 65000:
    case 65001:
    case 50220:
    case 50221:
    case 50222:
    case 50225:
    case 50227:
    case 50229:
    case 52936:
    case 54936:
        return false;
    default:
        return !(codePage >= 57002 && codePage <= 57011);
    }
}

// Surrogate pairs are joined before encoding; a lone surrogate becomes U+FFFD. For example, D83D
// DE00 becomes 0x1F600, which is written as the four bytes F0 9F 98 80. The reserve is only a
// lower bound, since one character can need up to three bytes.
QByteArray Utf16ToUtf8(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), text[++i].unicode());
        else if (QChar::isSurrogate(c))
            c = 0xFFFD;
        char buf[4];
        out.append(buf, XmlTextEncoding::EncodeCharUtf8(c, buf));
    }
    return out;
}

// Writes one little-endian 32-bit unit per code point. A high surrogate without a following low
// one becomes "?"; a lone low surrogate is written with its own value.
QByteArray Utf16ToUtf32(const QString& text)
{
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c))
            c = (i + 1 < text.size() && text[i + 1].isLowSurrogate())
                    ? QChar::surrogateToUcs4(char16_t(c), text[++i].unicode())
                    : U'?';
        // Low byte first, so 'A' (0x41) becomes 41 00 00 00.
        for (int b = 0; b < 4; ++b)
            out.append(char((c >> (8 * b)) & 0xFF));
    }
    return out;
}

} // namespace

// The "UTF-32" prefix is tested before folding and is case-sensitive, so "UTF-32BE" also gives
// kUtf32, while "utf-32be" goes through the table and gives 12001.
int XmlTextEncoding::CodePageFromName(const QString& name)
{
    if (name.startsWith(QLatin1String("UTF-32")))
        return kUtf32;
    if (name.isEmpty() || name.size() >= 100)
        return 0;
    QString folded = name;
    // Only ASCII letters are folded, matching the lower-case table keys; other characters must
    // already match exactly.
    for (QChar& c : folded)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return NameTable().value(folded, 0);
}

// Decodes in three ways: UTF-8 through Qt, UTF-32 by reinterpreting the bytes, and everything else
// through iconv into UTF-16LE chunks.
QString XmlTextEncoding::ToUtf16(const QByteArray& bytes, const QString& encoding)
{
    const int codePage = CodePageFromName(encoding);
    if (codePage == 65001)
        return QString::fromUtf8(bytes);
    // The bytes are read as char32_t in host order, and any bytes beyond a multiple of four are
    // dropped: 10 bytes give 2 characters.
    if (codePage == kUtf32 || codePage == 12000)
        return QString::fromUcs4(reinterpret_cast<const char32_t*>(bytes.constData()), bytes.size() / 4);
    iconv_t cd = OpenIconv("UTF-16LE", codePage, true);
    // Only reached when neither the code page nor GBK opens; each byte then maps to the same code
    // point.
    if (cd == iconv_t(-1))
        return QString::fromLatin1(bytes);
    QString out;
    // A bounded chunk buffer. When output does not fit, iconv stops with E2BIG and the loop runs
    // again with the buffer emptied, so the size affects speed only.
    std::vector<char> buffer(size_t(bytes.size()) * 4 + 16);
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    while (inLeft > 0) {
        char* outPtr = buffer.data();
        size_t outLeft = buffer.size();
        const size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        // Whatever was converted before iconv stopped is appended first, two bytes per UTF-16
        // unit.
        out.append(reinterpret_cast<const QChar*>(buffer.data()), qsizetype((buffer.size() - outLeft) / 2));
        // E2BIG only means the buffer filled. Any other error, an invalid or incomplete sequence,
        // drops one input byte and adds one U+FFFD, so an input of one bad byte followed by "ab"
        // decodes to U+FFFD "ab". Each pass either consumes input or skips a byte, so the loop
        // ends.
        if (rc == size_t(-1) && errno != E2BIG) {
            out.append(QChar(0xFFFD)); // an invalid or cut-off sequence
            ++in;
            --inLeft;
        }
    }
    iconv_close(cd);
    return out;
}

// Encodes the reverse way: UTF-8 and UTF-32 by hand and other code pages through iconv from
// UTF-16LE. *lossy starts false and is set only on a replacement the code page can report.
QByteArray XmlTextEncoding::FromUtf16(const QString& text, const QString& encoding, bool* lossy)
{
    if (lossy)
        *lossy = false;
    const int codePage = CodePageFromName(encoding);
    if (codePage == 65001)
        return Utf16ToUtf8(text);
    if (codePage == kUtf32 || codePage == 12000)
        return Utf16ToUtf32(text);
    iconv_t cd = OpenIconv("UTF-16LE", codePage, false);
    if (cd == iconv_t(-1))
        return text.toLatin1();
    QByteArray out;
    std::vector<char> buffer(size_t(text.size()) * 4 + 16);
    char* in = reinterpret_cast<char*>(const_cast<QChar*>(text.constData()));
    // iconv counts bytes, and each QChar is two of them.
    size_t inLeft = size_t(text.size()) * 2;
    while (inLeft > 0) {
        char* outPtr = buffer.data();
        size_t outLeft = buffer.size();
        const size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer.data(), qsizetype(buffer.size() - outLeft));
        if (rc == size_t(-1) && errno != E2BIG) {
            // Not representable: write "?" and skip the character (a surrogate pair is one).
            const QChar c = *reinterpret_cast<const QChar*>(in);
            // A high surrogate with its partner still in the input is skipped as one four-byte
            // unit, so U+1F600 written as cp1252 gives a single "?", not two.
            const size_t skip = (c.isHighSurrogate() && inLeft >= 4) ? 4 : 2;
            in += skip;
            inLeft -= skip;
            out.append('?');
            if (lossy && ReportsLoss(codePage))
                *lossy = true;
        }
    }
    char* outPtr = buffer.data();
    size_t outLeft = buffer.size();
    // Flushes the converter's state, so a stateful encoding such as ISO-2022-JP ends with its
    // return sequence; stateless code pages add nothing here.
    iconv(cd, nullptr, nullptr, &outPtr, &outLeft); // the closing shift sequence, if any
    out.append(buffer.data(), qsizetype(buffer.size() - outLeft));
    iconv_close(cd);
    return out;
}

// Counts the continuation bytes from bits 5, 4 and 3 of the lead byte alone, and only requires
// each continuation byte to have its high bit set; C3 C3, for example, passes. A NUL ends the
// test, so bytes after it are never checked.
bool XmlTextEncoding::TestUtf8(const char* bytes, qsizetype length, bool* errorAtEnd)
{
    if (errorAtEnd)
        *errorAtEnd = false;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    const auto* end = p + length;
    while (p < end && *p) {
        const unsigned char lead = *p++;
        if (lead < 0x80)
            continue;
        int more = (lead & 0x20) == 0 ? 1 : (lead & 0x10) == 0 ? 2 : (lead & 0x08) == 0 ? 3 : -1;
        if (more < 0)
            return false;
        // A sequence cut short by the end of the range is the only failure that sets *errorAtEnd,
        // so a caller reading a buffer in chunks can tell a split character from bad data.
        for (; more > 0; --more, ++p) {
            if (p >= end) {
                if (errorAtEnd)
                    *errorAtEnd = true;
                return false;
            }
            if (*p < 0x80)
                return false;
        }
    }
    return true;
}

// The caller's buffer must hold 4 bytes. For example, U+00E9 gives C3 A9 and U+20AC gives E2 82
// AC. Values above 0x10FFFF are not rejected.
int XmlTextEncoding::EncodeCharUtf8(char32_t c, char* out)
{
    if (c < 0x80) {
        out[0] = char(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = char(0xC0 | (c >> 6));
        out[1] = char(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = char(0xE0 | (c >> 12));
        out[1] = char(0x80 | ((c >> 6) & 0x3F));
        out[2] = char(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = char(0xF0 | (c >> 18));
    out[1] = char(0x80 | ((c >> 12) & 0x3F));
    out[2] = char(0x80 | ((c >> 6) & 0x3F));
    out[3] = char(0x80 | (c & 0x3F));
    return 4;
}

// Requires p < end on entry. p always moves past the lead byte, so a scanning loop cannot stall.
// On a bad continuation byte, p is left pointing at that byte.
int XmlTextEncoding::DecodeCharUtf8(const char*& p, const char* end)
{
    const auto lead = static_cast<unsigned char>(*p++);
    if (lead < 0x80)
        return lead;
    const int more = (lead & 0x20) == 0 ? 1 : (lead & 0x10) == 0 ? 2 : (lead & 0x08) == 0 ? 3 : -1;
    if (more < 0)
        return -1;
    // The lead keeps 7 − more payload bits (mask 0x1F, 0x0F or 0x07). For C3 A9: 0xC3 & 0x1F = 3,
    // then (3 << 6) | 0x29 = 0xE9.
    int c = lead & (0x3F >> more);
    for (int k = 0; k < more; ++k, ++p) {
        if (p >= end || static_cast<unsigned char>(*p) < 0x80)
            return -1;
        c = (c << 6) | (static_cast<unsigned char>(*p) & 0x3F);
    }
    return c;
}
