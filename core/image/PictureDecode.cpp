/*
 * Decodes picture files, calling an optional test gate first on each path. DecodeInvoicePicture
 * loads through CRawImage and turns the image in place. DecodeInvoicePictureToFit first reads a
 * JPEG header for the size and asks the caller how large it will draw the picture. When libjpeg
 * can decode at a fraction of the size, it reads the reduced picture, scales it exactly, converts
 * it to CRawImage and turns it. The gate is a shared pointer replaced under a mutex.
 */
#include "core/image/PictureDecode.h"

#include "core/image/DibQImage.h"
#include "core/image/ImageProcessors.h"
#include "core/image/JpegHeader.h"

#include <QImageReader>
#include <algorithm>
#include <mutex>
#include <optional>

namespace {

std::mutex s_gateMutex;
// Callers copy the pointer under the lock and call the gate outside it. Replacing the gate
// meanwhile does not destroy a function that is still running.
std::shared_ptr<const std::function<void(const QString&)>> s_gate;

void PassGate(const QString& path)
{
    std::shared_ptr<const std::function<void(const QString&)>> gate;
    {
        const std::lock_guard lock(s_gateMutex);
        gate = s_gate;
    }
    if (gate)
        (*gate)(path);
}

bool IsQuarterTurn(int turn)
{
    return turn == 1 || turn == 3;
}

// The largest of 8, 4 and 2 by which libjpeg can divide a picture of size as it decodes and still
// leave the pixels drawn; else 1.
int ReductionFor(const QSize& size, const QSize& drawn)
{
    // Example: a 2480 x 3508 page drawn at 600 x 800. Dividing by 8 gives 310 x 438, which is too
    // small; dividing by 4 gives 620 x 877, which is large enough, so the answer is 4.
    for (const int by : {8, 4, 2})
        if (size.width() / by >= drawn.width() && size.height() / by >= drawn.height())
            return by;
    return 1;
}

} // namespace

std::shared_ptr<CRawImage> DecodeInvoicePicture(const QString& path, int turn)
{
    PassGate(path);
    auto picture = std::make_shared<CRawImage>();
    // A failed or empty load is freed, so the caller receives an empty image rather than partial
    // pixels.
    if (picture->Load(path) != 0 || picture->IsEmpty())
        picture->Free();
    else if (turn != 0)
        RotateDib(picture.get(), picture.get(), turn, 0.0);
    return picture;
}

PictureToShow DecodeInvoicePictureToFit(const QString& path, int turn,
                                        const std::function<QSize(const QSize&)>& drawnSize)
{
    // Without drawnSize no header is read, so the size stays invalid and the whole file is
    // decoded.
    const std::optional<JpegHeader> header = drawnSize ? ReadJpegFileHeader(path) : std::nullopt;
    const QSize size = header ? QSize(header->width, header->height) : QSize();
    const bool quarter = IsQuarterTurn(turn);
    // The caller is asked with the turned size. Its answer is turned back on the next line so that
    // it can be compared with the file's own unturned dimensions.
    const QSize drawn = header ? drawnSize(quarter ? size.transposed() : size) : QSize();
    const QSize unturned = quarter ? drawn.transposed() : drawn;
    // An empty drawn size decodes whole. This covers a missing header and a callback that answers
    // empty.
    const int reduction = drawn.isEmpty() ? 1 : ReductionFor(size, unturned);
    if (reduction == 1) {
        std::shared_ptr<CRawImage> whole = DecodeInvoicePicture(path, turn);
        const QSize wholeSize(whole->GetWidth(), whole->GetHeight());
        return {std::move(whole), wholeSize};
    }
    PassGate(path);
    // Asked for a whole fraction of the size, the JPEG reader lets libjpeg decode at that
    // fraction: far less work and memory than the whole picture.
    QImageReader reader(path, "jpeg");
    reader.setScaledSize(QSize(size.width() / reduction, size.height() / reduction));
    QImage reduced = reader.read();
    // The libjpeg fraction is at least as large as unturned, so it is scaled exactly to that size.
    if (!reduced.isNull() && reduced.size() != unturned)
        reduced = reduced.scaled(unturned, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    auto pixels = std::make_shared<CRawImage>();
    // A null reduced picture makes DibFromQImage fail, so the empty pixels come back with an empty
    // whole size.
    if (!DibFromQImage(reduced, *pixels))
        return {std::move(pixels), QSize()};
    if (turn != 0)
        RotateDib(pixels.get(), pixels.get(), turn, 0.0);
    // whole reports the file's full size, turned, not the reduced pixel count.
    return {std::move(pixels), quarter ? size.transposed() : size};
}

QImage DecodePicture(const QString& path)
{
    PassGate(path);
    QImageReader reader(path);
    // The format is chosen from the bytes rather than the extension.
    reader.setDecideFormatFromContent(true);
    return reader.read();
}

void SetPictureDecodeGate(std::function<void(const QString& path)> gate)
{
    const std::lock_guard lock(s_gateMutex);
    // An empty function stores null, which PassGate skips.
    s_gate = gate ? std::make_shared<const std::function<void(const QString&)>>(std::move(gate)) : nullptr;
}
