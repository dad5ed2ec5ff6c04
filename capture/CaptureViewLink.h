#pragma once

#include "capture/CaptureUiCall.h"
#include "capture/CaptureWorkerState.h"

#include <QCoreApplication>
#include <QPointer>
#include <QString>
#include <memory>
#include <utility>

class CQuorvaneDoc;
class CViewGetImageScanPro;

// What a capture worker holds of the view, by value: the shared state, the document and a guarded
// way to the view. The view may go while the worker runs: every call reaches it on the
// user-interface thread, and only while it is still there and not closing.
class CaptureViewLink {
public:
    // On the user-interface thread, where the view lives.
    explicit CaptureViewLink(CViewGetImageScanPro* view);

    const std::shared_ptr<CaptureWorkerState>& State() const { return m_state; }
    CQuorvaneDoc* Doc() const { return m_doc; }
    bool Stopped() const { return m_state->stop.load(); }

    // Runs work(view) on the user-interface thread and waits for it; nothing once the view is
    // closing or gone.
    template <typename Work> void Call(Work work) const
    {
        const QPointer<CViewGetImageScanPro> view = m_view;
        CallOnUiThread(view, m_state->stop, [view, &work] { work(*view); });
    }
    // The same for work with an answer: fallback once the view is closing or gone.
    template <typename Work, typename Result> Result Ask(Work work, Result fallback) const
    {
        const QPointer<CViewGetImageScanPro> view = m_view;
        return CallOnUiThread(
            view, m_state->stop, [view, &work] { return work(*view); }, fallback);
    }
    // Runs work(view) on the user-interface thread later, in the order posted and before any later
    // Call; the worker goes on at once.
    template <typename Work> void Post(Work work) const
    {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [state = m_state, view = m_view, work = std::move(work)]() mutable {
                if (!state->stop && view)
                    work(*view);
            },
            Qt::QueuedConnection);
    }

    // Arms the view's recognition timer unless it is armed already.
    void ArmCheckTimer(int periodMs) const;
    // An error box owned by the view; the worker waits for the user.
    void Message(const QString& text) const;
    void Log(const QString& text) const;

private:
    std::shared_ptr<CaptureWorkerState> m_state;
    CQuorvaneDoc* m_doc;
    QPointer<CViewGetImageScanPro> m_view; // read on the user-interface thread only
    QString m_logPath;
};
