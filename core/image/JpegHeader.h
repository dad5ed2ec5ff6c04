#pragma once

#include <QByteArray>
#include <optional>

// What decoding JPEG data would report of its size and resolution (as CDib::Load reports them),
// read from its header alone.
struct JpegHeader {
    int width = 0;
    int height = 0;
    int xDpi = 0;
    int yDpi = 0;
};

// Nothing for data that is not JPEG, whose header does not read, or whose header asks for a turn
// or mirror (those are decoded, so they come out as a decoder shows them).
std::optional<JpegHeader> ReadJpegHeader(const QByteArray& bytes);
// The same for the JPEG file at path, read from its start alone where the header lies there.
std::optional<JpegHeader> ReadJpegFileHeader(const QString& path);

// Whether the data starts as a JPEG file does.
bool HasJpegSignature(const QByteArray& bytes);
