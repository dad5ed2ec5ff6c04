#pragma once

#include "capture/CaptureFilter.h"
#include "capture/CaptureLayout.h"
#include "capture/CaptureRowFormat.h"
#include "capture/CaptureViewLink.h"
#include "capture/CaptureWorkerState.h"
#include "capture/RecognisedPage.h"
#include "cloud/ExcelRowList.h"
#include "cloud/InvoiceElementInfo.h"
#include "core/config/TitleFieldInfo.h"
#include "core/records/TimeNodeInfo.h"
#include "shell/CaptureThreadContext.h"
#include "shell/ICaptureExportHost.h"
#include "shell/ICaptureSection.h"
#include "shell/controls/SectionWorkers.h"

#include <QDateTime>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class CCheckCombox;
class CDateTimeCtrlEX;
class CDlgProgress;
class CDlgWaitingImg;
class CGdipButton;
class CListCtrlCl;
class CQuorvaneDoc;
class DatabaseManage_sqlite;
class ListConnection;
class PdfEngine;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
class Restrict_Edit;

// The capture work area of sections 8 and 9: the list of captured invoices with its filters,
// paging and month tree, the buttons of the capture actions, and the state its workers share.
class CViewGetImageScanPro : public QWidget, public ICaptureSection, public ICaptureExportHost {
    Q_OBJECT
    friend class RecognitionWorker; // reaches the list and the progress dialog on the UI thread
public:
    CViewGetImageScanPro(CQuorvaneDoc* doc, QWidget* parent = nullptr);
    ~CViewGetImageScanPro() override;
    // Arms the recognition timer at periodMs unless it is armed already (any thread).
    void ArmCheckTimerAt(int periodMs);

    static constexpr int ID_UnChecked = 3044;
    // How long closing waits for the recognition worker, and for all the others together.
    static constexpr int kRecognitionCloseWaitMs = 6000;
    static constexpr int kWorkerCloseWaitMs = 3000;
    void SetWorkerCloseWaitMs(int ms) { m_nWorkerCloseWaitMs = ms; }
    void SetRecognitionCloseWaitMs(int ms) { m_nRecognitionCloseWaitMs = ms; }
    static constexpr int kCheckTimerMs = 3000;
    static constexpr int kListSlot = 2; // the list number of the column settings
    static constexpr int kClickGuardMs = 200;
    static constexpr int kFirstMenuCommand = 50000;
    static constexpr int kLastMenuCommand = 50500;

    // The export engine fills these; while empty the exports do nothing.
    using ExportSelectedHook = std::function<void(ICaptureExportHost& host)>;
    using ExportTimeNodeHook = std::function<void(ICaptureExportHost& host, QList<InvoiceRecord> records)>;
    static void SetExportHooks(ExportSelectedHook selected, ExportTimeNodeHook timeNode);

    // Registers the view for the capture section.
    static void Register();

    void OnInitialUpdate();
    QWidget* Control(int id) const;
    CListCtrlCl* List() const { return m_listInvoice; }

    // ---- ICaptureSection ----
    void SetInputMode(int mode) override { m_nInputMode = mode; }
    bool IsScanning() const override { return m_state->scanning.load() != 0; }
    bool IsScannerSessionOpen() const override { return m_state->twainOpen.load(); }
    void SetScannerSessionOpen(bool open) override { m_state->twainOpen = open; }
    void SelectMonthTreeTop() override;
    void SetUploadStateFilter(const QString& text) override { m_filter.upload = text; }
    void AddInvoiceInfo() override;
    void BuildListColumns() override;
    void UpdatePageLabel() override;
    void ShowUploadControls(int pushSwitch) override;
    void OnBnClickedQuery() override;
    void ExportSelected() override;

    // ---- ICaptureExportHost ----
    QWidget* HostWindow() override { return this; }
    bool IsWorkerBusy() const override { return m_state->workerBusy.load() != 0; }
    QList<InvoiceRecord> CheckedRecords() const override { return m_vecCheckedRecords; }
    void SetCheckedRecords(const QList<InvoiceRecord>& records) override;
    void SetPageLabelText(const QString& text) override;
    void ShowPageTotals() override;
    void OnBnClickedReset() override;
    QStringList AttachmentPaths(const QString& annexIds) override;

    // ---- the list ----
    void GetVisibleColumns();
    void AutoSizeColumns();
    void FillInvoiceListRow(int row, bool insert, InvoiceRecord record);
    // The texts, colour and tip of a row already listed, for its record as it is now.
    CaptureRowView ShowRowCells(int row, const InvoiceRecord& record);
    // Appends the row of a new stored record (while the page has room) and counts it.
    void RefreshListRow(InvoiceRecord record);
    void RefreshPageAfterCheck(bool remove, InvoiceRecord record);
    void FillStateCombos();
    void OnSaveColumnOrder();
    // The header's column menu: built from the column settings, then shown at pos.
    QMenu* BuildHeaderMenu();
    void OnHeaderMenuCommand(int id);
    // The heading of a column as the settings name it.
    QString ColumnCaption(int column) const;

    void LockedAddRecord(const InvoiceRecord& record) { m_state->pageRecords.Add(record); }
    void LockedSetRecord(int i, const InvoiceRecord& record) { m_state->pageRecords.Set(i, record); }
    bool LockedGetRecord(int i, InvoiceRecord& out) const { return m_state->pageRecords.Get(i, out); }
    void LockedClearRecords() { m_state->pageRecords.Clear(); }
    int LockedGetRecordCount() const { return m_state->pageRecords.Count(); }
    void LockedAssignRecords(const QList<InvoiceRecord>& records) { m_state->pageRecords.Assign(records); }

    // ---- filters, query and paging ----
    // What a page load answers besides 0 and -1 (the store could not be opened or read) when it
    // changed nothing: the view went or its window closes during the wait, or a newer load took the
    // list over meanwhile.
    static constexpr int kPageLoadGone = -2;
    static constexpr int kPageLoadSuperseded = -3;
    // Loads a page off the user-interface thread while the window keeps running; the out values
    // are written only when the load lands with the page read. A page the store could not read
    // shows the store's box (ReportFailedRead).
    int GetPutInInvoices(int mode, const CaptureFilter& filter, QList<InvoiceRecord>& records, int& totalRows,
                         int& pageCount, int page);
    static bool PageLoadLanded(int rc) { return rc != kPageLoadGone && rc != kPageLoadSuperseded; }
    void OnCbnSelchangeInvoiceType();
    void OnCbnSelchangeExamineState();
    void OnCbnSelchangeUploadState();
    void OnEnChangeAmountMin();
    void OnEnChangeAmountMax();
    void OnBnClickedFirstPage();
    void OnBnClickedPrevPage();
    void OnBnClickedNextPage();
    void OnBnClickedLastPage();
    void OnJumpToPage();
    void ResetFilters();

    // ---- checks and the cell editor ----
    void OnNMClickList(const QPoint& pos);
    void OnHdnItemClickCheckAll(int column);
    void OnBnClickedSelectAllPages();
    void RefreshCheckStates();
    void OnEnKillfocusCellEdit();
    // Milliseconds of a steady clock; tests replace it.
    void SetTickSource(std::function<qint64()> source) { m_tickSource = std::move(source); }

    // ---- month tree ----
    // -1 when the view went or is closing while the store was read.
    int LoadMonthNodes();
    void FillMonthTree();
    // Makes sure today's month and day nodes exist and selects today's day.
    void BuildMonthTree();
    void OnTvnSelchangedMonthTree();
    // The right click at pos: the node's menu, or none (the root has none).
    QMenu* OnNMRClickMonthTree(const QPoint& pos);
    void OnMenuExportNode();
    void ExportTimeNode(QList<InvoiceRecord> records);
    QList<TimeNodeInfo> m_vecMonths;
    QTreeWidgetItem* m_hSelectedNode = nullptr;

    // ---- Excel list import ----
    // The rows of an invoice list workbook, each with its rule failure; -1 when it cannot be read.
    static int ReadExcelImport(const QString& path, QList<InvoiceElementInfo>& rows);
    // Writes the rows under the .xlsx name of path; a failed save is logged and leaves no file.
    int WriteFailedRowsWorkbook(ExcelRowList rows, QString path);
    // Asks whether the failed rows go to a workbook and writes it where the user says (UI thread).
    void OfferFailedRowsWorkbook(int successes, const ExcelRowList& rows);
    // Reports failed rows still listed, then reloads the list (not on the program's first report).
    void StartImportReport();
    // The report's run on the calling thread.
    int ThreadImportReport() { return ImportReportJob(CaptureViewLink(this)); }
    // Page 1 of the chosen tree date again, its pages waiting for recognition queued again, on the
    // calling thread.
    int ThreadReloadAfterImport() { return ReloadJob(CaptureViewLink(this)); }
    // Reloads page 1 for the tree date key as it is now (UI thread). A reload under way loads
    // again for the newest request before it shows anything: the list follows the last choice.
    void RequestReload();
    static void SetFirstImportReport(bool first);

    // ---- recognition ----
    // The export engine fills the merger; while empty, every page of a page set is stored as its
    // own row.
    using PageMerger = ::PageMerger;
    static void SetPageMerger(PageMerger merger);
    using StoreStepHook = ::StoreStepHook;
    static void SetStoreStepHook(StoreStepHook hook);
    // False while an earlier recognition worker is still ending.
    bool StartCheckWorker();
    // The close: the workers take nothing new, and a recognition answer the store would not take
    // yet is tried once more, within the close's bound. Once only.
    void StopWorkers();
    // The worker's run on the calling thread.
    int ThreadCheckFuncPro();

    // ---- data push and re-check of the checked invoices ----
    void OnBnClickedUpload();
    static int ThreadPushData(CaptureViewLink link, QList<InvoiceRecord> checked);
    void OnBnClickedRecheck();
    static int ThreadRecheck(CaptureViewLink link, QList<InvoiceRecord> checked,
                             std::function<QDateTime()> localClock);
    // The local clock of the cross-year rule; tests replace it.
    void SetLocalClock(std::function<QDateTime()> clock) { m_localClock = std::move(clock); }
    CDlgProgress* ProgressDialog() const { return m_dlgProgress; }
    CDlgWaitingImg* RecheckWaitDialog() const { return m_dlgWaitRecheck; }

    // ---- timer and actions that later work fills ----
    void OnStartCheckTimer(int periodMs);
    void OnTimer();
    void WriteKeptPushAnswers();
    // Push answers the store took late, by row ID: only their rows change; the page, its scroll
    // position and its ticks stay as the clerk left them.
    void ShowLandedUploadStates(const std::map<int, QString>& states);
    // An import or a scan runs.
    bool IsCaptureRunning() const;
    // The store failure box for an answer a worker left unwritten. While an import or a scan runs,
    // its own writes meet the same store and it tells the user itself: the box waits for the first
    // tick after it ended, and shows then only if that run showed none and an answer is still kept,
    // or one was dropped (refused for good: nothing else will tell of it).
    void ReportUnwrittenAnswer(bool dropped = false);
    void OnBnClickedDelete();
    void OnBnClickedAutoBind();
    // Asks the cloud service whether the session still holds, off the UI thread; false when the
    // view went meanwhile or the session ended (its notice shown).
    bool SessionStillValid();
    void OnBnClickedPrint();
    // Deletes the image-library files of one invoice's group; true when none failed.
    bool DeleteImageFiles(const QString& folder, const QString& stem);
    // Opens the invoice of a row for review; false when the double click was refused.
    bool OnNMDblclkList(int row);
    bool IsCheckThreadRunning() const { return m_state->checkRunning.load() == 1; }
    bool IsTimerActive() const { return m_timerUnChecked.isActive(); }

    const std::shared_ptr<CaptureWorkerState>& WorkerState() const { return m_state; }
    CQuorvaneDoc* Document() const { return m_doc; }

    // Filter values and page state (shared with the workers through copies).
    CaptureFilter m_filter;
    int m_nTotalRows = 0;
    int m_nPageCount = 0;
    int m_nCurPage = 1;
    QString m_strPageSize = QStringLiteral("50");
    int m_nInputMode = 0;

    // Columns of the list and the header menu's groups.
    QList<TitleFieldInfo> m_vecVisibleFields;
    int m_nMaxFieldOrder = 0;
    QList<QList<TitleFieldInfo>> m_vecMenuGroups;

    // Checked invoices across pages: by row ID, and in ID order.
    std::map<int, InvoiceRecord> m_mapCheckedRecords;
    QList<InvoiceRecord> m_vecCheckedRecords;
    std::map<int, qint64> m_mapClickTicks;
    int m_nEditRow = -1;
    int m_nEditCol = -1;
    // The record the open editor writes to, by ID, and its custom fields when the editor opened:
    // a reload while the editor is open may move the record to another row or off the page.
    int m_nEditId = -1;
    QMap<QString, QString> m_editMomeInfo;

    QString m_strLogPath;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateControls();
    QLabel* AddLabel(int id, const QString& text);
    template <typename T> T* AddControl(int id, const char* name)
    {
        auto* control = new T(this);
        control->setObjectName(QString::fromLatin1(name));
        m_controls[id] = control;
        return control;
    }
    CGdipButton* AddButton(int id, const QString& text, int png);
    void ConnectControls();
    void LayoutControls();
    void LoadButtonImages();
    void InstallKeyFilter();
    bool HandleKey(QKeyEvent* key);
    // Moves the images of an older store; when one did not move, the user is told and the next
    // start tries again.
    void RunDataVersionMigration();
    void InitImageList();
    void Log(const QString& text) const;
    void ShowDueStoreBox();

    // Filters, query and paging
    bool RefuseWhileRecognising(bool resetStateCombo);
    void ReadFilterTexts();
    void ApplyAmountFilterText(QLineEdit* edit);
    void LoadPage(int page, bool refreshChecks);
    // The pager's label from the running total, with the page count it gives.
    void ShowRunningTotals();
    int LoadCurrentPage();
    // A page of the filters: its records, totals and number land only when it was read, else the
    // list stays as it was. GetPutInInvoices' answer.
    int LoadListPage(int page, int mode = kQueryAllFilters);
    // The store's box for a read of the list that failed, once in the program's run: the box that
    // tells of a push answer left unwritten, which a failed read would only repeat.
    void ReportFailedRead();
    QString FullTypeList() const;

    // Checks
    void RebuildCheckedVector();
    void UpdateSelectAllBox();
    bool AllPageRowsChecked() const;
    void ApplySelectAll(const QList<InvoiceRecord>& all, int totalRows, int pageCount);
    void SetPageChecks(bool checked);
    // After an action that failed reloaded the page: ticked stay ticked, as the page now holds them.
    void KeepTicks(const QList<InvoiceRecord>& ticked);
    void OpenCellEditor(int row, int column);

    // Actions on checked invoices
    bool ReloadAfterBinding(bool keepTicks);
    void ReloadAfterDelete(const QString& lastFolder);
    // A stored review's push, sent once its dialog has closed: the row as stored, and its detail.
    struct ReviewPush {
        InvoiceRecord row;
        QString json;
    };
    // The review's local checks, then its store off the window's thread while the dialog waits
    // (a busy store is waited for); false when the store did not take it (told over dialog). push
    // is set when the stored review is to be pushed.
    bool FinishReview(QWidget* dialog, InvoiceRecord& result, const InvoiceRecord& saved,
                      std::optional<ReviewPush>& push);
    void ReloadAfterReview(const InvoiceRecord& shown);
    // At once, or after a close kept during the review's waits was carried out (waits are refused
    // until then).
    void ReloadAfterReviewWhenFree(const InvoiceRecord& shown);
    // The sixteen filter values the review dialog pages with, in the store query's order.
    QStringList ReviewFilterTexts() const;
    // 0, or the code the store refused the review with: then it holds none of it. Without a push
    // the row keeps its stored upload state. With one, pushed is the row as stored, not pushed and,
    // when its newest answer says the receiving system has it, still one it has (ID 0 when the row
    // is gone).
    static int StoreReviewedRecord(DatabaseManage_sqlite& store, const QString& json, InvoiceRecord row,
                                   const InvoiceRecord& saved, bool pushing, InvoiceRecord& pushed);
    // Pushes the stored review and records its push state, unless the wait ended early.
    void PushReviewedRecord(const InvoiceRecord& row, const QString& json);

    // Month tree
    QTreeWidgetItem* AddTreeNode(QTreeWidgetItem* parent, const QString& text, bool first);
    void SetTreeKeyFrom(const QTreeWidgetItem* node);
    void SnapTreeBack();

    // Capture roads (worker side). The workers are static: they hold the view only through their
    // link, so one the closing view left behind never touches it.
    void ArmCheckTimer();
    // The end of an import or a scan arms the tick: the pages it queued go up, and a store box that
    // came due while it ran shows at that tick, not at the next run's.
    static void ArmTickAfterCaptureRun(const CaptureViewLink& link);
    static bool ReloadForCapture(const CaptureViewLink& link, DatabaseManage_sqlite& store);
    // The page queried again on the worker's connection (page 1 with the capture filters, or the
    // current page with the current filters); once read it takes the list's place and the ticks go.
    // A page that could not be read leaves both and shows the store's box: false.
    static bool ReloadPageOnWorker(const CaptureViewLink& link, DatabaseManage_sqlite& store,
                                   bool forCapture);
    void OnShowProgress();
    CDlgProgress& ShowWorkerProgress(int upper, const QString& text, bool canCancel);
    static bool RecheckRecord(DatabaseManage_sqlite& store, const InvoiceRecord& checked,
                              InvoiceRecord& answer);
    static bool AddCapturedPage(const CaptureViewLink& link, DatabaseManage_sqlite& store,
                                InvoiceRecord record, const QString& queuedPath, int kind);
    static void EndScan(const CaptureViewLink& link);
    void ShowScannerOptions();
    static void ThreadScan(CaptureViewLink link, CaptureThreadContext context);
    void StartImport();
    static void ThreadImport(CaptureViewLink link, QStringList paths);
    static bool ImportExcel(CQuorvaneDoc* doc, const QString& path);
    static QString ImportPdf(CQuorvaneDoc* doc, const QString& folder, const QString& path, bool& fullPdf);
    static int ImportReportJob(CaptureViewLink link);
    static int ReloadJob(CaptureViewLink link);
    // Takes the list over for a worker's reload (UI thread): the load lands only while it is the newest.
    int TakePageLoadTicket() { return ++m_nPageLoadTicket; }

    CQuorvaneDoc* m_doc;
    std::shared_ptr<CaptureWorkerState> m_state;
    // The program's close tells the workers to take nothing new and waits for them.
    SectionWorkers m_closeNotice;
    std::shared_ptr<ListConnection> m_listStore;
    // Counts the loads of the list (UI thread): only the newest lands.
    int m_nPageLoadTicket = 0;
    std::map<int, QWidget*> m_controls;
    CListCtrlCl* m_listInvoice = nullptr;
    QTreeWidget* m_treeMonth = nullptr;
    CCheckCombox* m_comboInvoiceType = nullptr;
    QComboBox* m_comboExamineState = nullptr;
    QComboBox* m_comboUploadState = nullptr;
    CDateTimeCtrlEX* m_dateFrom = nullptr;
    CDateTimeCtrlEX* m_dateTo = nullptr;
    QCheckBox* m_checkSelectAll = nullptr;
    QLineEdit* m_editPage = nullptr;
    QLabel* m_labelPage = nullptr;
    Restrict_Edit* m_editCell = nullptr;
    CDlgWaitingImg* m_dlgWaitImport = nullptr;
    CDlgWaitingImg* m_dlgWaitScan = nullptr;
    CDlgWaitingImg* m_dlgWaitRecheck = nullptr;
    CDlgProgress* m_dlgProgress = nullptr;
    std::function<QDateTime()> m_localClock = [] { return QDateTime::currentDateTime(); };
    QTimer m_timerUnChecked; // a child, so that the program's close finds and stops it
    std::function<qint64()> m_tickSource;
    bool m_bInitialUpdateDone = false;
    int m_nWorkerCloseWaitMs = kWorkerCloseWaitMs;
    int m_nRecognitionCloseWaitMs = kRecognitionCloseWaitMs;
    int m_nReloadRequest = 0;          // counts reload requests (UI thread)
    bool m_bReloadRunning = false;     // a reload worker has not yet shown the newest request
    bool m_bReloadClearsTicks = false; // a new date was chosen: the reload that lands unticks the rows
    // An idle tick reports the import (the first one after the start, or one that follows a tick
    // with work before the timer would stop).
    bool m_bImportReportDue = true;
    bool m_bStoreBoxDue = false;      // a worker's store failure box waits for a capture run's end
    bool m_bDroppedAnswerDue = false; // and an answer it tells of was dropped, not kept
};
