/*
 * Loads run off the UI thread, tagged by a request counter, and each result is dropped if another
 * Load started since. While a load is in flight, Run queues operations in m_waiting; Land clears
 * the loading flag, hands over the picture and then runs the queue in order. DecodeWholeWhenNeeded
 * starts a second full decode at most once per load, also dropped by a newer Load.
 */
#include "render/image/PictureLoader.h"

#include "core/image/PictureDecode.h"
#include "render/image/ImageViewCore.h"
#include "shell/controls/OffUiCall.h"

#include <QWidget>
#include <memory>
#include <utility>

void PictureLoader::Load(const QString& path, int turn, std::function<QSize(const QSize&)> drawnSize,
                         Landing landing)
{
    // Every Load, empty path included, bumps the counter, so any earlier decode lands against an
    // unequal value and is discarded.
    const quint64 request = ++m_nRequest;
    m_path = path;
    m_bWholeAsked = false;
    // Operations queued for the earlier picture are discarded along with it.
    m_waiting.clear();
    // An empty path lands synchronously, so Run calls made after Load run at once.
    if (path.isEmpty()) {
        CRawImage none;
        Land(none, QSize(), landing);
        return;
    }
    m_bLoading = true;
    RunOffUi(
        m_owner,
        [path, turn, drawnSize = std::move(drawnSize)] {
            return DecodeInvoicePictureToFit(path, turn, drawnSize);
        },
        [this, request, landing = std::move(landing)](const PictureToShow& picture) {
            if (request == m_nRequest)
                Land(*picture.pixels, picture.whole, landing);
        });
}

void PictureLoader::Land(CRawImage& picture, const QSize& whole, const Landing& landing)
{
    m_bLoading = false;
    landing(picture, whole);
    // An operation that loads again sends the ones after it to wait for that picture.
    for (std::function<void()>& operation : std::exchange(m_waiting, {}))
        Run(std::move(operation));
}

void PictureLoader::Run(std::function<void()> operation)
{
    if (m_bLoading)
        m_waiting.push_back(std::move(operation));
    else
        operation();
}

void PictureLoader::DecodeWholeWhenNeeded(ImageViewCore& view)
{
    // Not while a load is in flight, since the view still holds the previous picture or none.
    if (m_bLoading || m_bWholeAsked || m_path.isEmpty() || !view.NeedsWholePicture())
        return;
    m_bWholeAsked = true;
    const quint64 request = m_nRequest;
    // The turn at the time of asking goes with the request, so TakeWhole can turn the result by
    // whatever turns happen while it decodes.
    const int turn = view.TurnFromFile();
    RunOffUi(
        m_owner, [path = m_path, turn] { return DecodeInvoicePicture(path, turn); },
        [this, request, turn, &view](const std::shared_ptr<CRawImage>& picture) {
            if (request != m_nRequest)
                return;
            view.TakeWhole(*picture, turn);
            m_owner->update();
        });
}
