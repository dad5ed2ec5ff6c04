#pragma once

#include "core/image/CRawImage.h"

#include <QSize>
#include <QString>
#include <functional>
#include <vector>

class ImageViewCore;
class QWidget;

// Decodes the picture an image page is to show off the UI thread and hands it to the page. Only
// the newest request lands: once the page asked for another picture (a page step, another
// invoice), an earlier one on its way is dropped. Operations asked of the page while a picture is
// on its way (fit, zoom, turns) wait for it and then run in order, so a host's load, fit and turn
// end as they would after an immediate load.
class PictureLoader {
public:
    // picture: the pixels, maybe fewer than the picture's; whole: the picture's size.
    using Landing = std::function<void(CRawImage& picture, const QSize& whole)>;

    // owner: the page; nothing lands once it is gone.
    explicit PictureLoader(QWidget* owner) : m_owner(owner) {}

    // Decodes path turned by a RotateDib mode, with the pixels drawnSize(its size) takes (see
    // DecodeInvoicePictureToFit), then calls landing with it (empty when the file cannot be read).
    // An empty path lands an empty picture at once. Operations still waiting for an earlier
    // picture are dropped with it.
    void Load(const QString& path, int turn, std::function<QSize(const QSize&)> drawnSize, Landing landing);
    // Runs operation now, or once the picture on its way has landed.
    void Run(std::function<void()> operation);
    bool IsLoading() const { return m_bLoading; }
    // Once view draws the picture larger than the pixels it holds, decodes the whole picture, once
    // per load, hands it to view and repaints the page. The page shows the pixels it holds meanwhile.
    void DecodeWholeWhenNeeded(ImageViewCore& view);

private:
    void Land(CRawImage& picture, const QSize& whole, const Landing& landing);

    QWidget* m_owner;
    QString m_path;
    quint64 m_nRequest = 0;
    bool m_bLoading = false;
    bool m_bWholeAsked = false;
    std::vector<std::function<void()>> m_waiting;
};
