#pragma once

#include "cloud/InvoiceElementInfo.h"

#include <QList>
#include <QString>
#include <deque>
#include <mutex>
#include <optional>

// The one lock of every recognition queue: every read, append and removal holds it.
extern std::mutex g_csRecognitionQueue;

// The work waiting for the recognition worker: images (path, original name and kind 1 or 5, one
// entry each) and batches of Excel rows (the rows, then one kind 3). Every operation takes
// g_csRecognitionQueue for its whole duration.
class RecognitionQueue {
public:
    enum Kind { kScannedPage = 1, kExcelRows = 3, kImportedFile = 5 };

    void AppendImage(const QString& path, const QString& origName, int kind);
    void AppendExcelBatch(const QList<InvoiceElementInfo>& rows);

    struct Fronts {
        std::optional<QString> path;
        std::optional<QString> origName;
        std::optional<int> kind;
    };
    Fronts ReadFronts() const;
    void PopKind();
    void PopImage();
    // The front Excel row, removed; none when the row queue is empty.
    std::optional<InvoiceElementInfo> TakeRow();
    void ClearRows();
    // True while an image or an Excel row waits.
    bool HasWork() const;
    size_t ImageCount() const;
    size_t KindCount() const;
    size_t RowCount() const;

private:
    std::deque<QString> m_dqImagePath;
    std::deque<QString> m_dqOrigName;
    std::deque<int> m_dqKind;
    std::deque<InvoiceElementInfo> m_dqElementRow;
};
