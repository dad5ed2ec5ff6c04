#include "platform/pdf/HeldJpegImage.h"

#include <algorithm>
#include <cstring>
#include <hpdf_doc.h>
#include <hpdf_image.h>
#include <hpdf_objects.h>
#include <hpdf_streams.h>
#include <limits>

namespace {

// The bytes a stream shows: the first size bytes of the data.
struct HeldBytes {
    QByteArray bytes;
    HPDF_UINT size = 0;
    HPDF_UINT position = 0;
};

HeldBytes& Held(HPDF_Stream stream)
{
    return *static_cast<HeldBytes*>(stream->attr);
}

HPDF_STATUS ReadHeld(HPDF_Stream stream, HPDF_BYTE* out, HPDF_UINT* size)
{
    HeldBytes& held = Held(stream);
    const HPDF_UINT wanted = *size;
    *size = std::min(wanted, held.size - held.position);
    std::memcpy(out, held.bytes.constData() + held.position, *size);
    held.position += *size;
    return *size < wanted ? HPDF_STREAM_EOF : HPDF_OK;
}

HPDF_STATUS SeekHeld(HPDF_Stream stream, HPDF_INT position, HPDF_WhenceMode mode)
{
    HeldBytes& held = Held(stream);
    qint64 target = position;
    if (mode == HPDF_SEEK_CUR)
        target += held.position;
    else if (mode == HPDF_SEEK_END)
        target = qint64(held.size) - position;
    if (target < 0 || target > qint64(held.size))
        return HPDF_SetError(stream->error, HPDF_STREAM_EOF, 0);
    held.position = HPDF_UINT(target);
    return HPDF_OK;
}

HPDF_INT32 TellHeld(HPDF_Stream stream)
{
    return HPDF_INT32(Held(stream).position);
}

HPDF_UINT32 SizeOfHeld(HPDF_Stream stream)
{
    return Held(stream).size;
}

void FreeHeld(HPDF_Stream stream)
{
    delete &Held(stream);
    stream->attr = nullptr;
}

HPDF_Stream NewHeldStream(HPDF_Doc doc, const QByteArray& bytes, qsizetype size)
{
    HPDF_Stream stream = HPDF_CallbackReader_New(doc->mmgr, ReadHeld, SeekHeld, TellHeld, SizeOfHeld,
                                                 new HeldBytes{bytes, HPDF_UINT(size), 0});
    if (stream)
        stream->free_fn = FreeHeld;
    return stream;
}

// Where the frame header ends that the library reads for the picture's size and colours (the
// markers before it are skipped by their lengths), or 0 when the library would not take it.
qsizetype FrameHeaderEnd(const QByteArray& jpeg)
{
    const auto* b = reinterpret_cast<const unsigned char*>(jpeg.constData());
    const qsizetype n = jpeg.size();
    if (n < 2 || b[0] != 0xFF || b[1] != 0xD8)
        return 0;
    for (qsizetype at = 2; at + 4 <= n;) {
        const unsigned tag = unsigned(b[at]) << 8 | b[at + 1];
        const unsigned length = unsigned(b[at + 2]) << 8 | b[at + 3];
        if (tag == 0xFFC0 || tag == 0xFFC1 || tag == 0xFFC2 || tag == 0xFFC9) {
            // precision, height, width and the number of components
            const qsizetype end = at + 10;
            const unsigned char components = end <= n ? b[end - 1] : 0;
            return components == 1 || components == 3 || components == 4 ? end : 0;
        }
        if ((tag | 0xFF) != 0xFFFF || length < 2)
            return 0;
        at += 2 + length;
    }
    return 0;
}

} // namespace

HPDF_Image LoadHeldJpeg(HPDF_Doc doc, const QByteArray& jpeg)
{
    if (!doc || jpeg.size() > std::numeric_limits<HPDF_INT32>::max())
        return nullptr;
    const qsizetype headerEnd = FrameHeaderEnd(jpeg);
    if (headerEnd == 0)
        return nullptr;
    HPDF_Stream whole = NewHeldStream(doc, jpeg, jpeg.size());
    HPDF_Stream header = whole ? NewHeldStream(doc, jpeg, headerEnd) : nullptr;
    if (!header) {
        HPDF_Stream_Free(whole);
        return nullptr;
    }
    // The library copies what the stream shows into the picture's own stream: only the header.
    HPDF_Image image = HPDF_Image_LoadJpegImage(doc->mmgr, header, doc->xref);
    HPDF_Stream_Free(header);
    if (!image) {
        HPDF_Stream_Free(whole);
        return nullptr;
    }
    HPDF_Stream_Free(image->stream);
    image->stream = whole;
    return image;
}
