#include "core/image/JpegHeader.h"

#include "core/image/FileResolution.h"
#include "core/image/ImageFiles.h"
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

std::optional<JpegHeader> ReadJpegFileHeader(const QString& path)
{
    // Enough for the markers before the picture data in any usual file; a header that does not
    // end within it is read from the whole file.
    constexpr qint64 kStart = 8 * 1024;
    const QByteArray start = ReadFileStart(path, kStart);
    if (!HasJpegSignature(start))
        return std::nullopt;
    if (std::optional<JpegHeader> header = ReadJpegHeader(start))
        return header;
    return start.size() < kStart ? std::nullopt : ReadJpegHeader(ReadWholeFile(path));
}
