#pragma once

#include "cloud/InvoiceElementInfo.h"
#include "core/CopyableAtomic.h"

#include <QList>
#include <QString>
#include <QWidget>

// What the document hands a capture worker: each worker copies one of the document's two
// contexts when it starts, so later changes reach only the next worker.
struct CaptureThreadContext {
    int m_nReserved1 = 0;
    // 1 scan, 5 import; the import worker writes it while the recognition timer reads it.
    CopyableAtomic<int> m_nInputWay = 0;
    QWidget* m_pView = nullptr; // the view that owns the capture; not owned
    QList<QString> m_vecFilePaths;
    QList<QString> m_vecFileNames;
    QList<InvoiceElementInfo> m_vecElements;
    QList<int> m_vecKinds;
    int m_nReserved2 = 0;
    QString m_strScannerName; // the connected scanner the toolbar found
};
