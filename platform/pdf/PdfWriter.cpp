/*
 * Builds a libharu document one page at a time. Each image route turns a file or a decoded picture
 * into a PagePicture: a JPEG file is only named from its header, and anything else is kept or
 * encoded as JPEG bytes. It then adds a page, and PlaceImage loads the JPEG into the document and
 * sizes the page. Library errors are only recorded, and each failing path resets them. Text pages
 * register the CNS fonts once per document. SaveToFile writes through FileReplacement.
 */
#include "platform/pdf/PdfWriter.h"

#include "core/Conversions.h"
#include "core/FileReplacement.h"
#include "core/image/CRawImage.h"
#include "core/image/DibQImage.h"
#include "core/image/ImageFiles.h"
#include "core/image/JpegHeader.h"
#include "platform/pdf/DocumentFileSave.h"
#include "platform/pdf/HeldJpegImage.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <algorithm>
#include <hpdf.h>
#include <optional>

namespace {

constexpr double kMinPoints = 3;
// 14400 points is 200 inches at 72 points an inch.
constexpr double kMaxPoints = 14400;
// JPEG quality used only when a decoded picture that is not JPEG data is encoded.
constexpr int kReencodeQuality = 90;

// Installed as the document's error handler so that no error interrupts a call; callers read or
// reset the recorded error themselves.
void IgnoreError(HPDF_STATUS, HPDF_STATUS, void*) {}

HPDF_Doc Doc(void* doc)
{
    return static_cast<HPDF_Doc>(doc);
}

// A JPEG file goes in as it is: its bytes are read once and written from there on saving.
PdfWriter::PagePicture FromHeader(const QString& jpegPath, const JpegHeader& header)
{
    // The bytes stay empty and only the path is kept; LoadPicture reads the file when the page is
    // placed.
    return {QByteArray(), header.width, header.height, header.xDpi, header.yDpi, jpegPath};
}

// JPEG file bytes go in as they are; another picture is encoded as JPEG.
std::optional<PdfWriter::PagePicture> FromDecoded(const CDib& picture, const QByteArray& fileBytes)
{
    if (picture.GetWidth() <= 0 || picture.GetHeight() <= 0)
        return std::nullopt;
    PdfWriter::PagePicture page{fileBytes,         picture.GetWidth(), picture.GetHeight(),
                                picture.GetXDpi(), picture.GetYDpi(),  QString()};
    // File bytes that are already JPEG are placed as they are; a failed encoding leaves the data
    // empty, and LoadPicture then refuses the picture.
    if (!HasJpegSignature(fileBytes)) {
        QBuffer buffer(&page.jpeg);
        buffer.open(QIODevice::WriteOnly | QIODevice::Truncate);
        if (!DibToQImageView(picture).save(&buffer, "JPEG", kReencodeQuality))
            page.jpeg.clear();
    }
    return page;
}

// JPEG data is placed from its header without decoding; another picture is decoded. Nothing when
// it cannot be placed (with jpegOnly: also when it is no JPEG data).
std::optional<PdfWriter::PagePicture> ReadPagePicture(const QString& path, bool jpegOnly)
{
    // A ".j2k" name is read as JPEG 2000 whatever its bytes.
    if (!PathEndsWith(path, "j2k"))
        if (const std::optional<JpegHeader> header = ReadJpegFileHeader(path))
            return FromHeader(path, *header);
    // The whole file is read even when only its signature is needed, because FromDecoded may place
    // these very bytes.
    const QByteArray bytes = ReadWholeFile(path);
    if (jpegOnly && !HasJpegSignature(bytes))
        return std::nullopt;
    CRawImage picture;
    picture.Load(path);
    return FromDecoded(picture, bytes);
}

// The picture's JPEG data held here and written from here on saving; what the library does not
// take that way it loads itself, so that it fails as it always did.
HPDF_Image LoadPicture(HPDF_Doc doc, const PdfWriter::PagePicture& picture)
{
    // A file-backed picture is held in memory first; the library's own file loader is the
    // fallback.
    if (!picture.jpegFile.isEmpty()) {
        if (HPDF_Image image = LoadHeldJpeg(doc, ReadWholeFile(picture.jpegFile)))
            return image;
        return HPDF_LoadJpegImageFromFile(doc, QFile::encodeName(picture.jpegFile).constData());
    }
    const QByteArray& jpeg = picture.jpeg;
    if (jpeg.isEmpty())
        return nullptr;
    if (HPDF_Image image = LoadHeldJpeg(doc, jpeg))
        return image;
    return HPDF_LoadJpegImageFromMem(doc, reinterpret_cast<const HPDF_BYTE*>(jpeg.constData()),
                                     static_cast<HPDF_UINT>(jpeg.size()));
}

// GBK bytes of text with every character outside GB2312 (the range the CNS encodings cover) as
// "?".
std::string Gb2312Bytes(const QString& text)
{
    std::string out;
    for (const char32_t c : text.toUcs4()) {
        const std::string bytes = CStringToGbk(QString::fromUcs4(&c, 1));
        // A GB2312 two-byte code has both bytes in 0xA1..0xFE and its lead byte at most 0xF7. For
        // example, ASCII 'A' (0x41) is kept, while a character whose GBK lead byte is 0x81 becomes
        // '?'.
        const auto in = [](char b) {
            return static_cast<unsigned char>(b) >= 0xA1 && static_cast<unsigned char>(b) <= 0xFE;
        };
        if (bytes.size() == 1 && static_cast<unsigned char>(bytes[0]) < 0x80)
            out += bytes;
        else if (bytes.size() == 2 && in(bytes[0]) && in(bytes[1]) &&
                 static_cast<unsigned char>(bytes[0]) <= 0xF7)
            out += bytes;
        else
            out += '?';
    }
    return out;
}

} // namespace

// m_doc stays null when the library cannot create a document, and every method that uses it checks
// for that first.
PdfWriter::PdfWriter() : m_doc(HPDF_New(IgnoreError, nullptr)) {}

PdfWriter::~PdfWriter()
{
    if (m_doc)
        HPDF_Free(Doc(m_doc));
}

double PdfWriter::PagePoints(int pixels, int dpi)
{
    // For example, 2480 pixels at 300 dpi gives 2480 x 72 / 300 = 595.2 points. A dpi of 0 gives
    // 0, which is clamped to 3.
    const double points = dpi > 0 ? pixels * 72.0 / dpi : 0;
    return std::clamp(points, kMinPoints, kMaxPoints);
}

bool PdfWriter::AddImagePage(const QString& imagePath)
{
    return AddImagePage(imagePath, 0, 0);
}

void* PdfWriter::AddBlankPage()
{
    HPDF_Page page = m_doc ? HPDF_AddPage(Doc(m_doc)) : nullptr;
    // m_nPages counts only the pages the library actually added.
    if (page)
        ++m_nPages;
    return page;
}

bool PdfWriter::AddImagePage(const QString& imagePath, double widthPoints, double heightPoints)
{
    // Unlike TryAddImagePage, the page is added before the picture is read, so an unreadable
    // picture leaves a blank page.
    void* page = AddBlankPage();
    if (!page)
        return false;
    const std::optional<PagePicture> picture = ReadPagePicture(imagePath, false);
    return picture && PlaceImage(page, *picture, widthPoints, heightPoints);
}

bool PdfWriter::TryAddImagePage(const QString& imagePath, double widthPoints, double heightPoints,
                                bool jpegOnly)
{
    if (!m_doc)
        return false;
    // Reading first keeps a picture that cannot be placed from leaving a blank page behind.
    const std::optional<PagePicture> picture = ReadPagePicture(imagePath, jpegOnly);
    if (!picture)
        return false;
    void* page = AddBlankPage();
    return page && PlaceImage(page, *picture, widthPoints, heightPoints);
}

bool PdfWriter::AddJpegFilePage(const QString& jpegPath, const JpegHeader& header, double widthPoints,
                                double heightPoints)
{
    void* page = AddBlankPage();
    return page && PlaceImage(page, FromHeader(jpegPath, header), widthPoints, heightPoints);
}

bool PdfWriter::AddDecodedPage(const CDib& picture, const QByteArray& fileBytes, double widthPoints,
                               double heightPoints)
{
    void* page = AddBlankPage();
    if (!page)
        return false;
    const std::optional<PagePicture> placed = FromDecoded(picture, fileBytes);
    return placed && PlaceImage(page, *placed, widthPoints, heightPoints);
}

bool PdfWriter::PlaceImage(void* target, const PagePicture& picture, double widthPoints, double heightPoints)
{
    auto page = static_cast<HPDF_Page>(target);
    HPDF_Image image = LoadPicture(Doc(m_doc), picture);
    // Resetting the error keeps this failure out of the HPDF_GetError check in a later
    // AddTextPage.
    if (!image) {
        HPDF_ResetError(Doc(m_doc));
        return false;
    }
    // Both sides must be positive to be used. AddImagePage(path) passes 0 x 0, which sizes the
    // page from the picture and its dpi.
    const bool sized = widthPoints > 0 && heightPoints > 0;
    const auto width = static_cast<HPDF_REAL>(sized ? std::clamp(widthPoints, kMinPoints, kMaxPoints)
                                                    : PagePoints(picture.width, picture.xDpi));
    const auto height = static_cast<HPDF_REAL>(sized ? std::clamp(heightPoints, kMinPoints, kMaxPoints)
                                                     : PagePoints(picture.height, picture.yDpi));
    HPDF_Page_SetWidth(page, width);
    HPDF_Page_SetHeight(page, height);
    // The image is drawn from the origin over the whole page, stretched to the page's size.
    HPDF_Page_DrawImage(page, image, 0, 0, width, height);
    return true;
}

bool PdfWriter::AddTextPage(const QString& text, double fontSize)
{
    if (!m_doc)
        return false;
    HPDF_Doc doc = Doc(m_doc);
    HPDF_SetCompressionMode(doc, HPDF_COMP_ALL);
    // The CNS fonts and encodings are registered once per document; later text pages reuse them.
    if (!m_bChineseFonts) {
        HPDF_UseCNSFonts(doc);
        HPDF_UseCNSEncodings(doc);
        m_bChineseFonts = true;
    }
    HPDF_Page page = HPDF_AddPage(doc);
    if (!page)
        return false;
    ++m_nPages;
    HPDF_Page_SetWidth(page, static_cast<HPDF_REAL>(kVoucherWidth));
    HPDF_Page_SetHeight(page, static_cast<HPDF_REAL>(kVoucherHeight));
    // GB-EUC-H takes the GB2312 bytes that Gb2312Bytes produces.
    HPDF_Font font = HPDF_GetFont(doc, "SimSun", "GB-EUC-H");
    // The page is already added and counted, so a missing font leaves it blank.
    if (!font) {
        HPDF_ResetError(doc);
        return false;
    }
    const std::string bytes = Gb2312Bytes(text);
    HPDF_Page_SetFontAndSize(page, font, static_cast<HPDF_REAL>(fontSize));
    const HPDF_REAL textWidth = HPDF_Page_TextWidth(page, bytes.c_str());
    HPDF_Page_BeginText(page);
    // Example: a text 100 points wide on the 594.3-point page starts at x = 247.15, with its
    // baseline at y = 420.255.
    HPDF_Page_TextOut(page, (HPDF_Page_GetWidth(page) - textWidth) / 2, HPDF_Page_GetHeight(page) / 2,
                      bytes.c_str());
    HPDF_Page_EndText(page);
    // The comma operator resets the recorded error and then yields false, so true comes back only
    // when no error is recorded.
    return HPDF_GetError(doc) == HPDF_OK || (HPDF_ResetError(doc), false);
}

bool PdfWriter::SaveToFile(const QString& path)
{
    if (!m_doc)
        return false;
    return FileReplacement::WriteWith(path, [this](QFile& file) {
        if (SaveDocumentToFile(Doc(m_doc), file))
            return true;
        // The error is reset so that the document stays usable for further pages or another save.
        HPDF_ResetError(Doc(m_doc));
        return false;
    });
}
