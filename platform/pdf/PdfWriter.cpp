#include "platform/pdf/PdfWriter.h"

#include "core/image/CRawImage.h"
#include "core/image/DibQImage.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <algorithm>
#include <cstdio>
#include <hpdf.h>

namespace {

constexpr double kMinPoints = 3;
constexpr double kMaxPoints = 14400;
constexpr int kReencodeQuality = 90;

void IgnoreError(HPDF_STATUS, HPDF_STATUS, void*) {}

HPDF_Doc Doc(void* doc)
{
    return static_cast<HPDF_Doc>(doc);
}

bool IsJpegFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(3);
    return head.size() == 3 && static_cast<unsigned char>(head[0]) == 0xFF &&
           static_cast<unsigned char>(head[1]) == 0xD8 && static_cast<unsigned char>(head[2]) == 0xFF;
}

// The picture's bytes as JPEG: the file itself, or the decoded picture encoded again.
QByteArray JpegBytes(const QString& path, const CDib& picture)
{
    if (IsJpegFile(path)) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    return DibToQImageView(picture).save(&buffer, "JPEG", kReencodeQuality) ? bytes : QByteArray();
}

} // namespace

PdfWriter::PdfWriter() : m_doc(HPDF_New(IgnoreError, nullptr)) {}

PdfWriter::~PdfWriter()
{
    if (m_doc)
        HPDF_Free(Doc(m_doc));
}

double PdfWriter::PagePoints(int pixels, int dpi)
{
    const double points = dpi > 0 ? pixels * 72.0 / dpi : 0;
    return std::clamp(points, kMinPoints, kMaxPoints);
}

bool PdfWriter::AddImagePage(const QString& imagePath)
{
    return AddImagePage(imagePath, 0, 0);
}

bool PdfWriter::AddImagePage(const QString& imagePath, double widthPoints, double heightPoints)
{
    if (!m_doc)
        return false;
    HPDF_Page page = HPDF_AddPage(Doc(m_doc));
    if (!page)
        return false;
    ++m_nPages;
    CRawImage picture;
    picture.Load(imagePath);
    if (picture.GetWidth() <= 0 || picture.GetHeight() <= 0)
        return false;
    const QByteArray jpeg = JpegBytes(imagePath, picture);
    HPDF_Image image =
        jpeg.isEmpty()
            ? nullptr
            : HPDF_LoadJpegImageFromMem(Doc(m_doc), reinterpret_cast<const HPDF_BYTE*>(jpeg.constData()),
                                        static_cast<HPDF_UINT>(jpeg.size()));
    if (!image) {
        HPDF_ResetError(Doc(m_doc));
        return false;
    }
    const bool sized = widthPoints > 0 && heightPoints > 0;
    const auto width = static_cast<HPDF_REAL>(sized ? std::clamp(widthPoints, kMinPoints, kMaxPoints)
                                                    : PagePoints(picture.GetWidth(), picture.GetXDpi()));
    const auto height = static_cast<HPDF_REAL>(sized ? std::clamp(heightPoints, kMinPoints, kMaxPoints)
                                                     : PagePoints(picture.GetHeight(), picture.GetYDpi()));
    HPDF_Page_SetWidth(page, width);
    HPDF_Page_SetHeight(page, height);
    HPDF_Page_DrawImage(page, image, 0, 0, width, height);
    return true;
}

bool PdfWriter::SaveToFile(const QString& path)
{
    if (!m_doc)
        return false;
    const QString temporary = path + QStringLiteral(".part");
    QFile::remove(temporary);
    if (HPDF_SaveToFile(Doc(m_doc), QFile::encodeName(temporary).constData()) != HPDF_OK) {
        HPDF_ResetError(Doc(m_doc));
        QFile::remove(temporary);
        return false;
    }
    // rename replaces an existing file in one step.
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(temporary);
        return false;
    }
    return true;
}
