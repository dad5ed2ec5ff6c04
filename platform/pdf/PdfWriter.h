#pragma once

#include <QByteArray>
#include <QString>

class CDib;
struct JpegHeader;

// A PDF document written on libharu, one picture per page. Library errors are recorded, never
// fatal: a picture that cannot be placed leaves its page blank and the document usable.
class PdfWriter {
public:
    PdfWriter();
    ~PdfWriter();
    PdfWriter(const PdfWriter&) = delete;
    PdfWriter& operator=(const PdfWriter&) = delete;

    bool IsValid() const { return m_doc != nullptr; }
    int PageCount() const { return m_nPages; }

    // Adds a page as large as the picture at its own resolution (pixels x 72 / dpi, within 3 to
    // 14400 points) with the picture over the whole page. A JPEG file goes in as it is; another
    // picture that can be decoded is encoded as JPEG first. False when the picture cannot be
    // placed (unreadable, no pixels): its page then stays blank at libharu's default size.
    bool AddImagePage(const QString& imagePath);
    // The same on a page of the given size in points (within 3 to 14400), the picture stretched
    // over it.
    bool AddImagePage(const QString& imagePath, double widthPoints, double heightPoints);
    // The same, but a picture that cannot be placed adds no page at all. With jpegOnly a picture
    // that is not JPEG data counts as one that cannot be placed.
    bool TryAddImagePage(const QString& imagePath, double widthPoints, double heightPoints,
                         bool jpegOnly = false);
    // The same for pictures already read: a JPEG file with what its header says, or a decoded
    // picture with its file's bytes (placed as they are when they are JPEG data).
    bool AddJpegFilePage(const QString& jpegPath, const JpegHeader& header, double widthPoints,
                         double heightPoints);
    bool AddDecodedPage(const CDib& picture, const QByteArray& fileBytes, double widthPoints,
                        double heightPoints);
    // A page of the voucher paper (594.3 x 840.51 points) with one line of text in SimSun, centred
    // across the page, its baseline at half the page height. Characters outside GB2312 show as "?".
    bool AddTextPage(const QString& text, double fontSize);

    static constexpr double kVoucherWidth = 594.3;
    static constexpr double kVoucherHeight = 840.51;

    // Writes the document to a temporary file beside path and renames it to path at the end, so
    // that a failure never destroys a good file. False when nothing was written.
    bool SaveToFile(const QString& path);

    // The page size in points of a picture of the given pixels and resolution.
    static double PagePoints(int pixels, int dpi);

    // A picture ready for a page: JPEG data and the size and resolution a decoder reports.
    struct PagePicture {
        QByteArray jpeg;
        int width = 0;
        int height = 0;
        int xDpi = 0;
        int yDpi = 0;
        QString jpegFile; // in place of jpeg: a JPEG file read when its page is placed
    };

private:
    void* AddBlankPage();
    bool PlaceImage(void* page, const PagePicture& picture, double widthPoints, double heightPoints);

    void* m_doc = nullptr; // HPDF_Doc
    bool m_bChineseFonts = false;
    int m_nPages = 0;
};
