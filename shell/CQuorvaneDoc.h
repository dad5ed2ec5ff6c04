#pragma once

#include "cloud/ExcelRowList.h"
#include "core/records/InvoiceFieldItem.h"
#include "platform/pdf/PdfEngine.h"
#include "shell/CaptureThreadContext.h"
#include "shell/ICaptureDocument.h"
#include "shell/RecognitionQueue.h"
#include "store/DatabaseManage_sqlite.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

// The program's one document: the store connection of the user-interface thread, the PDF
// engine, the state the capture workers share, and the views that show it. Bootstrap() loads the
// program's data once the user has signed in; the destructor saves what must outlive the run.
class CQuorvaneDoc : public ICaptureDocument {
public:
    CQuorvaneDoc();
    virtual ~CQuorvaneDoc();
    CQuorvaneDoc(const CQuorvaneDoc&) = delete;
    CQuorvaneDoc& operator=(const CQuorvaneDoc&) = delete;

    // Loads the program's data after sign-in, off the UI thread: the definitions, then opens the
    // store (OpenStore). A store that cannot be opened is reported; the program still comes up.
    // False when the program quit meanwhile.
    bool Bootstrap();
    // The settings part of the bootstrap: columns, field definitions, the organisation's settings.
    void LoadFieldDefinitions();
    bool IsStoreOpen() const { return m_bStoreOpen; }
    // A closing view that stopped waiting for one of its workers says so: that worker may still
    // use the queue and the PDF engine, so the document then stays to the end of the process.
    void NoteWorkerLeftRunning() { m_bWorkerLeftRunning = true; }
    bool WorkerLeftRunning() const { return m_bWorkerLeftRunning; }
    // Opens the store and runs its start-up upgrade (Bootstrap runs it off the UI thread); false
    // when it cannot be opened. The program's data version is stored unless images of an older
    // version still have to move.
    bool OpenStore();
    // What must outlive the run: the column files and the data version, unless images still have
    // to move. The destructor saves it.
    void SaveOnClose();
    // The data version the store held when the program started.
    QString FoundDataVersion() const { return m_strFoundDataVersion; }
    // The store is older than the program: the capture view moves the images of older versions,
    // and once every one moved, says so; the program's data version is stored then.
    bool ImageMigrationDue() const { return m_bImageMigrationDue; }
    void NoteImageMigrationDone();

    // ICaptureDocument
    bool HasQueuedExcelRows() const override { return m_queRecognition.RowCount() > 0; }
    bool HasQueuedImages() const override { return m_queRecognition.ImageCount() > 0; }
    void SetCaptureScanner(const QString& modelName) override { m_ctxCapture.m_strScannerName = modelName; }
    void SetInputKind(int kind) override { m_ctxRecognition.m_nInputWay = kind; }

    // The views of the document, in the order they were added (the toolbar and the sections).
    void AddView(QWidget* view);
    QList<QWidget*> Views() const;

    // The PDF entry points of the engine the document holds.
    int RenderPdfPageToJpeg(const QString& pdfPath, const QString& jpgPath, int pageNumber, int* pageCount)
    {
        return m_pdfEngine.RenderPdfPageToJpeg(pdfPath, jpgPath, pageNumber, pageCount);
    }
    int SavePdfPageAsJpeg(const QString& pdfPath, const QString& jpgPath, int pageIndex)
    {
        return m_pdfEngine.SavePdfPageAsJpeg(pdfPath, jpgPath, pageIndex);
    }

    QString m_strTitleFieldVersion; // version of the list columns in force
    PdfEngine m_pdfEngine;
    DatabaseManage_sqlite m_dbManage;
    CaptureThreadContext m_ctxRecognition; // copied by the recognition-side workers
    CaptureThreadContext m_ctxCapture;     // copied by the scan, import and Excel workers
    RecognitionQueue m_queRecognition;
    ExcelRowList m_vecFailedRows;   // Excel rows refused while reading or verifying
    QWidget* m_pWorkView = nullptr; // the view a worker started with the document works for
    QString m_strPdfExportPath;     // the merged PDF a PDF export thread writes
    // The capture view, apart from the contexts' views, which other input views overwrite.
    QPointer<QWidget> m_pCaptureView;

private:
    void LoadTitleFields();
    void LoadTypeFields();
    void LoadCustomColumns();
    void LoadOrganisation();
    void SaveColumnFiles();

    QList<QPointer<QWidget>> m_views;
    bool m_bStoreOpen = false;
    QString m_strFoundDataVersion;
    bool m_bImageMigrationDue = false;
    bool m_bBootstrapped = false;
    bool m_bWorkerLeftRunning = false;
};

// Orders field definitions by nImperSort, ascending, with 0 (no order) after all others.
bool CompareImperSort(const InvoiceFieldItem& a, const InvoiceFieldItem& b);

// The first view of the document that is a T (or derived from it), or none.
template <typename T> T* FindViewByClass(const CQuorvaneDoc* doc)
{
    if (!doc)
        return nullptr;
    for (QWidget* view : doc->Views())
        if (T* found = dynamic_cast<T*>(view))
            return found;
    return nullptr;
}
