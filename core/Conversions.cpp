/*
 * Converts text between UTF-16 and GBK through iconv, and between UTF-16, UTF-8 and the cloud
 * client's wire form. Each conversion opens its own Iconv descriptor. Iconv::convert keeps going
 * past bad input: it skips one unit, whose length comes from a function the caller supplies, and
 * writes a substitute in its place. The wire form chains UTF-8, standard Base64 and a character
 * swap, and DecodeWireValue undoes the three steps in reverse order.
 */
#include "core/Conversions.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace {

constexpr const char* kGbk = "GBK";

// One iconv conversion descriptor for the length of a call.
class Iconv {
public:
    // iconv_open reports failure as (iconv_t)-1; valid() tests for it, and the destructor closes
    // only a descriptor that opened.
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Iconv()
    {
        if (valid())
            iconv_close(cd_);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts all of in; each input unit the target cannot take (or that is invalid) is skipped
    // by skipUnit() bytes and replaced by the bytes of substitute.
    template <typename SkipFn>
    std::string convert(const std::string& in, const std::string& substitute, SkipFn skipUnit) const
    {
        std::string out;
        char buffer[4096];
        char* inPtr = const_cast<char*>(in.data());
        size_t inLeft = in.size();
        while (inLeft > 0) {
            char* outPtr = buffer;
            size_t outLeft = sizeof buffer;
            // iconv moves inPtr and inLeft past what it converted and writes at most 4096 bytes,
            // which are kept before the result is judged.
            const size_t rc = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
            out.append(buffer, outPtr - buffer);
            // Success means all input was taken, which ends the loop; E2BIG only means the buffer
            // filled, so the loop runs again with an empty one.
            if (rc != static_cast<size_t>(-1) || errno == E2BIG)
                continue;
            // EILSEQ or EINVAL: an unconvertible or truncated unit.
            const size_t skip = std::min(inLeft, skipUnit(inPtr, inLeft));
            inPtr += skip;
            inLeft -= skip;
            out += substitute;
            // Resets the descriptor's shift state before the rest is converted.
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        return out;
    }

private:
    iconv_t cd_;
};

// Length of the UTF-8 sequence that starts at p (1 for a stray byte).
size_t Utf8UnitLength(const char* p, size_t left)
{
    const auto lead = static_cast<unsigned char>(*p);
    // Example: lead byte 0xE4 (1110xxxx) gives 3, and a continuation byte such as 0x80 gives 1;
    // the result never runs past the input left.
    size_t n = lead < 0x80           ? 1
               : (lead >> 5) == 0x6  ? 2
               : (lead >> 4) == 0xE  ? 3
               : (lead >> 3) == 0x1E ? 4
                                     : 1;
    return std::min(n, left);
}

QString UpToNul(const QString& text)
{
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    return nul < 0 ? text : text.left(nul);
}

std::string GbkFromText(const QString& text, bool& ok)
{
    const Iconv conv(kGbk, "UTF-8");
    // ok is false only when the descriptor could not open; how the text itself converts never
    // clears it.
    ok = conv.valid();
    if (!ok)
        return {};
    return conv.convert(UpToNul(text).toStdString(), "?", Utf8UnitLength);
}

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

} // namespace

std::string CStringToGbk(const QString& text)
{
    bool ok = false;
    return GbkFromText(text, ok);
}

int CStringToGbkBuffer(const QString& text, char** buffer)
{
    bool ok = false;
    const std::string gbk = GbkFromText(text, ok);
    if (!ok || !buffer)
        return 0;
    const int size = static_cast<int>(gbk.size()) + 1;
    *buffer = new char[size + 1]();
    // The array was zero-filled, so the byte after the copied GBK bytes already terminates them.
    std::memcpy(*buffer, gbk.data(), gbk.size());
    return size;
}

void GbkToCString(const char* gbk, QString& out)
{
    out = GbkStdStringToCString(gbk ? std::string(gbk) : std::string());
}

QString GbkStdStringToCString(const std::string& gbk)
{
    // find gives npos when there is no zero byte, and substr then keeps the whole string.
    const std::string bytes = gbk.substr(0, gbk.find('\0'));
    const Iconv conv("UTF-8", kGbk);
    if (!conv.valid())
        return {};
    // An invalid GBK unit is a lead byte with its trail byte, or a single byte.
    const auto gbkUnit = [](const char* p, size_t left) {
        const auto lead = static_cast<unsigned char>(p[0]);
        const auto trail = left >= 2 ? static_cast<unsigned char>(p[1]) : 0;
        // Example: 0x81 followed by 0x40 skips both bytes; 0x81 followed by 0x30, or a lone last
        // byte, skips one.
        return lead >= 0x81 && lead <= 0xFE && trail >= 0x40 && trail <= 0xFE ? size_t(2) : size_t(1);
    };
    return QString::fromStdString(conv.convert(bytes, "\xEF\xBF\xBD", gbkUnit));
}

std::string UniToUTF8(const QString& text)
{
    return text.toStdString();
}

int UniToUTF8Buffer(const QString& text, char* buffer, int bufferSize)
{
    const std::string utf8 = UniToUTF8(text);
    const int needed = static_cast<int>(utf8.size()) + 1;
    if (!buffer || bufferSize <= 0)
        return needed;
    if (bufferSize < needed)
        return 0;
    std::memcpy(buffer, utf8.c_str(), needed);
    return needed;
}

QString UTF8ToUni(const std::string& utf8)
{
    // strlen stops at the first zero byte, so any decoded bytes after one are dropped.
    return QString::fromUtf8(utf8.c_str(), static_cast<qsizetype>(std::strlen(utf8.c_str())));
}

std::string IntToString(int value)
{
    return std::to_string(value);
}

std::string Base64Encode(const std::string& bytes)
{
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t n = std::min<size_t>(3, bytes.size() - i);
        uint32_t group = 0;
        for (size_t k = 0; k < 3; ++k)
            group = (group << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        // A group of n bytes gives n+1 characters, then '=' up to four. Example "M": 0x4D0000
        // gives 19 'T' and 16 'Q', then "==": "TQ==".
        for (size_t k = 0; k < 4; ++k)
            out += k <= n ? kBase64Alphabet[(group >> (18 - 6 * k)) & 0x3F] : '=';
    }
    return out;
}

std::string Base64Decode(const std::string& text)
{
    std::string out;
    uint32_t group = 0;
    int count = 0;
    for (const char c : text) {
        const int v = Base64Value(c);
        // The first character outside the alphabet, '=' included, ends the decoding.
        if (v < 0)
            break;
        group = (group << 6) | static_cast<uint32_t>(v);
        if (++count == 4) {
            out += static_cast<char>((group >> 16) & 0xFF);
            out += static_cast<char>((group >> 8) & 0xFF);
            out += static_cast<char>(group & 0xFF);
            group = 0;
            count = 0;
        }
    }
    // A single leftover character carries too few bits for a byte and is dropped. Example "TQ":
    // 19<<6|16 shifted left by 12 puts 0x4D in the top byte, which gives "M".
    if (count >= 2) {
        group <<= 6 * (4 - count);
        out += static_cast<char>((group >> 16) & 0xFF);
        if (count == 3)
            out += static_cast<char>((group >> 8) & 0xFF);
    }
    return out;
}

QString MakeSafeBase64(const std::string& base64)
{
    // Base64 text is ASCII, so Latin-1 keeps it unchanged.
    QString out = QString::fromLatin1(base64.data(), static_cast<qsizetype>(base64.size()));
    out.replace(u'+', u'*');
    out.replace(u'/', u'-');
    return out;
}

QString EncodeWireValue(const QString& value)
{
    return MakeSafeBase64(Base64Encode(UniToUTF8(value)));
}

QString EncodeWireValue(int value)
{
    return EncodeWireValue(QString::fromStdString(IntToString(value)));
}

QString DecodeWireValue(const std::string& wire)
{
    std::string base64 = wire;
    for (char& c : base64) {
        if (c == '-')
            c = '/';
        else if (c == '*')
            c = '+';
    }
    return UTF8ToUni(Base64Decode(base64));
}

std::string ReplaceAll(std::string text, const std::string& pattern, const std::string& replacement)
{
    if (pattern.empty())
        return text;
    // The search resumes after the inserted replacement, so a replacement that contains the
    // pattern is not replaced again: ReplaceAll("aa", "a", "ba") gives "baba".
    for (size_t pos = text.find(pattern); pos != std::string::npos;
         pos = text.find(pattern, pos + replacement.size()))
        text.replace(pos, pattern.size(), replacement);
    return text;
}
