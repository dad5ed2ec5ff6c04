#include "shell/RecognitionQueue.h"

std::mutex g_csRecognitionQueue;

void RecognitionQueue::AppendImage(const QString& path, const QString& origName, int kind)
{
    std::lock_guard guard(g_csRecognitionQueue);
    m_dqImagePath.push_back(path);
    m_dqOrigName.push_back(origName);
    m_dqKind.push_back(kind);
}

void RecognitionQueue::AppendExcelBatch(const QList<InvoiceElementInfo>& rows)
{
    std::lock_guard guard(g_csRecognitionQueue);
    m_dqElementRow.insert(m_dqElementRow.end(), rows.begin(), rows.end());
    m_dqKind.push_back(kExcelRows);
}

RecognitionQueue::Fronts RecognitionQueue::ReadFronts() const
{
    std::lock_guard guard(g_csRecognitionQueue);
    Fronts fronts;
    if (!m_dqImagePath.empty()) {
        fronts.path = m_dqImagePath.front();
        fronts.origName = m_dqOrigName.front();
    }
    if (!m_dqKind.empty())
        fronts.kind = m_dqKind.front();
    return fronts;
}

void RecognitionQueue::PopKind()
{
    std::lock_guard guard(g_csRecognitionQueue);
    if (!m_dqKind.empty())
        m_dqKind.pop_front();
}

void RecognitionQueue::PopImage()
{
    std::lock_guard guard(g_csRecognitionQueue);
    if (!m_dqImagePath.empty()) {
        m_dqImagePath.pop_front();
        m_dqOrigName.pop_front();
    }
}

std::optional<InvoiceElementInfo> RecognitionQueue::TakeRow()
{
    std::lock_guard guard(g_csRecognitionQueue);
    if (m_dqElementRow.empty())
        return std::nullopt;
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
    return !m_dqImagePath.empty() || !m_dqElementRow.empty();
}

size_t RecognitionQueue::ImageCount() const
{
    std::lock_guard guard(g_csRecognitionQueue);
    return m_dqImagePath.size();
}

size_t RecognitionQueue::KindCount() const
{
    std::lock_guard guard(g_csRecognitionQueue);
    return m_dqKind.size();
}

size_t RecognitionQueue::RowCount() const
{
    std::lock_guard guard(g_csRecognitionQueue);
    return m_dqElementRow.size();
}
