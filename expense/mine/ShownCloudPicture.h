#pragma once

#include "shell/print/CloudPicture.h"

#include <QString>
#include <functional>

class QObject;

// The cloud picture a preview page shows. Each Fetch downloads it off the UI thread (see
// FetchPreviewPicture) and only the newest lands. The landed file stays while the page shows it,
// since the page reads it again (whole, once zoomed past the pixels it holds); it goes once
// another lands, on Clear, or with this holder.
class ShownCloudPicture {
public:
    // show gets, on the UI thread, the path to show: the fetched file, or the program's
    // "DownLoadFailed.jpg" when nothing arrived. Not called once a later Fetch, Drop or Clear came
    // first, nor once owner is gone.
    void Fetch(QObject* owner, const QString& cloudName, std::function<void(const QString& path)> show);
    // A fetch on its way is not shown; the file shown stays.
    void Drop() { ++m_sequence; }
    // The page no longer shows the file: it goes, and a fetch on its way is not shown.
    void Clear();

private:
    quint64 m_sequence = 0;
    ScratchFileGuard m_shown;
};
