#pragma once

#include "cloud/requests/CInvoiceManageRequests.h"
#include "core/config/TitleFieldInfo.h"
#include "core/records/InvoiceRecord.h"
#include "core/records/TimeNodeInfo.h"
#include "manage/CloudReply.h"
#include "manage/viewer/ItemChoice.h"
#include "shell/controls/OffUiCall.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class CCDlgBillManageExportDoc;
class CCDlgBillManageModify;
class CCheckCombox;
class CDateTimeCtrlEX;
class CGdipButton;
class CListCtrlCl;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QTreeWidget;
class QTimer;
class QTreeWidgetItem;

// Section 2: the organisation's cloud invoices, a page at a time, narrowed by a month tree and a
// filter panel. The user ticks invoices across pages and opens one in the details viewer.
class CViewBillManage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kIdQuery = 1226, kIdReset = 1245, kIdTree = 1237, kIdList = 1229,
                         kIdSelectAll = 1250, kIdRecheck = 1337, kIdExport = 1263, kIdPrint = 1252,
                         kIdDelete = 1596, kIdExportResult = 1329, kIdFirst = 1240, kIdPrev = 1242,
                         kIdPageEdit = 1244, kIdNext = 1243, kIdLast = 1241, kIdPageInfo = 1239,
                         kIdInvoiceCode = 1232, kIdInvoiceNumber = 1233, kIdInputWay = 1238,
                         kIdInputer = 1228, kIdInvoiceType = 1227, kIdPurpose = 1231, kIdSalesName = 1235,
                         kIdPurchaserName = 1627, kIdCommodityName = 1225, kIdRecheckState = 1351,
                         kIdAmountFrom = 1234, kIdAmountTo = 1307, kIdDateFrom = 1236, kIdDateTo = 1299;

    explicit CViewBillManage(QWidget* parent = nullptr);
    ~CViewBillManage() override;

    // The first show: columns, filters, the first page and the month tree.
    void OnInitialUpdate();
    // Reloads the page shown with the given time filter, and the month tree. False when it did not
    // end (the view went, a close is pending or another wait of the view was in flight).
    bool Refresh(const QString& year, const QString& month, const QString& day);

    // Section 2 of the main frame.
    static void Register();

    // The details viewer runs through this; tests replace it.
    using ViewerRunner = std::function<void(CCDlgBillManageModify& viewer)>;
    static void SetViewerRunner(ViewerRunner runner);

    // State the handlers share (read by tests).
    QList<InvoiceRecord> m_vecChecked;
    QList<InvoiceRecord> m_vecPageRecords;
    QList<InvoiceRecord> m_vecNodeRecords;
    QList<TimeNodeInfo> m_vecTimeNodes;
    QList<TitleFieldInfo> m_vecColumns;
    int m_nTotal = 0;
    int m_nTotalPage = 0;
    int m_nPage = 1;
    QString m_strPageSize = QStringLiteral("35");
    QString m_strYear, m_strMonth, m_strDay;
    QString m_strInvoiceType, m_strInputer, m_strPurpose, m_strInputWay, m_strAmountFrom, m_strAmountTo;
    QString m_strInvoiceCode, m_strInvoiceNumber, m_strSalesName, m_strPurchaserName, m_strCommodityName;
    QString m_strBillingDate, m_strRecheckState;
    int m_nMaxColumnOrder = 0;
    QList<QList<TitleFieldInfo>> m_vecColumnGroups;

    CListCtrlCl* List() const { return m_list; }
    QTreeWidget* Tree() const { return m_tree; }
    // The status text last set in the main frame.
    const QString& StatusText() const { return m_strStatusText; }
    // The header's column menu of the standard columns offered in this list, and its commands.
    QMenu* BuildHeaderMenu();
    void OnHeaderMenuCommand(int id);
    // Stores the positions of the data columns after a header drag.
    void OnSaveColumnOrder();

    // True while a re-check is being polled; print refuses meanwhile.
    bool IsRechecking() const;

public slots:
    void OnBnClickedQuery();
    void OnBnClickedFirstPage();
    void OnBnClickedPrevPage();
    void OnBnClickedNextPage();
    void OnBnClickedLastPage();
    void OnBnClickedReset();
    void OnBnClickedSelectAllPages();
    void OnCbnSelchangeInputWay();
    void OnCbnSelchangePurpose();
    void OnCbnSelchangeRecheckState();
    void OnCbnSelchangeInvoiceType();
    void OnListCheckChanged(int row, bool checked);
    void OnHeaderCheckAll();
    void OnNMDblclkList(int row);
    void OnTvnSelchangedTree();
    void OnBnClickedRecheck();
    void OnRecheckPoll();
    void OnBnClickedDelete();
    void OnMenuDeleteNode();
    void OnBnClickedPrint();
    void OnBnClickedExport();
    void OnMenuExportNode();

protected:
    // The SMS permission dialog and the print-content choice; tests answer them.
    virtual bool RunDeleteGrantDialog(const QString& prompt, const QString& mobile);
    virtual bool ChoosePrintContent(ItemChoice& choice);
    // The export options dialog and the export-content choice; tests answer them.
    virtual int RunExportDialog(CCDlgBillManageExportDoc& dialog);
    virtual bool ChooseExportContent(const QString& title, ItemChoice& choice);

    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateControls();
    void CreateFilters();
    void CreateBottomBar();
    void LayoutControls();
    void InitListColumns();
    void InitFilterCombos();
    void ReadFilters();
    InvoiceArchiveQuery BuildQuery(const QString& page, const QString& recheckState) const;
    // One page request's answer: the records and counts, as the request left them (unchanged when
    // it failed).
    struct PageAnswer {
        int code = -1;
        QList<InvoiceRecord> records;
        int total = 0, totalPage = 0, page = 1;
    };
    // The page request for page with the current filters, everything it needs copied in.
    std::function<PageAnswer()> PageRequest(const QString& page, const QString& recheckState) const;
    int TakeAnswer(const PageAnswer& answer);
    // Asks for page; the answer's counts and records on success, the page records emptied
    // otherwise. The server's code, or nothing when the wait did not end (see Await).
    std::optional<int> QueryPage(const QString& page, const QString& recheckState);
    // Runs work off the UI thread while the window keeps painting. Nothing when the view went, a
    // close is pending or another wait of the view is in flight (a timer or posted event started
    // this one): the caller then returns at once.
    template <typename Work> auto Await(Work work);
    void ApplyRecheckPoll(const PageAnswer& answer);
    void QueryAndShow(const QString& page);
    void ShowPage();
    void FillList();
    void InsertRecordRow(const InvoiceRecord& record, int row);
    void UpdatePageInfo();
    void AutoSizeColumns();
    void BuildTimeNodeTree();
    // False when the wait did not end.
    bool ReloadTimeNodes();
    void SyncSelectionFromList();
    void UpdateSelectAllBox();
    bool IsChecked(int id) const;
    void RemoveChecked(int id);
    void GoToPage(int page);
    void SetStatus(const QString& text, const QColor& colour);
    // A valid deletion grant after the user's OK (or the SMS dialog when there is none).
    bool ObtainDeleteGrant(const QString& warning);
    // Sends the deletion send makes of the grant's code and session once a grant is obtained;
    // on success reloads the list with the given time filter and says so.
    using DeletionRequest = std::function<CloudReply(const QString& code, const QString& session)>;
    void DeleteGranted(const QString& warning, const DeletionRequest& send, const QString& year,
                       const QString& month, const QString& day);
    // Every invoice of the current filters, gathered while the waiting dialog runs (Esc stops
    // it after the page it is on); nothing when the wait did not end.
    std::optional<QList<InvoiceRecord>> GatherAllPages();
    void OnTreeContextMenu(const QPoint& pos);
    void ConnectColumnChooser();
    bool RunContentDialog(const QString& title, const QString& okText, ItemChoice& choice);
    // The Excel branch; the result line: the number of records written, or the failure.
    QString ExportWorkbook(const CCDlgBillManageExportDoc& dialog);
    // False when the content choice was cancelled; else resultLine tells how the run ended.
    bool ExportFiles(const CCDlgBillManageExportDoc& dialog, QString& resultLine);
    // Every record of the chosen tree node into m_vecNodeRecords; false when stopped or refused.
    bool GatherNodeRecords();

    QLineEdit *m_editInvoiceCode, *m_editInvoiceNumber, *m_editInputer, *m_editSalesName,
        *m_editPurchaserName, *m_editCommodityName, *m_editAmountFrom, *m_editAmountTo, *m_editPage;
    QComboBox *m_comboInputWay, *m_comboPurpose, *m_comboRecheckState;
    CCheckCombox* m_comboInvoiceType;
    CDateTimeCtrlEX *m_dateFrom, *m_dateTo;
    QList<QLabel*> m_labels;
    QLabel *m_lblDash1, *m_lblDash2, *m_lblPageInfo, *m_lblExportResult;
    CGdipButton *m_btnQuery, *m_btnReset, *m_btnRecheck, *m_btnExport, *m_btnPrint, *m_btnDelete;
    CGdipButton *m_btnFirst, *m_btnPrev, *m_btnNext, *m_btnLast;
    QCheckBox* m_chkSelectAll;
    QTreeWidget* m_tree;
    CListCtrlCl* m_list;
    QTimer* m_timerRecheck = nullptr;
    bool m_bPollInFlight = false; // a re-check poll's query runs off the UI thread
    bool m_bWaiting = false;      // one of the view's waits is in flight
    quint64 m_nQuerySerial = 0;   // counts page queries: a poll's answer is dropped after a newer one
    QString m_strStatusText;
    bool m_bInitDone = false;
    bool m_bTreeBuilding = false;
};

template <typename Work> auto CViewBillManage::Await(Work work)
{
    using Result = decltype(WaitOffUi(this, std::move(work)));
    if (m_bWaiting)
        return Result{};
    m_bWaiting = true;
    const QPointer<CViewBillManage> self(this);
    Result result = WaitOffUi(this, std::move(work));
    if (self)
        m_bWaiting = false;
    return result;
}
