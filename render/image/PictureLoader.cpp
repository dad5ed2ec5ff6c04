#include "render/image/PictureLoader.h"

#include "core/image/PictureDecode.h"
#include "shell/controls/OffUiCall.h"

#include <memory>
#include <utility>

void PictureLoader::Load(const QString& path, int turn, Landing landing)
{
    const quint64 request = ++m_nRequest;
    m_waiting.clear();
    if (path.isEmpty()) {
        CRawImage none;
        Land(none, landing);
        return;
    }
    m_bLoading = true;
    RunOffUi(
        m_owner, [path, turn] { return DecodeInvoicePicture(path, turn); },
        [this, request, landing = std::move(landing)](const std::shared_ptr<CRawImage>& picture) {
            if (request == m_nRequest)
                Land(*picture, landing);
        });
}

void PictureLoader::Land(CRawImage& picture, const Landing& landing)
{
    m_bLoading = false;
    landing(picture);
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
