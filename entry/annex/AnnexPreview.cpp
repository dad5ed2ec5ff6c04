/*
 * Renders one preview at a time on a single std::thread. Request numbers each call and starts it
 * at once when idle, or parks it as the single pending job. Finished is queued back to the
 * object's thread; it joins the worker, emits pages only for the newest number, then starts any
 * pending job.
 */
#include "entry/annex/AnnexPreview.h"

#include "entry/PdfPageImages.h"

#include <QMetaObject>

AnnexPreview::AnnexPreview(PdfEngine& engine, QObject* parent) : QObject(parent), m_engine(engine) {}

AnnexPreview::~AnnexPreview()
{
    Wait();
}

void AnnexPreview::Request(const QString& path)
{
    // Every call raises the generation, so any earlier running or pending job is no longer the
    // newest.
    const Job job{path, ++m_nGeneration};
    // One render at a time, so two renders never write the same page files.
    if (m_nRunning != 0)
        m_pending = job;
    else
        Start(job);
}

void AnnexPreview::Wait()
{
    m_pending.reset();
    if (m_worker.joinable())
        m_worker.join();
    // Once idle, the queued Finished of the joined render sees a number that does not match.
    m_nRunning = 0;
}

void AnnexPreview::Start(const Job& job)
{
    if (m_worker.joinable())
        m_worker.join();
    m_nRunning = job.generation;
    m_worker = std::thread([this, job] {
        const QStringList pages = IsPdfPath(job.path)
                                      ? WritePdfPageImages(m_engine, job.path, PdfPageStyle::AnnexEditor)
                                      : QStringList{job.path};
        // Dropped with the object if it is gone by then.
        QMetaObject::invokeMethod(
            this, [this, generation = job.generation, pages] { Finished(generation, pages); },
            Qt::QueuedConnection);
    });
}

void AnnexPreview::Finished(quint64 generation, const QStringList& pages)
{
    if (generation != m_nRunning)
        return; // waited for and dropped
    if (m_worker.joinable())
        m_worker.join();
    m_nRunning = 0;
    // A render that finished after a newer request was made is not emitted.
    if (generation == m_nGeneration)
        emit PagesReady(pages);
    if (m_pending) {
        const Job next = *m_pending;
        m_pending.reset();
        Start(next);
    }
}
