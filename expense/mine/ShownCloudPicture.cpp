/*
 * Keeps only the newest fetched preview picture: each Fetch numbers its request, and an answer
 * whose number is no longer current is dropped.
 */
#include "expense/mine/ShownCloudPicture.h"

#include "core/Folders.h"
#include "expense/mine/ListWorkers.h"


void ShownCloudPicture::Fetch(QObject* owner, const QString& cloudName,
                              std::function<void(const QString& path)> show)
{
    const quint64 sequence = ++m_sequence;
    FetchPreviewPicture(owner, cloudName, [this, sequence, show = std::move(show)](const QString& path) {
        ScratchFileGuard fetched(path);
        // Drop and Clear also raise the number, so they void answers still on their way.
        if (sequence != m_sequence)
            return; // superseded: its file goes unseen
        m_shown.Reset(fetched.Release());
        show(m_shown.Path().isEmpty()
                 ? DownloadFailedPicture()
                 : m_shown.Path());
    });
}

void ShownCloudPicture::Clear()
{
    Drop();
    m_shown.Reset(QString());
}
