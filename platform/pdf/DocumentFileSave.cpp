/*
 * Saves a libharu document through a callback stream whose ChunkedWriter gathers output in a 1 MiB
 * buffer and hands it to the QFile in large writes. The document's own stream is swapped out only
 * for the save and put back afterwards. The last partial chunk is flushed only when the save
 * succeeded.
 */
#include "platform/pdf/DocumentFileSave.h"

#include <hpdf_doc.h>
#include <hpdf_streams.h>

namespace {

constexpr qsizetype kChunk = 1 << 20;

// Collects what the library writes and passes it on a chunk at a time.
class ChunkedWriter {
public:
    explicit ChunkedWriter(QFile& file) : m_file(file) { m_chunk.reserve(kChunk); }

    bool Write(const HPDF_BYTE* bytes, HPDF_UINT size)
    {
        // Example: with 900 KiB buffered, a 200 KiB piece flushes the buffer first; a piece of 1
        // MiB or more skips the buffer and is written directly.
        if (m_chunk.size() + qsizetype(size) > kChunk && !Flush())
            return false;
        if (qsizetype(size) >= kChunk)
            return m_file.write(reinterpret_cast<const char*>(bytes), size) == qint64(size);
        m_chunk.append(reinterpret_cast<const char*>(bytes), size);
        return true;
    }
    bool Flush()
    {
        const bool written = m_chunk.isEmpty() || m_file.write(m_chunk) == m_chunk.size();
        m_chunk.resize(0);
        return written;
    }

private:
    QFile& m_file;
    QByteArray m_chunk;
};

HPDF_STATUS WriteChunked(HPDF_Stream stream, const HPDF_BYTE* bytes, HPDF_UINT size)
{
    if (static_cast<ChunkedWriter*>(stream->attr)->Write(bytes, size))
        return HPDF_OK;
    return HPDF_SetError(stream->error, HPDF_FILE_IO_ERROR, 0);
}

} // namespace

bool SaveDocumentToFile(HPDF_Doc doc, QFile& file)
{
    if (!doc || !file.isOpen())
        return false;
    ChunkedWriter writer(file);
    HPDF_Stream stream = HPDF_CallbackWriter_New(doc->mmgr, WriteChunked, &writer);
    if (!stream)
        return false;
    // Saving "to the document's stream" writes through whatever stream the document holds.
    HPDF_Stream kept = doc->stream;
    doc->stream = stream;
    const HPDF_STATUS status = HPDF_SaveToStream(doc);
    doc->stream = kept;
    HPDF_Stream_Free(stream);
    return status == HPDF_OK && writer.Flush();
}
