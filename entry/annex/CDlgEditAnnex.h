#pragma once

#include "core/config/TitleFieldInfo.h"
#include "core/records/InvoiceRecord.h"

#include <QDialog>
#include <QList>
#include <QStringList>
#include <functional>

class AnnexPreview;
class AnnexScanJob;
class CListCtrlCl;
class CPageBillInputShowImage;
class CQuorvaneDoc;
class DatabaseManage_sqlite;
class QPushButton;

// "关联附件": the attachment rows of the local store (type 101) in a list, the selected one shown
// beside it. The user ticks the attachments that belong to one invoice, adds files, scans pages
// into one PDF or deletes attachment rows; OK binds the ticked rows to the invoice (at most 50).
class CDlgEditAnnex : public QDialog {
    Q_OBJECT
public:
    enum : int {
        IDC_LIST_ANNEX = 1551,
        IDC_BUTTON_OK = 1552,
        IDC_BUTTON_EXIT = 1553,
        IDC_BUTTON_ADD = 1557,
        IDC_BUTTON_DELETE = 1558,
        IDC_BUTTON_SCAN = 1559,
    };
    static constexpr int kMaxBound = 50;

    // All store work goes through the document's connection, PDFs through its engine.
    explicit CDlgEditAnnex(CQuorvaneDoc& doc, QWidget* parent = nullptr);
    ~CDlgEditAnnex() override;

    // Mode 1 lists every attachment row of the store, mode 2 the rows given; the invoice's own
    // attachment ids start ticked.
    void SetBillInfo(int mode, QList<InvoiceRecord> rows, InvoiceRecord invoice);
    // The reimbursement form whose invoice is edited (0 outside a form).
    void SetFormId(int formId) { m_nFormId = formId; }
    int FormId() const { return m_nFormId; }
    // Binds the ticked ids to the invoice on OK; true when bound. Without one, the local store's
    // links are written.
    using LinkWriter =
        std::function<bool(QWidget* parent, const InvoiceRecord& invoice, const QStringList& ids)>;
    void SetLinkWriter(LinkWriter writer) { m_linkWriter = std::move(writer); }

    // The listed rows, in list order, and the ids (decimal) that are ticked.
    const QList<InvoiceRecord>& Rows() const { return m_vecRows; }
    const QStringList& CheckedIds() const { return m_vecCheckedIds; }
    CListCtrlCl& List() const { return *m_listAnnex; }
    // The page files the image page shows, and whether a render is still on its way.
    const QStringList& ShownPages() const { return m_vecShownPages; }
    bool IsPreviewIdle() const;
    // The page files of the scan that ran last, in feeding order.
    const QStringList& ScanPages() const { return m_vecScanPages; }

public slots:
    void OnBnClickedOk();
    void OnBnClickedAddAnnex();
    void OnBnClickedDeleteAnnex();
    void OnRowClicked(int row);
    void OnHdnItemclickAnnexList(int column);
    void OnSelectionChanged();
    void OnShowAnnexFile(const QStringList& pages);
    void OnBnClickedScan();
    void done(int result) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void InitAnnexList();
    void LayoutControls();
    void ReloadCandidates();
    void FillAnnexList();
    void FillAnnexRow(const InvoiceRecord& record, int row);
    void AutoSizeColumns();
    void UpdateHeaderCheck();
    void RebuildCheckedIds();
    QList<int> TickedRows() const;
    static InvoiceRecord NewAnnexRow(const QString& path, const QString& origFileName, int collectionType,
                                     const QString& createTime);
    // The checks before the scanner is touched; false ends the action (also when the editor went
    // during a wait).
    bool ScanMayStart();
    void Scan();
    void FinishScan(const AnnexScanJob& job);

    CQuorvaneDoc& m_doc;
    DatabaseManage_sqlite& m_store;
    CListCtrlCl* m_listAnnex = nullptr;
    QPushButton* m_btnOk = nullptr;
    QPushButton* m_btnExit = nullptr;
    QPushButton* m_btnAdd = nullptr;
    QPushButton* m_btnDelete = nullptr;
    QPushButton* m_btnScan = nullptr;
    CPageBillInputShowImage* m_pageImage = nullptr;
    AnnexPreview* m_preview = nullptr;
    QStringList m_vecShownPages;
    QRect m_rcViewer;
    InvoiceRecord m_curRecord;
    QList<TitleFieldInfo> m_vecColumns;
    QList<InvoiceRecord> m_vecCandidates;
    InvoiceRecord m_invoice;
    QList<InvoiceRecord> m_vecRows;
    QStringList m_vecCheckedIds;
    QStringList m_vecScanPages;
    int m_bScanning = 0;
    QString m_strScanner;
    int m_nMode = 1;
    int m_nFormId = 0;
    LinkWriter m_linkWriter;
};
