#pragma once

// A small GIF89a writer for test pictures and the program's own art: every frame uses the
// global 256-colour table, pixels go out as literal LZW codes (with a clear code often enough
// that the code width stays at 9 bits), which every decoder reads.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QVector>
#include <cstdint>

namespace gifwriter {

struct Frame {
    QImage image; // indexed against the palette by nearest exact colour
    int left = 0;
    int top = 0;
    int delay = 0;       // hundredths of a second
    int disposal = 0;    // 0..7
    bool control = true; // write a graphic control extension
    int transparent = -1;
};

inline void PutWord(QByteArray& out, int v)
{
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}

inline QByteArray PackCodes(const QVector<int>& codes)
{
    QByteArray bytes;
    uint32_t acc = 0;
    int bits = 0;
    for (int code : codes) {
        acc |= uint32_t(code) << bits;
        bits += 9;
        while (bits >= 8) {
            bytes.append(char(acc & 0xFF));
            acc >>= 8;
            bits -= 8;
        }
    }
    if (bits > 0)
        bytes.append(char(acc & 0xFF));
    return bytes;
}

inline QByteArray ImageData(const QImage& image, const QVector<QRgb>& palette)
{
    QVector<int> codes{256};
    int sinceClear = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb px = image.pixel(x, y) | 0xFF000000u;
            int index = int(palette.indexOf(px));
            codes.append(index < 0 ? 0 : index);
            if (++sinceClear == 250) {
                codes.append(256);
                sinceClear = 0;
            }
        }
    }
    codes.append(257);
    const QByteArray packed = PackCodes(codes);
    QByteArray out;
    out.append(char(8));
    for (int i = 0; i < packed.size(); i += 255) {
        const QByteArray chunk = packed.mid(i, 255);
        out.append(char(chunk.size()));
        out.append(chunk);
    }
    out.append(char(0));
    return out;
}

// Writes a GIF of the given logical screen size; the palette holds at most 256 colours.
inline QByteArray Write(int width, int height, QVector<QRgb> palette, const QVector<Frame>& frames)
{
    for (QRgb& c : palette)
        c |= 0xFF000000u;
    palette.resize(256, qRgb(0, 0, 0));
    QByteArray out("GIF89a");
    PutWord(out, width);
    PutWord(out, height);
    out.append(char(0xF7)); // global table of 256 entries, 8 bits per colour
    out.append(char(0));
    out.append(char(0));
    for (QRgb c : palette) {
        out.append(char(qRed(c)));
        out.append(char(qGreen(c)));
        out.append(char(qBlue(c)));
    }
    for (const Frame& f : frames) {
        if (f.control) {
            out.append("\x21\xF9\x04", 3);
            out.append(char(((f.disposal & 7) << 2) | (f.transparent >= 0 ? 1 : 0)));
            PutWord(out, f.delay);
            out.append(char(f.transparent >= 0 ? f.transparent : 0));
            out.append(char(0));
        }
        out.append(char(0x2C));
        PutWord(out, f.left);
        PutWord(out, f.top);
        PutWord(out, f.image.width());
        PutWord(out, f.image.height());
        out.append(char(0));
        out.append(ImageData(f.image, palette));
    }
    out.append(char(0x3B));
    return out;
}

inline QImage Solid(int w, int h, QColor color)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

} // namespace gifwriter
