#include "core/image/JpegHeader.h"

#include "core/image/FileResolution.h"
#include "core/image/StatedResolution.h"

#include <QBuffer>
#include <QImageReader>

bool HasJpegSignature(const QByteArray& bytes)
{
    return bytes.startsWith("\xFF\xD8\xFF");
}

std::optional<JpegHeader> ReadJpegHeader(const QByteArray& bytes)
{
    if (!HasJpegSignature(bytes))
        return std::nullopt;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty() || reader.transformation() != QImageIOHandler::TransformationNone)
        return std::nullopt;
    JpegHeader header{size.width(), size.height(), 0, 0};
    ReadStatedResolution(bytes, header.xDpi, header.yDpi);
    NormalizeFileDpi(header.xDpi, header.yDpi);
    return header;
}
