/*
 * Loads a picture from a file or buffer and shows it through an off-screen canvas that paintEvent
 * copies. Anything that is not a GIF, and a GIF with one frame, is decoded whole and drawn once by
 * Draw. A GIF with more frames is walked twice by its block structure: SkipFrame counts the
 * frames, then ExtractFrame rebuilds each one as a standalone GIF for the decoder. Draw then
 * starts PlayFrames on its own thread, which draws into m_canvas under m_canvasMutex and is
 * stopped through m_bStopping and m_stopEvent. m_data and m_nOffset are only used during loading.
 */
#include "shell/controls/CPictureEx.h"

#include <QFile>
#include <QPainter>
#include <QPalette>

namespace {
enum BlockKindValue { kUnknown = 0, kApplication, kComment, kControl, kPlainText, kImage, kTrailer };
constexpr int kHeaderSize = 13; // signature, version and logical screen descriptor

unsigned Word(const QByteArray& data, int at)
{
    return static_cast<unsigned char>(data[at]) | (static_cast<unsigned char>(data[at + 1]) << 8);
}

QImage DecodeGif(const QByteArray& bytes)
{
    return QImage::fromData(bytes, "GIF").convertToFormat(QImage::Format_ARGB32_Premultiplied);
}
} // namespace

CPictureEx::CPictureEx(QWidget* parent) : QWidget(parent) {}

CPictureEx::~CPictureEx()
{
    UnLoad();
}

bool CPictureEx::Load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    return LoadBuffer(data);
}

// Classifies the block at offset. An extension needs its second byte, so a lone extension byte at
// the end counts as unknown.
int CPictureEx::BlockKind(int offset) const
{
    if (offset < 0 || offset >= m_data.size())
        return kUnknown;
    const auto byte = static_cast<unsigned char>(m_data[offset]);
    if (byte == 0x2C)
        return kImage;
    if (byte == 0x3B)
        return kTrailer;
    if (byte != 0x21 || offset + 1 >= m_data.size())
        return kUnknown;
    switch (static_cast<unsigned char>(m_data[offset + 1])) {
    case 0xFF:
        return kApplication;
    case 0xFE:
        return kComment;
    case 0xF9:
        return kControl;
    case 0x01:
        return kPlainText;
    default:
        return kUnknown;
    }
}

// Walks a chain of sub-blocks, each led by its size byte, up to the zero byte that ends it. Sizes
// 3 then 0 give 3+1 + 0+1 = 5. A chain always counts at least 1, so 0 is free to mean the chain
// runs past the data.
int CPictureEx::ChainLength(int offset) const
{
    int length = 0;
    while (true) {
        if (offset + length >= m_data.size())
            return 0;
        const int size = static_cast<unsigned char>(m_data[offset + length]);
        length += size + 1;
        if (size == 0)
            return length;
    }
}

// Returns -1 for an unknown block and 0 for one cut off by the end of the data. Callers treat both
// as failure.
int CPictureEx::BlockLength(int offset) const
{
    auto withChain = [this, offset](int fixed) {
        const int chain = ChainLength(offset + fixed);
        return chain > 0 ? fixed + chain : 0;
    };
    switch (BlockKind(offset)) {
    case kApplication:
        return withChain(14);
    case kComment:
        return withChain(2);
    case kControl:
        return 8;
    case kPlainText:
        return withChain(15);
    case kImage: {
        if (offset + 9 >= m_data.size())
            return 0;
        const auto packed = static_cast<unsigned char>(m_data[offset + 9]);
        // A local colour table follows the descriptor only when the top bit of the packed byte is
        // set. For packed 0x87 that is 3 * (1 << 8) = 768 bytes.
        const int local = (packed & 0x80) ? 3 * (1 << ((packed & 7) + 1)) : 0;
        return withChain(11 + local);
    }
    case kTrailer:
        return 1;
    default:
        return -1;
    }
}

bool CPictureEx::SkipBlock()
{
    const int length = BlockLength(m_nOffset);
    // Also rejects a block whose length reaches past the data, so m_nOffset never leaves the
    // buffer.
    if (length <= 0 || m_nOffset + length > m_data.size())
        return false;
    m_nOffset += length;
    return true;
}

// Skips application and comment blocks up to the next control, image or plain-text block.
bool CPictureEx::SkipToFrameBlock()
{
    while (true) {
        const int kind = BlockKind(m_nOffset);
        if (kind == kControl || kind == kImage || kind == kPlainText)
            return true;
        if (kind == kUnknown || kind == kTrailer || !SkipBlock())
            return false;
    }
}

// After a control extension: skips blocks up to the image or plain-text block it belongs to.
bool CPictureEx::SkipToPictureBlock()
{
    while (true) {
        const int kind = BlockKind(m_nOffset);
        if (kind == kImage || kind == kPlainText)
            return true;
        if (kind == kUnknown || kind == kTrailer || !SkipBlock())
            return false;
    }
}

// Advances over one frame exactly as ExtractFrame does, but builds nothing. LoadBuffer uses it
// only to count frames.
bool CPictureEx::SkipFrame()
{
    if (!SkipToFrameBlock() || BlockLength(m_nOffset) <= 0)
        return false;
    if (BlockKind(m_nOffset) == kControl && (!SkipBlock() || !SkipToPictureBlock()))
        return false;
    return SkipBlock();
}

std::optional<CPictureEx::Extracted> CPictureEx::ExtractFrame()
{
    Extracted frame;
    if (!SkipToFrameBlock())
        return std::nullopt;
    const int start = m_nOffset;
    if (BlockLength(start) <= 0)
        return std::nullopt;
    if (BlockKind(start) == kControl) {
        // The control block gives the delay as a little-endian word and the disposal in bits 2–4
        // of its packed byte. Packed 0x08 gives (8 >> 2) & 7 = 2.
        frame.delay = Word(m_data, start + 4);
        frame.disposal = (static_cast<unsigned char>(m_data[start + 3]) >> 2) & 7;
        if (!SkipBlock() || !SkipToPictureBlock())
            return std::nullopt;
    }
    const int picture = m_nOffset;
    // A plain-text block has no descriptor to read, so its frame keeps an empty size and offset,
    // and LoadBuffer stores it with a null picture.
    if (BlockKind(picture) == kImage && picture + 9 < m_data.size()) {
        frame.offset = QPoint(Word(m_data, picture + 1), Word(m_data, picture + 3));
        frame.size = QSize(Word(m_data, picture + 5), Word(m_data, picture + 7));
    }
    if (!SkipBlock())
        return std::nullopt;
    // A standalone GIF: the file's header, screen descriptor and global colour table, the span
    // of this frame, and the trailer.
    frame.gif = m_data.left(kHeaderSize + m_nGlobalTableSize);
    // The span starts at the control block when there is one, so the decoder also sees that
    // frame's control extension.
    frame.gif.append(m_data.mid(start, m_nOffset - start));
    frame.gif.append(char(0x3B));
    return frame;
}

bool CPictureEx::LoadBuffer(const QByteArray& data)
{
    UnLoad();
    m_data = data;
    // Any data not starting with "GIF" goes straight to the generic decoder and keeps no parsing
    // state.
    m_bIsGif = data.startsWith("GIF");
    if (!m_bIsGif) {
        m_picture = QImage::fromData(data).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        m_data.clear();
        if (m_picture.isNull())
            return false;
        m_sizePicture = m_picture.size();
        return CreateCanvas(m_sizePicture);
    }
    if (data.size() < kHeaderSize) {
        m_data.clear();
        return false;
    }
    // The logical screen size is read from the header and becomes the canvas size for every GIF.
    m_sizePicture = QSize(Word(data, 6), Word(data, 8));
    const auto packed = static_cast<unsigned char>(data[10]);
    m_nGlobalTableSize = (packed & 0x80) ? 3 * (1 << ((packed & 7) + 1)) : 0;

    m_nOffset = kHeaderSize + m_nGlobalTableSize;
    int frames = 0;
    while (SkipFrame())
        ++frames;
    if (frames == 0) {
        m_data.clear();
        return false;
    }
    // With one frame the whole file is decoded at once, and the GIF is treated as a still picture.
    if (frames == 1) {
        m_picture = DecodeGif(data);
        m_data.clear();
        if (m_picture.isNull())
            return false;
        return CreateCanvas(m_sizePicture);
    }
    // Second pass, from the first block after the global colour table again.
    m_nOffset = kHeaderSize + m_nGlobalTableSize;
    while (const std::optional<Extracted> frame = ExtractFrame()) {
        const QImage whole = DecodeGif(frame->gif);
        if (whole.isNull())
            continue; // a frame that cannot be decoded is dropped; the others play
        const QRect area(frame->offset, frame->size);
        // The decoder returns the frame on a whole image, so only the frame's rectangle is kept,
        // clipped to that image.
        const QImage picture = area.isEmpty() ? QImage() : whole.copy(area.intersected(whole.rect()));
        m_vecFrames.push_back({picture, frame->size, frame->offset, frame->delay, frame->disposal});
    }
    m_data.clear();
    if (m_vecFrames.empty())
        return false;
    return CreateCanvas(m_sizePicture);
}

// The canvas starts in the palette's window colour. Only after a successful canvas does Draw do
// anything, because it checks m_bReady.
bool CPictureEx::CreateCanvas(QSize size)
{
    if (size.isEmpty())
        return false;
    resize(size);
    {
        std::lock_guard lock(m_canvasMutex);
        m_canvas = QImage(size, QImage::Format_ARGB32_Premultiplied);
        m_canvas.fill(palette().color(QPalette::Window));
    }
    m_bReady = true;
    return true;
}

void CPictureEx::Draw()
{
    // Calling Draw while playing does nothing, so a second thread is never started.
    if (!m_bReady || IsPlaying())
        return;
    if (m_vecFrames.size() > 1) {
        m_bStopping = false;
        m_thread = std::thread([this] { PlayFrames(); });
        return;
    }
    if (m_picture.isNull())
        return;
    {
        std::lock_guard lock(m_canvasMutex);
        QPainter painter(&m_canvas);
        painter.drawImage(QRect(QPoint(0, 0), m_sizePicture), m_picture);
    }
    update();
}

// Delays are in hundredths of a second. Delay 7 gives 70 ms, and delays below 5 give 100 ms.
// Clamping to INT_MAX / 10 keeps the product from overflowing int.
int CPictureEx::FrameDelayMs(unsigned delay)
{
    // A frame without a control extension stays as long as a fast one.
    if (delay == UINT_MAX || delay < 5)
        return 100;
    return static_cast<int>(std::min<unsigned>(delay, INT_MAX / 10) * 10);
}

// Returns true as soon as m_bStopping is set, so StopAnimation does not wait out a long frame
// delay.
bool CPictureEx::WaitForStop(int ms)
{
    std::unique_lock lock(m_stopMutex);
    return m_stopEvent.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_bStopping.load(); });
}

void CPictureEx::RequestRepaint()
{
    // PlayFrames runs off the widget's thread, so the repaint is queued to run on the widget's own
    // thread.
    QMetaObject::invokeMethod(this, qOverload<>(&QWidget::update), Qt::QueuedConnection);
}

void CPictureEx::DisposeFrame(const GifFrame& frame, QImage& saved)
{
    std::lock_guard lock(m_canvasMutex);
    const QRect area(frame.ptOffset, frame.sizeFrame);
    // Disposal 2 clears the frame's rectangle to white, not to the palette colour. Disposal 3 puts
    // back what lay there before the frame, once.
    if (frame.nDisposal == 2) {
        QPainter(&m_canvas).fillRect(area, Qt::white);
    } else if (frame.nDisposal == 3 && !saved.isNull()) {
        QPainter painter(&m_canvas);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(area.topLeft(), saved);
        saved = QImage();
    }
}

void CPictureEx::PlayFrames()
{
    QImage saved;
    // On a resume, the frame left on the canvas by StopAnimation is disposed first. The loop then
    // draws that same frame again. Here saved is empty, so disposal 3 leaves the canvas as it is.
    DisposeFrame(m_vecFrames[m_nFrame % m_vecFrames.size()], saved);
    while (!m_bStopping) {
        const GifFrame& frame = m_vecFrames[m_nFrame % m_vecFrames.size()];
        if (!frame.picture.isNull()) {
            {
                std::lock_guard lock(m_canvasMutex);
                // For disposal 3, the area is copied before drawing, so DisposeFrame can restore
                // it later.
                if (frame.nDisposal == 3)
                    saved = m_canvas.copy(QRect(frame.ptOffset, frame.sizeFrame));
                QPainter(&m_canvas).drawImage(frame.ptOffset, frame.picture);
            }
            RequestRepaint();
            // Returning before DisposeFrame leaves the current frame on the canvas when playback
            // stops.
            if (m_bStopping || WaitForStop(FrameDelayMs(frame.nDelay)))
                return;
            DisposeFrame(frame, saved);
        }
        // After the last frame, playback wraps to frame 0 on a canvas cleared to white.
        if (m_nFrame + 1 >= m_vecFrames.size()) {
            m_nFrame = 0;
            std::lock_guard lock(m_canvasMutex);
            m_canvas.fill(Qt::white);
        } else {
            ++m_nFrame;
        }
    }
}

void CPictureEx::StopAnimation()
{
    {
        // m_bStopping is set under the same mutex WaitForStop waits on, so a wait that is about to
        // start cannot miss the notification.
        std::lock_guard lock(m_stopMutex);
        m_bStopping = true;
    }
    m_stopEvent.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    // Cleared after the join, so a later Draw can start a new thread.
    m_bStopping = false;
}

void CPictureEx::UnLoad()
{
    // The thread is stopped first, because it reads m_vecFrames and m_canvas, which are cleared
    // next.
    StopAnimation();
    m_picture = QImage();
    m_vecFrames.clear();
    {
        std::lock_guard lock(m_canvasMutex);
        m_canvas = QImage();
    }
    m_nFrame = 0;
    m_bIsGif = false;
    m_bReady = false;
    m_sizePicture = QSize();
    m_nOffset = 0;
    m_nGlobalTableSize = 0;
    m_data.clear();
}

void CPictureEx::SetTransparentColor(const QColor& color)
{
    m_clrTransparent = color;
    update();
}

QImage CPictureEx::Canvas() const
{
    // Returns a copy made under the lock, so painting never reads the canvas while the thread
    // draws into it.
    std::lock_guard lock(m_canvasMutex);
    return m_canvas.copy();
}

void CPictureEx::paintEvent(QPaintEvent*)
{
    QImage canvas = Canvas();
    if (canvas.isNull())
        return;
    if (m_clrTransparent.isValid()) {
        // Alpha is ignored in the comparison. A matching pixel becomes 0, which is fully
        // transparent.
        const QRgb key = m_clrTransparent.rgb() & 0xFFFFFF;
        for (int y = 0; y < canvas.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(canvas.scanLine(y));
            for (int x = 0; x < canvas.width(); ++x) {
                if ((line[x] & 0xFFFFFF) == key)
                    line[x] = 0;
            }
        }
    }
    QPainter(this).drawImage(0, 0, canvas);
}
