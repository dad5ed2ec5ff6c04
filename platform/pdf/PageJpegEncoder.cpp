#include "platform/pdf/PageJpegEncoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

namespace {

// The codec's default on an error ends the process: here it jumps back to the caller instead.
struct ErrorJump {
    jpeg_error_mgr manager;
    std::jmp_buf back;
};

[[noreturn]] void JumpBack(j_common_ptr codec)
{
    std::longjmp(reinterpret_cast<ErrorJump*>(codec->err)->back, 1);
}

void Quiet(j_common_ptr) {}

// The codec's order of bytes for a 32-bit pixel of the image as it lies in memory.
bool ChannelOrder(QImage::Format format, J_COLOR_SPACE& space)
{
    switch (format) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;
        return true;
    default:
        return false;
    }
}

// Runs the codec; kept apart from anything with a destructor, which the error jump would skip.
bool Compress(jpeg_compress_struct& codec, ErrorJump& error, const QImage& page, J_COLOR_SPACE space,
              int quality, int dpi, unsigned char*& out, unsigned long& size)
{
    if (setjmp(error.back))
        return false;
    jpeg_create_compress(&codec);
    jpeg_mem_dest(&codec, &out, &size);
    codec.image_width = JDIMENSION(page.width());
    codec.image_height = JDIMENSION(page.height());
    codec.input_components = 4;
    codec.in_color_space = space;
    jpeg_set_defaults(&codec);
    jpeg_set_quality(&codec, quality, TRUE);
    codec.density_unit = 1; // dots per inch
    codec.X_density = codec.Y_density = UINT16(dpi);
    jpeg_start_compress(&codec, TRUE);
    while (codec.next_scanline < codec.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(page.constScanLine(int(codec.next_scanline)));
        jpeg_write_scanlines(&codec, &row, 1);
    }
    jpeg_finish_compress(&codec);
    return true;
}

} // namespace

QByteArray PageJpegEncoder::Encode(const QImage& page, int quality, int dpi)
{
    J_COLOR_SPACE space = JCS_UNKNOWN;
    if (page.isNull() || !ChannelOrder(page.format(), space) || dpi < 1 || dpi > 65535)
        return QByteArray();
    jpeg_compress_struct codec{};
    ErrorJump error{};
    codec.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = JumpBack;
    error.manager.output_message = Quiet;
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const bool done = Compress(codec, error, page, space, quality, dpi, out, size);
    jpeg_destroy_compress(&codec);
    QByteArray bytes;
    if (done && out && size > 0)
        bytes = QByteArray(reinterpret_cast<const char*>(out), qsizetype(size));
    std::free(out);
    return bytes;
}
