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
// leave as many pixels as drawing it at scale takes; else 1.
int ReductionFor(const QSize& size, double scale)
{
    for (const int by : {8, 4, 2})
        if (size.width() / by >= size.width() * scale && size.height() / by >= size.height() * scale)
            return by;
    return 1;
}

// The scale at which a picture of size, turned, is drawn fitted into box.
double FitScale(const QSize& size, int turn, const QSizeF& box)
{
    const QSize shown = IsQuarterTurn(turn) ? size.transposed() : size;
    return std::min(box.width() / shown.width(), box.height() / shown.height());
}

} // namespace

std::shared_ptr<CRawImage> DecodeInvoicePicture(const QString& path, int turn)
{
    PassGate(path);
    auto picture = std::make_shared<CRawImage>();
    if (picture->Load(path) != 0 || picture->IsEmpty())
        picture->Free();
    else if (turn != 0)
        RotateDib(picture.get(), picture.get(), turn, 0.0);
    return picture;
}

PictureToShow DecodeInvoicePictureToFit(const QString& path, int turn, const QSizeF& box)
{
    const std::optional<JpegHeader> header = box.isEmpty() ? std::nullopt : ReadJpegFileHeader(path);
    const QSize size = header ? QSize(header->width, header->height) : QSize();
    const int reduction = header ? ReductionFor(size, FitScale(size, turn, box)) : 1;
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
    auto pixels = std::make_shared<CRawImage>();
    if (!DibFromQImage(reader.read(), *pixels))
        return {std::move(pixels), QSize()};
    if (turn != 0)
        RotateDib(pixels.get(), pixels.get(), turn, 0.0);
    return {std::move(pixels), IsQuarterTurn(turn) ? size.transposed() : size};
}

QImage DecodePicture(const QString& path)
{
    PassGate(path);
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    return reader.read();
}

void SetPictureDecodeGate(std::function<void(const QString& path)> gate)
{
    const std::lock_guard lock(s_gateMutex);
    s_gate = gate ? std::make_shared<const std::function<void(const QString&)>>(std::move(gate)) : nullptr;
}
