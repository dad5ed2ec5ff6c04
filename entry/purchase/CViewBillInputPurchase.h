#pragma once

#include "capture/CaptureUiCall.h"
#include "cloud/ExcelRowList.h"
#include "cloud/InvoiceElementInfo.h"
#include "core/config/TitleFieldInfo.h"
#include "core/records/InvoiceRecord.h"
#include "entry/purchase/PurchaseWorkers.h"
#include "shell/CaptureThreadContext.h"
#include "shell/IManualEntryOwner.h"
#include "shell/controls/SectionWorkers.h"

#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>

class CDlgBillInputManualInput;
class CDlgBillInputModify;
class CDlgBillInput_ExcelInput;
class CDlgProgress;
class CDlgWaitingImg;
class CGdipButton;
class CListCtrlCl;
class CPageBillInputShowImage;
class CPageBillInputShowVirtualImage;
class CQuorvaneDoc;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QTabWidget;

// Section 1, purchase-invoice input: the organisation's purchase pool in the cloud, a page at a
// time. Invoices come in by scanner, barcode gun, Excel list, manual entry or image files; the
// list polls while they are audited, previews the selected one, and deletes, re-audits or stores
// the ticked ones.
class CViewBillInputPurchase : public QWidget, public IManualEntryOwner {
    Q_OBJECT
public:
    enum : int {
        IDC_SCANNER = 1152,
        IDC_BARCODE = 1153,
        IDC_EXCEL = 1154,
        IDC_MANUAL = 1155,
        IDC_IMAGES = 1156,
        IDC_BARCODE_EDIT = 1201,
        IDC_SELECT_ALL = 1208,
        IDC_STATE_LABEL = 1185,
        IDC_STATE_COMBO = 1158,
        IDC_WAY_LABEL = 1186,
        IDC_WAY_COMBO = 1159,
        IDC_LIST = 1157,
        IDC_FIRST = 1202,
        IDC_PREV = 1203,
        IDC_NEXT = 1204,
        IDC_LAST = 1205,
        IDC_PAGE_EDIT = 1206,
        IDC_PAGE_LABEL = 1207,
        IDC_REAUDIT = 1466,
        IDC_DELETE = 1160,
        IDC_PUTIN = 1162,
        IDC_GROUP = 1165,
        IDC_NOTE = 1505,
        IDC_TAB = 1164,
    };
    static constexpr int kListSlot = 1; // the column set of this list
    static constexpr int kRefreshTimer2Ms = 5000;
    static constexpr int kJobRefreshMs = 2000;
    static constexpr int kSelectAllPageLength = 100;
    static constexpr int kSelectAllWarnAbove = 2000;
    static constexpr int kFirstMenuCommand = 50000;
    static constexpr int kLastMenuCommand = 50500;

    CViewBillInputPurchase(CQuorvaneDoc* doc, QWidget* parent = nullptr);
    ~CViewBillInputPurchase() override;

    // Section 1 of the main frame.
    static void Register();

    // Dialogs run through these; tests answer them. Each returns the dialog's result.
    using ExcelDialogRunner = std::function<int(CDlgBillInput_ExcelInput&)>;
    using ModifyDialogRunner = std::function<int(CDlgBillInputModify&)>;
    using ManualDialogRunner = std::function<int(CDlgBillInputManualInput&)>;
    static void SetDialogRunners(ExcelDialogRunner excel, ModifyDialogRunner modify,
                                 ManualDialogRunner manual);

    void OnInitialUpdate();
    // False when the view went while the page was on its way (the caller returns at once).
    bool ReloadFirstPage();
    int FillListRow(InvoiceRecord record, bool insert, int row);
    void UpdatePageLabel();
    void UpdateCheckedButtons();
    void AutoSizeColumns();
    void BuildListColumns();
    // Writes the rejected rows with their reasons as a workbook (.xlsx content under the .xlsx
    // name of path); false when it could not be saved.
    static bool WriteErrorWorkbook(ExcelRowList rows, QString path);

    // IManualEntryOwner
    QWidget* OwnerView() override { return this; }
    void RaiseInputJobCount() override;
    void StartInputJob(CaptureThreadContext context) override;
    void ClearRecordList() override;
    void ClearFiltersAndReload() override;
    void SetRefreshTimer(int milliseconds) override;
    int FormId() const override { return 0; }

    // Workers; each runs on its own copy of its context (tests run them directly).
    void InputJobThread(CaptureThreadContext context, int uid);
    void ThreadScan(CaptureThreadContext context, int uid, int orgId);
    void SubmitBarcode(const QString& text);

    // State the handlers share (read by tests).
    int m_nCurPage = 1;
    int m_nTotalRows = 0;
    int m_nPerPage = 35;
    int m_nTotalPages = 0;
    QString m_strExamineState, m_strInputType;
    std::atomic<int> m_nRunningJobs{0};
    std::atomic<int> m_bScanRunning{0};
    std::atomic<int> m_bScannerSession{0};
    std::atomic<int> m_nAcceptedExcelRows{0};
    std::atomic<int> m_nRunningExcelJobs{0};
    QList<InvoiceElementInfo> ExcelRows() const;
    ExcelRowList RejectedExcelRows() const;
    QList<TitleFieldInfo> m_vecVisibleFields;
    QList<InvoiceRecord> m_vecPageRecords;
    QList<InvoiceRecord> m_vecChecked;
    int m_nMaxOrder = 0;
    InvoiceRecord m_CurRecord;
    int m_nDownloadResult = 0;
    int m_bVirtualTab = 0;
    int m_nRefreshPeriod = 3000;

    CListCtrlCl* List() const { return m_list; }
    QTimer& RefreshTimer1() { return m_timer1; }
    QTimer& RefreshTimer2() { return m_timer2; }
    QTabWidget* ImageTabs() const { return m_tab; }
    CPageBillInputShowImage* OriginalPage() const { return m_pageImage; }
    CPageBillInputShowVirtualImage* VirtualPage() const { return m_pageVirtual; }
    // The file the original-image page was given last.
    const QString& ShownImagePath() const { return m_strShownPath; }
    CDlgWaitingImg* WaitingDialog() const { return m_dlgWaiting; }
    // Builds the header's column menu (shown at the cursor on a right click).
    QMenu* BuildColumnMenu();
    int JobsRunning() const { return m_workers.Running(); }

public slots:
    // Paging, filters and ticks.
    void OnBnClickedFirstPage();
    void OnBnClickedPrevPage();
    void OnBnClickedNextPage();
    void OnBnClickedLastPage();
    void OnPageEditEnter();
    void OnCbnSelchangeFilter();
    void OnBnClickedSelectAllPages();
    void OnListCheckChanged(int row, bool checked);
    void OnHeaderCheckAll();
    void OnTimer1();
    void OnTimer2();
    // Input.
    void OnBnClickedScannerInput();
    void OnBnClickedBarcodeInput();
    void OnEnKillfocusBarcode();
    void OnBnClickedExcelInput();
    void OnBnClickedManualInput();
    void OnBnClickedImageInput();
    // Actions and preview.
    void OnBnClickedDelete();
    void OnBnClickedPutIn();
    void OnBnClickedReAudit();
    void OnRowSelected(int row);
    void OnImageDownloaded(int generation, int result, QString path);
    void OnTcnSelchangeImageTab(int index);
    void OnNMDblclkList(int row);
    void OnHeaderMenuCommand(int id);
    void OnSaveColumnOrder();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateControls();
    void ConnectControls();
    void LayoutControls();
    void CreatePreviewPages();
    void FillFilterCombos();
    void ResetFilterCombos();
    // Both filters back to 全部 and page 1 shown; false when the view went during the wait.
    bool ResetFiltersAndReload();
    // One list request with everything it needs read on the user-interface thread, so that it
    // can run on any thread.
    struct PageQuery {
        int uid = 0, setId = 0, page = 1, length = 35;
        QString state, way;
    };
    struct PageAnswer {
        int code = -1;
        QList<InvoiceRecord> records;
        int total = 0, pages = 0;
        QString message;
    };
    PageQuery Query(int page, int length) const;
    static PageAnswer FetchPage(const PageQuery& query);
    // Fetches a page off the user-interface thread; refresh answers still on their way are
    // dropped, and a filter chosen during the wait is asked for in its place. Nothing when the
    // view went during the wait or another page load is waiting.
    std::optional<PageAnswer> AwaitPage(const PageQuery& query);
    // Asks for page p into records; the counts only on success. The server's code, or -1;
    // nothing as for AwaitPage (the caller then returns at once).
    std::optional<int> RequestPage(int page, int length, QList<InvoiceRecord>& records);
    void ApplyRefresh(bool firstTimer, const PageAnswer& answer);
    // What delete, store and re-audit get back from the service.
    struct Sent {
        int code = 0;
        QString message;
    };
    // Runs an action's requests off the user-interface thread; nothing when the view went during
    // the wait or another action is waiting.
    std::optional<Sent> AwaitAction(std::function<Sent()> send);
    // The preview tabs, once a page came: a failed first load leaves them to the next success.
    void EnsurePreviewPages();
    // Shows page; false when the view went during the wait. A load already waiting shows its own.
    bool LoadPage(int page);
    void RebuildRows();
    void GoToPage(int page);
    void ClearPreview();
    void StartRefresh(int milliseconds);
    void RefreshTick(bool firstTimer);
    bool IsChecked(int id) const;
    void ApplyTicks();
    void UpdateSelectAllBox();
    // Jobs.
    void StartJob(CaptureThreadContext context);
    // One job fewer (never below 0); at none the list polls every 2000 ms when asked.
    void FinishJob(bool refreshAtNone);
    // The program's close: waits up to timeoutMs for the workers, serving the user-interface
    // thread meanwhile; true when none runs.
    bool WaitForWorkersOnClose(int timeoutMs);
    void OfferRejectedRows();
    void ImportImageFiles(const QStringList& files);
    bool HandleKey(QObject* watched, QKeyEvent* key);
    template <typename Work> void OnUi(Work work);
    static ExcelDialogRunner& ExcelRunner();
    static ModifyDialogRunner& ModifyRunner();
    static ManualDialogRunner& ManualRunner();
    void PostToUi(std::function<void()> work);

    CQuorvaneDoc* m_doc;
    std::atomic<bool> m_bStop{false}; // closing: the workers take no next page, file or row
    PurchaseWorkers m_workers;
    // The program's close tells the workers to stop and waits for them.
    SectionWorkers m_closeNotice;
    mutable std::mutex m_csExcel;
    QList<InvoiceElementInfo> m_vecExcelRows;
    ExcelRowList m_vecRejectedExcelRows;
    QList<QList<TitleFieldInfo>> m_vecMenuGroups;
    std::atomic<int> m_nDownloadGeneration{0};
    QString m_strShownPath;
    QString m_strScratchShown; // the downloaded picture shown now; removed when replaced
    bool m_bInitDone = false;
    // A refresh request of each timer on its way: a tick starts none while one is.
    bool m_bTimer1InFlight = false;
    bool m_bTimer2InFlight = false;
    bool m_bPageInFlight = false;   // a page load waits for the service
    bool m_bActionInFlight = false; // delete, store or re-audit waits for the service
    bool m_bNewerQuery = false;     // the filters changed while it waited: the latest query wins
    // Counts the page loads, so that a refresh answer overtaken by one is dropped.
    int m_nPageGeneration = 0;
    bool m_bPageArrived = false; // a list request has succeeded once
    double m_dScale = 1.0;

    CGdipButton *m_btnScanner, *m_btnBarcode, *m_btnExcel, *m_btnManual, *m_btnImages;
    CGdipButton *m_btnFirst, *m_btnPrev, *m_btnNext, *m_btnLast, *m_btnReAudit, *m_btnDelete, *m_btnPutIn;
    QLineEdit *m_editBarcode, *m_editPage;
    QCheckBox* m_chkSelectAll;
    QLabel *m_lblState, *m_lblWay, *m_lblPage, *m_lblNote;
    QComboBox *m_comboState, *m_comboWay;
    CListCtrlCl* m_list;
    QGroupBox* m_group;
    QTabWidget* m_tab;
    CPageBillInputShowImage* m_pageImage = nullptr;
    CPageBillInputShowVirtualImage* m_pageVirtual = nullptr;
    CDlgWaitingImg* m_dlgWaiting;
    CDlgProgress* m_dlgProgress;
    // Children, so that the program's close finds and stops them.
    QTimer m_timer1;
    QTimer m_timer2;
};

// Runs work on the user-interface thread and waits for it; nothing once the view is closing.
template <typename Work> void CViewBillInputPurchase::OnUi(Work work)
{
    CallOnUiThread(QPointer<CViewBillInputPurchase>(this), m_bStop, work);
}
