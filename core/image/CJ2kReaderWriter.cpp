/*
 * Reads and writes raw JPEG 2000 codestreams with OpenJPEG entirely in memory. The file is loaded
 * whole and fed to the codec through callbacks over a byte array with a cursor, and encoded output
 * is collected into another array before a single write. Decoding runs header, decode and end in
 * turn; StoreFrame then copies one grey or three-component frame into an 8- or 24-bit CDib.
 * Encoding builds an OpenJPEG image from the CDib with MakeImage and codes it with fixed
 * parameters. Codec, stream and image handles sit in unique_ptrs, so every early return releases
 * them.
 */
#include "core/image/CJ2kReaderWriter.h"

#include "core/image/CDib.h"
#include "core/image/ImageFiles.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <openjpeg.h>

namespace {
constexpr int kJ2kDpi = 300;
constexpr int kResolutions = 6;

// Cursor over an in-memory codestream, shared by the read, write, skip and seek callbacks; pos may
// lie past the end of data.
struct Stream {
    QByteArray data;
    qint64 pos = 0;
};

OPJ_SIZE_T ReadFn(void* buffer, OPJ_SIZE_T size, void* user)
{
    Stream& s = *static_cast<Stream*>(user);
    const qint64 n = std::min<qint64>(s.data.size() - s.pos, static_cast<qint64>(size));
    // At or past the end it answers (OPJ_SIZE_T)-1, which OpenJPEG takes as the end of the stream.
    if (n <= 0)
        return static_cast<OPJ_SIZE_T>(-1);
    std::memcpy(buffer, s.data.constData() + s.pos, static_cast<size_t>(n));
    s.pos += n;
    return static_cast<OPJ_SIZE_T>(n);
}

OPJ_SIZE_T WriteFn(void* buffer, OPJ_SIZE_T size, void* user)
{
    Stream& s = *static_cast<Stream*>(user);
    const qint64 end = s.pos + static_cast<qint64>(size);
    // A write past the end grows the array; a write after seeking back overwrites bytes in place.
    if (end > s.data.size())
        s.data.resize(end);
    std::memcpy(s.data.data() + s.pos, buffer, size);
    s.pos = end;
    return size;
}

OPJ_OFF_T SkipFn(OPJ_OFF_T offset, void* user)
{
    Stream& s = *static_cast<Stream*>(user);
    // The position is clamped at 0, but the requested offset is still answered as the distance
    // skipped.
    s.pos = std::max<qint64>(0, s.pos + offset);
    return offset;
}

OPJ_BOOL SeekFn(OPJ_OFF_T offset, void* user)
{
    Stream& s = *static_cast<Stream*>(user);
    if (offset < 0)
        return OPJ_FALSE;
    s.pos = offset;
    return OPJ_TRUE;
}

// Discards OpenJPEG's messages, so failures surface only through the return values checked by the
// callers.
void Quiet(const char*, void*) {}

struct CodecCloser {
    void operator()(opj_codec_t* c) const { opj_destroy_codec(c); }
};
struct StreamCloser {
    void operator()(opj_stream_t* s) const { opj_stream_destroy(s); }
};
struct ImageCloser {
    void operator()(opj_image_t* i) const { opj_image_destroy(i); }
};
using CodecPtr = std::unique_ptr<opj_codec_t, CodecCloser>;
using StreamPtr = std::unique_ptr<opj_stream_t, StreamCloser>;
using ImagePtr = std::unique_ptr<opj_image_t, ImageCloser>;

StreamPtr MakeStream(Stream& state, bool input)
{
    StreamPtr stream(opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, input ? OPJ_TRUE : OPJ_FALSE));
    if (!stream)
        return stream;
    opj_stream_set_user_data(stream.get(), &state, nullptr);
    // For output the length is 0, since the array starts empty.
    opj_stream_set_user_data_length(stream.get(), static_cast<OPJ_UINT64>(state.data.size()));
    if (input)
        opj_stream_set_read_function(stream.get(), ReadFn);
    else
        opj_stream_set_write_function(stream.get(), WriteFn);
    opj_stream_set_skip_function(stream.get(), SkipFn);
    opj_stream_set_seek_function(stream.get(), SeekFn);
    return stream;
}

void SilenceCodec(opj_codec_t* codec)
{
    opj_set_info_handler(codec, Quiet, nullptr);
    opj_set_warning_handler(codec, Quiet, nullptr);
    opj_set_error_handler(codec, Quiet, nullptr);
}

ImagePtr DecodeCodestream(const QByteArray& bytes)
{
    Stream state{bytes, 0};
    // OPJ_CODEC_J2K reads a bare codestream, not a JP2 container.
    CodecPtr codec(opj_create_decompress(OPJ_CODEC_J2K));
    StreamPtr stream = MakeStream(state, true);
    if (!codec || !stream)
        return nullptr;
    SilenceCodec(codec.get());
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    opj_image_t* raw = nullptr;
    if (!opj_setup_decoder(codec.get(), &parameters) || !opj_read_header(stream.get(), codec.get(), &raw))
        return nullptr;
    ImagePtr image(raw);
    if (!opj_decode(codec.get(), stream.get(), image.get()) || !opj_end_decompress(codec.get(), stream.get()))
        return nullptr;
    return image;
}

bool ComponentsMatch(const opj_image_t& image)
{
    const opj_image_comp_t& first = image.comps[0];
    for (OPJ_UINT32 c = 1; c < image.numcomps; ++c) {
        const opj_image_comp_t& comp = image.comps[c];
        if (comp.dx != first.dx || comp.dy != first.dy || comp.prec != first.prec || comp.w != first.w ||
            comp.h != first.h)
            return false;
    }
    // Besides having equal geometry and precision, the first component must carry data and a
    // non-zero size.
    return first.data != nullptr && first.w > 0 && first.h > 0;
}

uint8_t SampleByte(const opj_image_comp_t& comp, size_t index)
{
    const int value = comp.data[index];
    // Samples of more than 8 bits keep their top 8: at 12-bit precision, 4095 >> 4 gives 255.
    // Samples of 8 bits or fewer pass through unchanged.
    return static_cast<uint8_t>(comp.prec > 8 ? value >> (comp.prec - 8) : value);
}

bool StoreFrame(const opj_image_t& image, CDib& dib)
{
    if ((image.numcomps != 1 && image.numcomps != 3) || !ComponentsMatch(image))
        return false;
    const int width = static_cast<int>(image.comps[0].w);
    const int height = static_cast<int>(image.comps[0].h);
    const bool colour = image.numcomps == 3;
    if (!dib.Create(width, height, colour ? 24 : 8, kJ2kDpi))
        return false;
    for (int y = 0; y < height; ++y) {
        uint8_t* row = dib.GetRow(y);
        for (int x = 0; x < width; ++x) {
            // Components are packed without row padding, so the index is y * width + x, for
            // example 205 for (5, 2) at width 100; the CDib row pointer absorbs its own padding.
            const size_t i = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
            if (colour) {
                // Components 0, 1 and 2 are stored in reverse, blue first, matching the byte order
                // of 24-bit rows.
                row[3 * x] = SampleByte(image.comps[2], i);
                row[3 * x + 1] = SampleByte(image.comps[1], i);
                row[3 * x + 2] = SampleByte(image.comps[0], i);
            } else {
                row[x] = SampleByte(image.comps[0], i);
            }
        }
    }
    // Create was given 300 dpi, but this flag records that the file did not state a resolution.
    dib.SetResolutionKnown(false);
    return true;
}

ImagePtr MakeImage(const CDib& dib)
{
    const bool colour = dib.GetBitsPerPixel() == 24;
    const OPJ_UINT32 components = colour ? 3 : 1;
    opj_image_cmptparm_t parameters[3];
    // Zeroing keeps the unused entries defined for a grey image.
    std::memset(parameters, 0, sizeof(parameters));
    for (OPJ_UINT32 c = 0; c < components; ++c) {
        parameters[c].dx = parameters[c].dy = 1;
        parameters[c].w = static_cast<OPJ_UINT32>(dib.GetWidth());
        parameters[c].h = static_cast<OPJ_UINT32>(dib.GetHeight());
        parameters[c].prec = 8;
        parameters[c].sgnd = 0;
    }
    ImagePtr image(opj_image_create(components, parameters, colour ? OPJ_CLRSPC_SRGB : OPJ_CLRSPC_GRAY));
    if (!image)
        return image;
    image->x0 = image->y0 = 0;
    image->x1 = static_cast<OPJ_UINT32>(dib.GetWidth());
    image->y1 = static_cast<OPJ_UINT32>(dib.GetHeight());
    for (int y = 0; y < dib.GetHeight(); ++y) {
        const uint8_t* row = dib.GetRow(y);
        for (int x = 0; x < dib.GetWidth(); ++x) {
            const size_t i =
                static_cast<size_t>(y) * static_cast<size_t>(dib.GetWidth()) + static_cast<size_t>(x);
            if (colour) {
                // The reverse of StoreFrame: blue-first row bytes become components in red, green,
                // blue order.
                image->comps[0].data[i] = row[3 * x + 2];
                image->comps[1].data[i] = row[3 * x + 1];
                image->comps[2].data[i] = row[3 * x];
            } else {
                image->comps[0].data[i] = row[x];
            }
        }
    }
    return image;
}

// One tile, one layer, 64 x 64 code blocks, the irreversible 9-7 wavelet with scalar expounded
// quantisation (step sizes derived by the codec from the wavelet norms).
void SetCodingParameters(opj_cparameters_t& p, const CDib& dib)
{
    opj_set_default_encoder_parameters(&p);
    p.tcp_numlayers = 1;
    // With distortion allocation on, a rate of 0 puts no size limit on the single layer.
    p.tcp_rates[0] = 0;
    p.cp_disto_alloc = 1;
    p.irreversible = 1;
    p.prog_order = OPJ_LRCP;
    p.cblockw_init = p.cblockh_init = 64;
    // The multi-component colour transform is used for 24-bit pictures only.
    p.tcp_mct = dib.GetBitsPerPixel() == 24 ? 1 : 0;
    // Small pictures cannot hold six resolution levels.
    const int smaller = std::min(dib.GetWidth(), dib.GetHeight());
    p.numresolution = kResolutions;
    // Each extra level halves the picture. A 20-pixel side stops at 5 levels, because 1 << 5 = 32
    // exceeds 20 but 1 << 4 = 16 does not; a 1-pixel side gets a single level.
    while (p.numresolution > 1 && (1 << (p.numresolution - 1)) > smaller)
        --p.numresolution;
}

QByteArray EncodeCodestream(const CDib& dib)
{
    ImagePtr image = MakeImage(dib);
    CodecPtr codec(opj_create_compress(OPJ_CODEC_J2K));
    Stream state;
    StreamPtr stream = MakeStream(state, false);
    if (!image || !codec || !stream)
        return {};
    SilenceCodec(codec.get());
    opj_cparameters_t parameters;
    SetCodingParameters(parameters, dib);
    // The four steps run in order and stop at the first failure.
    const bool ok = opj_setup_encoder(codec.get(), &parameters, image.get()) &&
                    opj_start_compress(codec.get(), image.get(), stream.get()) &&
                    opj_encode(codec.get(), stream.get()) && opj_end_compress(codec.get(), stream.get());
    stream.reset();
    return ok ? state.data : QByteArray();
}
} // namespace

int CJ2kReaderWriter::Read(CDib* image, const QString& path, int)
{
    if (!image)
        return 0;
    // The image is emptied first, so every failure below leaves it without pixels.
    image->Free();
    const QByteArray bytes = ReadWholeFile(path);
    if (bytes.isEmpty())
        return 0;
    ImagePtr decoded = DecodeCodestream(bytes);
    if (!decoded) {
        ReportImageFailure(QStringLiteral("failed to decode J2K image!"));
        return 0;
    }
    if (!StoreFrame(*decoded, *image)) {
        image->Free();
        ReportImageFailure(QStringLiteral("wrong frame!"));
        return 0;
    }
    return 1;
}

int CJ2kReaderWriter::Write(CDib* image, const QString& path, unsigned int)
{
    // Only 8- and 24-bit images are encoded; a 1-bit image answers 0 without touching the file.
    if (!image || image->IsEmpty() || (image->GetBitsPerPixel() != 8 && image->GetBitsPerPixel() != 24))
        return 0;
    return WriteWholeFile(path, EncodeCodestream(*image)) ? 1 : 0;
}
