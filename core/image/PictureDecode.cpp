#include "core/image/PictureDecode.h"

#include "core/image/ImageProcessors.h"

#include <QImageReader>
#include <mutex>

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
