#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QWidget>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

struct GifFrame {
    QImage picture;             // the frame's own pixels (its rectangle of the logical screen)
    QSize sizeFrame;            // from the image descriptor
    QPoint ptOffset;            // from the image descriptor
    unsigned nDelay = UINT_MAX; // hundredths of a second; UINT_MAX without a control extension
    unsigned nDisposal = 0;
};

// Shows a picture and plays GIF animations. A GIF is cut into frames by its block structure;
// each frame goes through the image decoder as a standalone GIF and the frames play on a thread
// of their own into an off-screen canvas that painting copies. Anything else, and a GIF with a
// single frame, is drawn once.
class CPictureEx : public QWidget {
    Q_OBJECT
public:
    explicit CPictureEx(QWidget* parent = nullptr);
    ~CPictureEx() override;

    bool Load(const QString& path);
    bool LoadBuffer(const QByteArray& data);
    // Starts showing the loaded picture: plays a multi-frame GIF, draws anything else once.
    void Draw();
    // Stops the playing thread; the current frame stays, so Draw resumes from it.
    void StopAnimation();
    void UnLoad();

    // How long a frame stays, in milliseconds.
    static int FrameDelayMs(unsigned delay);

    // Pixels of this colour show what lies under the control (the waiting dialog's white).
    void SetTransparentColor(const QColor& color);

    bool IsGif() const { return m_bIsGif; }
    bool IsReady() const { return m_bReady; }
    bool IsPlaying() const { return m_thread.joinable(); }
    bool HasStillPicture() const { return !m_picture.isNull(); }
    unsigned CurrentFrame() const { return m_nFrame; }
    const std::vector<GifFrame>& Frames() const { return m_vecFrames; }
    QSize PictureSize() const { return m_sizePicture; }
    QImage Canvas() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Extracted {
        QByteArray gif;
        unsigned delay = UINT_MAX;
        QSize size;
        QPoint offset;
        unsigned disposal = 0;
    };
    int BlockKind(int offset) const;
    int ChainLength(int offset) const;
    int BlockLength(int offset) const;
    bool SkipBlock();
    bool SkipToFrameBlock();
    bool SkipToPictureBlock();
    bool SkipFrame();
    std::optional<Extracted> ExtractFrame();
    bool CreateCanvas(QSize size);
    void PlayFrames();
    void DisposeFrame(const GifFrame& frame, QImage& saved);
    bool WaitForStop(int ms);
    void RequestRepaint();

    QSize m_sizePicture;
    std::atomic<unsigned> m_nFrame{0};
    QByteArray m_data; // the input while it is parsed
    int m_nOffset = 0;
    int m_nGlobalTableSize = 0;
    bool m_bIsGif = false;
    std::atomic<bool> m_bStopping{false};
    bool m_bReady = false;
    QImage m_picture; // a still picture
    std::vector<GifFrame> m_vecFrames;
    QColor m_clrTransparent;

    mutable std::mutex m_canvasMutex;
    QImage m_canvas;
    std::mutex m_stopMutex;
    std::condition_variable m_stopEvent;
    std::thread m_thread;
};
