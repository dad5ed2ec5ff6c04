/*
 * Puts files into the image library's day folder under server-time names, shrinking decodable
 * images before saving them as JPEG and copying other files byte for byte. CreateLibraryFile
 * reserves each name by creating the file, and both CopyIntoLibrary and the JPEG branch of
 * ImportFileToImageLibrary write into that reserved file, removing it when the write fails.
 * ScaleRawImage resamples 8- and 24-bit images through ResampleRows.
 */
#include "capture/ImageLibrary.h"

#include "core/Folders.h"
#include "core/ServerClock.h"
#include "core/config/SystemSettingInfo.h"
#include "core/image/CRawImage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// Largest width and height in pixels an imported image keeps; a larger image shrinks by one factor
// so both fit.
constexpr double kFitWidth = 3502.125;
constexpr double kFitHeight = 2476.25;
constexpr int kMaxNameAttempts = 1000;

void PauseOneMillisecond()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// One channel at (xs, ys) of a row table: 11-bit weights, clamped at the last row and column.
void ResampleRows(const CDib& source, CDib& target, int channels, float factor)
{
    const int lastX = source.GetWidth() - 1;
    const int lastY = source.GetHeight() - 1;
    for (int y = 0; y < target.GetHeight(); ++y) {
        // Each target pixel maps back to the source by dividing by factor; fy is the fraction in
        // 1/2048 steps.
        const double ys = y / static_cast<double>(factor);
        const int y0 = std::min(static_cast<int>(ys), lastY);
        const int fy = static_cast<int>((ys - static_cast<int>(ys)) * 2048);
        const uint8_t* top = source.GetRow(y0);
        const uint8_t* bottom = source.GetRow(std::min(y0 + 1, lastY));
        uint8_t* out = target.GetRow(y);
        for (int x = 0; x < target.GetWidth(); ++x) {
            const double xs = x / static_cast<double>(factor);
            const int x0 = std::min(static_cast<int>(xs), lastX);
            const int fx = static_cast<int>((xs - static_cast<int>(xs)) * 2048);
            const int x1 = std::min(x0 + 1, lastX);
            for (int c = 0; c < channels; ++c) {
                const int64_t left =
                    int64_t(bottom[x0 * channels + c]) * fy + int64_t(top[x0 * channels + c]) * (2048 - fy);
                const int64_t right =
                    int64_t(bottom[x1 * channels + c]) * fy + int64_t(top[x1 * channels + c]) * (2048 - fy);
                // Both passes weight by up to 2048, so the sum is scaled by 2048 squared and the
                // shift by 22 undoes it: values 100 and 200 at fx 1024, fy 0 give 300*2048*1024 >>
                // 22 = 150.
                const int64_t value = (right * fx + left * (2048 - fx)) >> 22;
                out[x * channels + c] = static_cast<uint8_t>(std::min<int64_t>(value, 255));
            }
        }
    }
}

} // namespace

QString EnsureImageLibraryDayFolder()
{
    const QString folder = ImageLibraryFolder() + FormatServerTime(5) + u'/';
    // Another capture may create it at the same moment: what counts is that it exists afterwards.
    QDir().mkdir(folder);
    // mkdir makes no parent folders, so a missing library root gives the empty text.
    return QFileInfo(folder).isDir() ? folder : QString();
}

QString CreateLibraryFile(const QString& folder, const QString& extension)
{
    for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
        // Names go by the millisecond: only a name taken in this one waits for the next.
        if (attempt > 0)
            PauseOneMillisecond();
        const QString path = folder + FormatServerTime(12) + extension;
        QFile file(path);
        // NewOnly fails when the name exists, so two captures cannot claim one name; the file
        // stays, empty, for the caller to fill.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return path;
        if (!file.exists())
            return {}; // not a clash: the folder refuses new files
    }
    return {};
}

QString CopyIntoLibrary(const QString& folder, const QString& source, const QString& extension)
{
    QFile input(source);
    // The source is opened before a name is reserved, so an unreadable source leaves no empty file
    // behind.
    if (!input.open(QIODevice::ReadOnly))
        return {};
    const QString path = CreateLibraryFile(folder, extension);
    if (path.isEmpty())
        return {};
    QFile output(path);
    bool ok = output.open(QIODevice::WriteOnly | QIODevice::Truncate);
    while (ok && !input.atEnd()) {
        // An empty read before the end counts as failure, so a read error ends the loop.
        const QByteArray chunk = input.read(1 << 20);
        ok = !chunk.isEmpty() && output.write(chunk) == chunk.size();
    }
    // Flushing before close lets a late write error reach ok, so the partial copy is removed.
    ok = ok && output.flush();
    output.close();
    if (!ok) {
        QFile::remove(path);
        return {};
    }
    return path;
}

void ImportFileToImageLibrary(QString sourcePath, QString& libraryPath, int& status)
{
    CRawImage image;
    const bool decoded = image.Load(sourcePath) == 0;
    const QString folder = EnsureImageLibraryDayFolder();
    if (folder.isEmpty()) {
        status = -1;
        return;
    }
    if (!decoded) {
        // Only lower-case "ofd" and "xml" keep their extension; any other, "OFD" included, becomes
        // ".jpg".
        const QString extension = sourcePath.mid(sourcePath.lastIndexOf(u'.') + 1);
        const QString kept =
            extension == u"ofd" || extension == u"xml" ? u'.' + extension : QStringLiteral(".jpg");
        libraryPath = CopyIntoLibrary(folder, sourcePath, kept);
        if (libraryPath.isEmpty())
            status = -2;
        return;
    }
    // The smaller of the two ratios wins: a 7004 by 2000 image gets about 0.5, and one within both
    // bounds keeps 1.0, which ScaleRawImage leaves untouched.
    float factor = 1.0f;
    if (image.GetWidth() > kFitWidth)
        factor = static_cast<float>(kFitWidth / image.GetWidth());
    if (image.GetHeight() > kFitHeight && kFitHeight / image.GetHeight() < factor)
        factor = static_cast<float>(kFitHeight / image.GetHeight());
    ScaleRawImage(image, factor);
    const QString path = CreateLibraryFile(folder, QStringLiteral(".jpg"));
    // The reserved file is removed when saving fails, so no empty JPEG stays in the library.
    if (path.isEmpty() || image.Save(path, 3) != 1) {
        if (!path.isEmpty())
            QFile::remove(path);
        libraryPath.clear();
        status = -2;
        return;
    }
    libraryPath = path;
    image.Free();
}

QString PdfPageImagePath(const QString& pdfCopy)
{
    return pdfCopy.left(pdfCopy.lastIndexOf(u'.')) + QStringLiteral(".jpg");
}

void RemoveImportedCopy(const QString& libraryPath)
{
    QFile::remove(libraryPath);
    // Only a ".pdf" copy, in any case, has a page image beside it.
    if (libraryPath.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        QFile::remove(PdfPageImagePath(libraryPath));
}

int ScaleRawImage(CRawImage& image, float factor)
{
    // Rounded size: 4000 pixels at factor 0.5 gives 2000.
    const int width = static_cast<int>(image.GetWidth() * static_cast<double>(factor) + 0.5);
    const int height = static_cast<int>(image.GetHeight() * static_cast<double>(factor) + 0.5);
    if (factor == 1.0f)
        return 1;
    const int depth = image.GetBitsPerPixel();
    if (depth != 24 && depth != 8)
        return 0;
    CRawImage scaled;
    // An 8-bit result gets 300 dpi; a 24-bit one keeps the source's horizontal dpi.
    if (!scaled.Create(width, height, depth, depth == 24 ? image.GetXDpi() : 300))
        return 0;
    ResampleRows(image, scaled, depth / 8, factor);
    // The scaled copy replaces the original in place, so callers keep their image object.
    image.Free();
    image.CopyFrom(scaled);
    return 1;
}

bool ConvertImageFile(const QString& target, const QString& source)
{
    const QImage image(source);
    const bool saved = !image.isNull() && image.save(target);
    // The source goes even when decoding or saving failed.
    QFile::remove(source);
    return saved;
}
