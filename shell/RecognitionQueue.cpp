/*
 * Implements the recognition queue over two deques: entries (images and Excel markers) and the
 * Excel rows those markers stand for. Each operation locks the shared global mutex for its whole
 * body, so it runs as one step against every other operation. The worker reads the front with
 * ReadFronts and removes it only after processing, with PopImage or PopKind. Each of these pops
 * only an entry of its own type.
 */
#include "shell/RecognitionQueue.h"

#include <algorithm>

std::mutex g_csRecognitionQueue;

void RecognitionQueue::AppendImage(const QString& path, const QString& origName, int kind)
{
    std::lock_guard guard(g_csRecognitionQueue);
    m_dqEntry.push_back({false, {path, origName, kind}});
}

void RecognitionQueue::AppendExcelBatch(const QList<InvoiceElementInfo>& rows)
{
    std::lock_guard guard(g_csRecognitionQueue);
    m_dqElementRow.insert(m_dqElementRow.end(), rows.begin(), rows.end());
    // The marker's image part has empty path and name; ReadFronts reports only its kind, 3.
    m_dqEntry.push_back({true, {QString(), QString(), kExcelRows}});
}

void RecognitionQueue::AppendMissingImages(const QList<StoredImage>& images)
{
    std::lock_guard guard(g_csRecognitionQueue);
    for (const StoredImage& image : images) {
        // The whole entry deque is searched for each image, skipping Excel markers. Repeated paths
        // in the input itself are all appended, because the check only sees entries queued before
        // this call.
        const bool queued = std::any_of(m_dqEntry.begin(), m_dqEntry.end(), [&](const Entry& entry) {
            return !entry.excel && entry.image.path == image.path;
        });
        if (!queued)
            m_dqEntry.push_back({false, image});
    }
}

RecognitionQueue::Fronts RecognitionQueue::ReadFronts() const
{
    std::lock_guard guard(g_csRecognitionQueue);
    Fronts fronts;
    // Empty queue: all three optionals stay unset.
    if (m_dqEntry.empty())
        return fronts;
    const Entry& front = m_dqEntry.front();
    if (!front.excel) {
        fronts.path = front.image.path;
        fronts.origName = front.image.origName;
    }
    // The kind is filled for both types; a marker front yields kind 3 with path and origName
    // unset.
    fronts.kind = front.image.kind;
    return fronts;
}

void RecognitionQueue::PopKind()
{
    std::lock_guard guard(g_csRecognitionQueue);
    // With an image at the front this does nothing, so a mismatched pop cannot drop an image.
    if (!m_dqEntry.empty() && m_dqEntry.front().excel)
        m_dqEntry.pop_front();
}

void RecognitionQueue::PopImage()
{
    std::lock_guard guard(g_csRecognitionQueue);
    if (!m_dqEntry.empty() && !m_dqEntry.front().excel)
        m_dqEntry.pop_front();
}

std::optional<InvoiceElementInfo> RecognitionQueue::TakeRow()
{
    std::lock_guard guard(g_csRecognitionQueue);
    if (m_dqElementRow.empty())
        return std::nullopt;
    // The row is copied out before the pop, since pop_front destroys the front element.
    InvoiceElementInfo row = m_dqElementRow.front();
    m_dqElementRow.pop_front();
    return row;
}

void RecognitionQueue::ClearRows()
{
    std::lock_guard guard(g_csRecognitionQueue);
    m_dqElementRow.clear();
}

bool RecognitionQueue::HasWork() const
{
    std::lock_guard guard(g_csRecognitionQueue);
    // A marker alone is not work: after its rows are taken, HasWork turns false even though the
    // marker is still queued.
    return !m_dqElementRow.empty() ||
           std::any_of(m_dqEntry.begin(), m_dqEntry.end(), [](const Entry& entry) { return !entry.excel; });
}

size_t RecognitionQueue::ImageCount() const
{
    std::lock_guard guard(g_csRecognitionQueue);
    return static_cast<size_t>(
        std::count_if(m_dqEntry.begin(), m_dqEntry.end(), [](const Entry& entry) { return !entry.excel; }));
}

size_t RecognitionQueue::KindCount() const
{
    std::lock_guard guard(g_csRecognitionQueue);
    // Counts every entry, images and markers alike.
    return m_dqEntry.size();
}

size_t RecognitionQueue::RowCount() const
{
    std::lock_guard guard(g_csRecognitionQueue);
    return m_dqElementRow.size();
}

QList<QString> RecognitionQueue::ImagePaths() const
{
    std::lock_guard guard(g_csRecognitionQueue);
    QList<QString> paths;
    for (const Entry& entry : m_dqEntry)
        if (!entry.excel)
            paths.append(entry.image.path);
    return paths;
}
