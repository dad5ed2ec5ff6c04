#pragma once

#include "cloud/InvoiceElementInfo.h"

#include <QList>
#include <QString>
#include <deque>
#include <mutex>
#include <optional>

// The one lock of every recognition queue: every read, append and removal holds it.
extern std::mutex g_csRecognitionQueue;

// The work waiting for the recognition worker, first in first out: images (path, original name
// and kind travel together as one entry) and Excel batches (a marker entry of kind 3; the rows
// wait in the row queue). An entry stays at the front while the worker processes it, so a worker
// that stops leaves it for the next one. Every operation takes g_csRecognitionQueue for its
// whole duration.
class RecognitionQueue {
public:
    enum Kind { kScannedPage = 1, kExcelRows = 3, kImportedFile = 5 };

    struct StoredImage {
        QString path;
        QString origName;
        int kind = kImportedFile;
    };

    void AppendImage(const QString& path, const QString& origName, int kind);
    void AppendExcelBatch(const QList<InvoiceElementInfo>& rows);
    // Appends the images whose path is not queued yet, in order; drops nothing already queued.
    void AppendMissingImages(const QList<StoredImage>& images);

    // The front entry: path and name for an image, the kind for either; all empty when none.
    struct Fronts {
        std::optional<QString> path;
        std::optional<QString> origName;
        std::optional<int> kind;
    };
    Fronts ReadFronts() const;
    // Removes the front entry when it is an Excel marker.
    void PopKind();
    // Removes the front entry when it is an image.
    void PopImage();
    // The front Excel row, removed; none when the row queue is empty.
    std::optional<InvoiceElementInfo> TakeRow();
    void ClearRows();
    // True while an image or an Excel row waits.
    bool HasWork() const;
    size_t ImageCount() const;
    size_t KindCount() const;
    size_t RowCount() const;
    // The queued image paths, in order.
    QList<QString> ImagePaths() const;

private:
    struct Entry {
        bool excel = false;
        StoredImage image;
    };
    std::deque<Entry> m_dqEntry;
    std::deque<InvoiceElementInfo> m_dqElementRow;
};
