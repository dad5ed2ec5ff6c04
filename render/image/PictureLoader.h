#pragma once

#include "core/image/CRawImage.h"

#include <QString>
#include <functional>
#include <vector>

class QObject;

// Decodes the picture an image page is to show off the UI thread and hands it to the page. Only
// the newest request lands: once the page asked for another picture (a page step, another
// invoice), an earlier one on its way is dropped. Operations asked of the page while a picture is
// on its way (fit, zoom, turns) wait for it and then run in order, so a host's load, fit and turn
// end as they would after an immediate load.
class PictureLoader {
public:
    using Landing = std::function<void(CRawImage& picture)>;

    // owner: the page; nothing lands once it is gone.
    explicit PictureLoader(QObject* owner) : m_owner(owner) {}

    // Decodes path turned by a RotateDib mode, then calls landing with it (empty when the file
    // cannot be read). An empty path lands an empty picture at once. Operations still waiting
    // for an earlier picture are dropped with it.
    void Load(const QString& path, int turn, Landing landing);
    // Runs operation now, or once the picture on its way has landed.
    void Run(std::function<void()> operation);
    bool IsLoading() const { return m_bLoading; }

private:
    void Land(CRawImage& picture, const Landing& landing);

    QObject* m_owner;
    quint64 m_nRequest = 0;
    bool m_bLoading = false;
    std::vector<std::function<void()>> m_waiting;
};
