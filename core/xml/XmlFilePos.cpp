/*
 * Moves a CXmlDocument's text between a file and its UTF-16 string. Load reads the first kilobyte
 * to find a byte-order mark or a declared encoding, reads the rest, drops NUL units, converts to
 * UTF-16 and then parses. Encode picks the output encoding from the document's BOM flags or its
 * own declaration and builds the bytes that Save writes and Bytes returns. Being a friend,
 * XmlFilePos reads and sets the document's private text, flags, index and result fields directly.
 * Each entry point replaces m_strResult with the entries it built through AddXmlResult.
 */
#include "core/xml/XmlFilePos.h"

#include "core/xml/CXmlDocument.h"
#include "core/xml/XmlEntities.h"
#include "core/xml/XmlNodeLexer.h"
#include "core/xml/XmlResultText.h"
#include "core/xml/XmlTextEncoding.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

// The BOM bits of the document flags; Load replaces only these and keeps the caller's other flag
// bits.
constexpr int kBomMask = CXmlDocument::BomUtf16LE | CXmlDocument::BomUtf8 | CXmlDocument::BomUtf16BE;

// A byte-order mark: its bytes and their count, the encoding name reported for it, and the
// document flag that records it.
struct Bom {
    const char* bytes;
    int size;
    const char* encoding;
    int flag;
};

// In the order they are tried.
constexpr Bom kBoms[] = {
    {"\xEF\xBB\xBF", 3, "UTF-8", CXmlDocument::BomUtf8},
    {"\xFF\xFE", 2, "UTF-16LE", CXmlDocument::BomUtf16LE},
    {"\xFE\xFF", 2, "UTF-16BE", CXmlDocument::BomUtf16BE},
};

// Only the first line of the C library's message for the error number is kept, so the entry stays
// on one line.
void AddFileError(QString& result, int error)
{
    QString msg = QString::fromLocal8Bit(std::strerror(error));
    for (qsizetype i = 0; i < msg.size(); ++i) {
        if (msg[i] == u'\r' || msg[i] == u'\n') {
            msg.truncate(i);
            break;
        }
    }
    AddXmlResult(result, "file_error", {{"msg", msg}, {"n", QString::number(error)}});
}

// Swaps each pair of bytes in place; a trailing odd byte stays where it is.
void SwapBytes(QByteArray& data)
{
    for (qsizetype i = 0; i + 1 < data.size(); i += 2)
        std::swap(data[i], data[i + 1]);
}

// Drops NUL units (bytes, or 16-bit words); returns how many went.
int RemoveNulls(QByteArray& data, int unit)
{
    qsizetype out = 0;
    int removed = 0;
    // Each kept unit is copied down over the removed ones, and the loop stops at the last whole
    // unit. Example: unit 2 and bytes 41 00 00 00 42 00 give one removed word and leave 41 00 42
    // 00.
    for (qsizetype i = 0; i + unit <= data.size(); i += unit) {
        const bool nul = unit == 1 ? data[i] == 0 : (data[i] == 0 && data[i + 1] == 0);
        if (nul) {
            ++removed;
            continue;
        }
        for (int k = 0; k < unit; ++k)
            data[out++] = data[i + k];
    }
    data.truncate(out);
    return removed;
}

// Takes two bytes per QChar, so an odd last byte is left out.
QString Utf16FromLE(const QByteArray& data)
{
    return QString(reinterpret_cast<const QChar*>(data.constData()), data.size() / 2);
}

// Tokens come from TagNameLength, which makes each delimiter a one-character token. Example:
// "text/html; charset=UTF-8" gives text, /, html, ;, charset, =, UTF-8, and UTF-8 is returned;
// without a lowercase "charset" followed by "=" the result is empty.
QString ContentCharset(const QString& content)
{
    QStringList tokens;
    for (int i = 0; i < content.size();) {
        if (xmllex::IsBlank(content[i])) {
            ++i;
            continue;
        }
        const int len = xmllex::TagNameLength(content, i);
        tokens << content.mid(i, len);
        i += len;
    }
    for (int k = 0; k + 2 < tokens.size(); ++k)
        if (tokens[k] == u"charset" && tokens[k + 1] == u"=")
            return tokens[k + 2];
    return QString();
}

// The found flag tells an absent attribute from one whose value is empty.
QString AttribOf(const QString& text, const xmllex::XmlNode& node, const QString& name, bool* found = nullptr)
{
    const auto hit = xmllex::FindAttrib(text, node.nameStart, name);
    if (found)
        *found = hit.found;
    return hit.found ? xmlent::Unescape(QStringView(text).mid(hit.valueStart, hit.valueLength)) : QString();
}

} // namespace

QString XmlFilePos::DeclaredEncoding(const QString& text)
{
    using xmllex::NodeKind;
    bool seenStartTag = false;
    // Each node is skipped by its length. An error node or the end of the text gives an empty
    // result, so a text cut off inside a tag yields no encoding.
    for (int pos = 0;;) {
        const xmllex::XmlNode node = xmllex::NextNode(text, pos);
        if (node.kind == NodeKind::End || node.kind == NodeKind::Error)
            return QString();
        pos = node.start + node.length;
        const QStringView name = QStringView(text).mid(node.nameStart, node.nameLength);
        // The declaration counts only at offset 0; one later in the text is ignored.
        if (node.kind == NodeKind::ProcessingInstruction && node.start == 0 &&
            xmllex::NameMatches(u"xml", name))
            return AttribOf(text, node, QStringLiteral("encoding"));
        if (node.kind == NodeKind::EndTag && xmllex::NameMatches(u"head", name))
            return QString();
        if (node.kind != NodeKind::StartTag)
            continue;
        // Meta tags are searched only when the first start tag is html; any other first tag means
        // no declared encoding.
        if (!seenStartTag) {
            seenStartTag = true;
            if (!xmllex::NameMatches(u"html", name))
                return QString();
            continue;
        }
        if (!xmllex::NameMatches(u"meta", name))
            continue;
        bool hasContent = false;
        const QString httpEquiv = AttribOf(text, node, QStringLiteral("http-equiv"));
        const QString content = AttribOf(text, node, QStringLiteral("content"), &hasContent);
        // The http-equiv test uses NameMatches, so the value must start with exactly
        // "Content-Type". A meta tag without a content attribute is passed over.
        if (hasContent && xmllex::NameMatches(httpEquiv, u"Content-Type"))
            return ContentCharset(content);
    }
}

bool XmlFilePos::Load(CXmlDocument& doc, const QString& path)
{
    QString result;
    // The text is cleared first, so after a failed open the document is empty, its index is
    // released and navigation is reset.
    doc.m_strDoc.clear();
    FILE* file = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!file) {
        AddFileError(result, errno);
        doc.m_index.Release();
        doc.ResetPos();
        doc.m_strResult = result;
        return false;
    }
    std::fseek(file, 0, SEEK_END);
    // ftell gives -1 on failure; clamping it to 0 means nothing is read.
    const long fileLength = std::max(0L, std::ftell(file));
    std::fseek(file, 0, SEEK_SET);
    // At most 1024 bytes are examined for a mark or a declaration, cut to what fread actually
    // returned.
    QByteArray head(qsizetype(std::min(fileLength, 1024L)), '\0');
    head.truncate(qsizetype(std::fread(head.data(), 1, size_t(head.size()), file)));

    int flags = 0;
    int unit = 1;
    int skip = 0;
    QString encoding;
    // Marks are tried in table order and the first prefix that matches wins; skip makes the full
    // read start after the mark.
    for (const Bom& bom : kBoms) {
        if (head.startsWith(QByteArray(bom.bytes, bom.size))) {
            flags = bom.flag;
            encoding = QString::fromLatin1(bom.encoding);
            unit = bom.flag == CXmlDocument::BomUtf8 ? 1 : 2;
            skip = bom.size;
            AddXmlResult(result, "bom");
            break;
        }
    }
    // Without a mark, the head is decoded as UTF-8 only to look for a declaration. A file that
    // starts with '<' but declares nothing is taken as UTF-8; other files keep an empty encoding
    // and are tested below.
    if (!flags) {
        encoding = DeclaredEncoding(QString::fromUtf8(head));
        if (encoding.isEmpty() && head.startsWith('<'))
            encoding = QStringLiteral("UTF-8");
    }
    std::fseek(file, skip, SEEK_SET);
    // The buffer is cut to what was read, so a short read keeps only the bytes obtained. A read
    // error is recorded, but loading goes on.
    QByteArray data(qsizetype(fileLength - skip), '\0');
    data.truncate(qsizetype(std::fread(data.data(), 1, size_t(data.size()), file)));
    if (std::ferror(file))
        AddFileError(result, errno);
    // The length counts units: bytes for single-byte data, 16-bit words for UTF-16.
    AddXmlResult(result, "read", {{"encoding", encoding}, {"length", QString::number(data.size() / unit)}});

    // For UTF-16 only all-zero words count as NULs.
    if (const int nulls = RemoveNulls(data, unit))
        AddXmlResult(result, "nulls_removed", {{"count", QString::number(nulls)}});
    if (unit == 2) {
        // Big-endian data is swapped to little-endian before it is taken as code units.
        if (flags == CXmlDocument::BomUtf16BE) {
            SwapBytes(data);
            AddXmlResult(result, "endian_swap");
        }
        doc.m_strDoc = Utf16FromLE(data);
    } else {
        // With no encoding known yet, the data is tested as UTF-8. On success the read entry's
        // encoding is updated in place; otherwise ToUtf16 gets an empty encoding.
        if (encoding.isEmpty()) {
            if (XmlTextEncoding::TestUtf8(data.constData(), data.size())) {
                encoding = QStringLiteral("UTF-8");
                SetXmlResultAttrib(result, "read", "encoding", encoding);
            }
            AddXmlResult(result, "utf8_detection");
        }
        doc.m_strDoc = XmlTextEncoding::ToUtf16(data, encoding);
        AddXmlResult(
            result, "converted_to",
            {{"encoding", QStringLiteral("UTF-16")}, {"length", QString::number(doc.m_strDoc.size())}});
    }
    if (std::fclose(file) != 0)
        AddFileError(result, errno);
    // The BOM bits are set from the mark just found, or cleared when there was none, so Save
    // writes the same mark back.
    doc.m_nDocFlags = (doc.m_nDocFlags & ~kBomMask) | flags;
    doc.m_strResult = result;
    doc.ParseDoc();
    // Once the file is open the result is true, even after read or close errors, which appear only
    // in the result text.
    return true;
}

QByteArray XmlFilePos::Encode(CXmlDocument& doc, QString& result, QString& encoding, qsizetype& length)
{
    int unit = 1;
    QByteArray bytes;
    const Bom* mark = nullptr;
    // When several BOM bits are set, the first in table order wins: with both the UTF-8 and the
    // UTF-16LE bits, the output is UTF-8.
    for (const Bom& bom : kBoms)
        if (!mark && (doc.m_nDocFlags & bom.flag))
            mark = &bom;
    if (mark) {
        bytes.append(mark->bytes, mark->size);
        encoding = QString::fromLatin1(mark->encoding);
        unit = mark->flag == CXmlDocument::BomUtf8 ? 1 : 2;
        AddXmlResult(result, "bom");
    } else {
        // Without a mark, the text's own declaration picks the encoding, and UTF-8 is used when it
        // declares none.
        encoding = DeclaredEncoding(doc.m_strDoc);
        if (encoding.isEmpty())
            encoding = QStringLiteral("UTF-8");
    }
    const qsizetype markSize = bytes.size();
    if (!doc.m_strDoc.isEmpty() && unit == 2) {
        // This branch needs a mark, since unit is 2 only then. The QChar buffer's bytes are copied
        // as they are and swapped for a big-endian mark.
        QByteArray units(reinterpret_cast<const char*>(doc.m_strDoc.constData()), doc.m_strDoc.size() * 2);
        if (mark->flag == CXmlDocument::BomUtf16BE) {
            SwapBytes(units);
            AddXmlResult(result, "endian_swap");
        }
        bytes += units;
    } else if (!doc.m_strDoc.isEmpty()) {
        bool lossy = false;
        const QByteArray converted = XmlTextEncoding::FromUtf16(doc.m_strDoc, encoding, &lossy);
        AddXmlResult(
            result, "converted_from",
            {{"encoding", QStringLiteral("UTF-16")}, {"length", QString::number(doc.m_strDoc.size())}});
        if (lossy)
            AddXmlResult(result, "conversion_loss");
        bytes += converted;
    }
    // The mark is left out of the count. For single-byte output the count is the converted byte
    // count, so 4 characters, one of them taking two bytes, give 5.
    length = (bytes.size() - markSize) / unit;
    return bytes;
}

// Encodes just as Save does without touching a file, and replaces the result text with its entries
// plus a write entry.
QByteArray XmlFilePos::Bytes(CXmlDocument& doc)
{
    QString result, encoding;
    qsizetype length = 0;
    QByteArray bytes = Encode(doc, result, encoding, length);
    AddXmlResult(result, "write", {{"encoding", encoding}, {"length", QString::number(length)}});
    doc.m_strResult = result;
    return bytes;
}

bool XmlFilePos::Save(CXmlDocument& doc, const QString& path)
{
    QString result;
    // The "wb" mode empties an existing file at open, before anything is encoded.
    FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!file) {
        AddFileError(result, errno);
        doc.m_strResult = result;
        return false;
    }
    QString encoding;
    qsizetype length = 0;
    const QByteArray bytes = Encode(doc, result, encoding, length);
    // After a short write the file is closed and false is returned; the write entry is added only
    // once every byte has gone out.
    if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), file) != size_t(bytes.size())) {
        AddFileError(result, errno);
        std::fclose(file);
        doc.m_strResult = result;
        return false;
    }
    AddXmlResult(result, "write", {{"encoding", encoding}, {"length", QString::number(length)}});
    // A failed close is recorded, but the result is still true.
    if (std::fclose(file) != 0)
        AddFileError(result, errno);
    doc.m_strResult = result;
    return true;
}

bool CXmlDocument::Load(const QString& path)
{
    return XmlFilePos::Load(*this, path);
}

bool CXmlDocument::Save(const QString& path)
{
    return XmlFilePos::Save(*this, path);
}

QByteArray CXmlDocument::EncodedDoc()
{
    return XmlFilePos::Bytes(*this);
}

QString CXmlDocument::GetDeclaredEncoding(const QString& text)
{
    return XmlFilePos::DeclaredEncoding(text);
}
