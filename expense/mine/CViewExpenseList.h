#pragma once

#include "core/config/TitleFieldInfo.h"
#include "expense/mine/IExpenseFormList.h"
#include "expense/mine/ReimbInputJob.h"
#include "expense/mine/ShownCloudPicture.h"
#include "shell/IManualEntryOwner.h"
#include "shell/controls/OffUiCall.h"

#include <QPointer>
#include <QWidget>
#include <atomic>
#include <functional>
#include <optional>
#include <utility>

class CDlgProgress;
class CGdipButton;
class CListCtrlCl;
class CQuorvaneDoc;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QTimer;
struct ExpenseSectionPanes;

// The invoices of the employee's selected form: fee type, reason and reimbursed amount edited in
// place while the form is not submitted, removal, re-checking, the input buttons, and a refresh
// that follows the service's checks.
class CViewExpenseList : public QWidget, public IExpenseFormList, public IManualEntryOwner {
    Q_OBJECT
public:
    enum {
        IDC_SCANNER = 1219,
        IDC_BARCODE = 1220,
        IDC_MANUAL = 1222,
        IDC_IMAGES = 1221,
        IDC_DELETE = 1224,
        IDC_REVERIFY = 1316,
        IDC_LIST = 1223,
        IDC_CELL_EDIT = 1257,
        IDC_FEE_TYPE = 1306,
        IDC_BARCODE_EDIT = 1336,
        IDC_SELECT_ALL = 1467,
    };
    static constexpr int kRefreshMs = 2000;
    static constexpr int kSettleMs = 3000;
    static constexpr int kBindAgainMs = 100;
    static constexpr int kMaxBindPasses = 5;

    CViewExpenseList(ExpenseSectionPanes* panes, QWidget* parent = nullptr);
    ~CViewExpenseList() override;

    // IExpenseFormList
    QWidget* Widget() override { return this; }
    void ShowBill(const ReimbBillRecord& form, const QList<InvoiceRecord>& rows) override;
    void SetBillHeader(const ReimbBillRecord& form) override;

    // IManualEntryOwner (form mode)
    QWidget* OwnerView() override { return this; }
    void RaiseInputJobCount() override { ++m_busy; }
    void StartInputJob(CaptureThreadContext context) override;
    void ClearRecordList() override {}
    void ClearFiltersAndReload() override {}
    void SetRefreshTimer(int milliseconds) override;
    int FormId() const override { return m_form.bid; }

    // Runs an input job on a worker thread; the busy count covers it.
    void StartJob(const ReimbInputJob& job);
    void SetButtonsDisabled(bool disable);
    void InitList();
    void AutoSizeColumns();
    void UpdateHeaderCheck();
    int FillRow(const InvoiceRecord& record, bool insert, int row);

    // Column menu: the definitions offered in this list grouped by category; toggling one.
    void ToggleColumn(const QString& caption);
    void SaveColumnOrder();

    // Cell editors: open one for a cell; commit what the editor holds.
    void OpenCellEditor(int row, int column);
    void CommitCellEdit();
    void CommitFeeType();

    // The timers' work, callable from tests: each starts a reload off the UI thread (none while
    // one is in flight) and applies it when it arrives.
    void RefreshTick();
    void SettleTick();
    bool TickInFlight() const { return m_inTick; }
    // A delete, re-check or cell commit is waiting for the service.
    bool RequestInFlight() const { return m_inRequest; }

    const ReimbBillRecord& Form() const { return m_form; }
    const QList<InvoiceRecord>& AllRows() const { return m_rows; }
    CListCtrlCl* List() const { return m_list; }
    QLineEdit* CellEdit() const { return m_editCell; }
    QComboBox* FeeTypeCombo() const { return m_comboFee; }
    QTimer* RefreshTimer() const { return m_timer1; }
    QTimer* SettleTimer() const { return m_timer2; }
    int BusyCount() const { return m_busy; }
    const QList<TitleFieldInfo>& Columns() const { return m_columns; }

public slots:
    void OnBnClickedDelete();
    void OnBnClickedReverify();
    void OnBnClickedSelectAll();
    void OnBnClickedScanner();
    void OnBnClickedBarcode();
    void OnBnClickedManual();
    void OnBnClickedImages();
    void CommitBarcode();
    // Uploads chosen files (the file dialog's result) in two batches.
    void ImportFiles(const QStringList& files);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildControls();
    void FetchFeeTypes();
    void LayoutControls();
    void FillAllRows();
    // The form's rows as the service has them (the old ones when it refuses); false when the
    // view went or another form was shown during the wait.
    bool Reload(QList<InvoiceRecord>& shown);
    // The record ID a row shows, and that record of the form (null when the form no longer has it).
    qint64 RowId(int row) const;
    const InvoiceRecord* RecordOfRow(int row) const;
    // Puts reloaded rows in place: a row is written again when it shows another record, when its
    // record's examine state changed, for alsoRefillId, or always with refillAll. Ticks follow
    // their records.
    void LandRows(const QList<InvoiceRecord>& shown, bool refillAll, qint64 alsoRefillId = 0);
    template <typename Work> auto AwaitService(Work work);
    bool DeferCommit();
    void AfterListChange(bool selectFirst);
    void SelectRow(int row);
    void OnRowSelected(int row);
    void ShowDownloadedImage(const QString& path, int angle);
    void ClearImagePage();
    void ShowColumnMenu(const QPoint& globalPos);
    void SetStatus(const QString& text, const QColor& colour);
    QStringList CheckedIds() const;
    void RunDetailDialog(int row);
    void ReloadAndShow(qint64 keepId);
    void RefreshTables();
    bool CommitAmount(InvoiceRecord& row, const QString& text, bool& capped);
    struct OpenEdit;
    InvoiceRecord EditedRecord(const OpenEdit& edit) const;
    bool UpdateRowOnServer(const InvoiceRecord& row, const QString& amount, const QString& cause,
                           const QString& feeType);
    void ScanFinished();
    static QStringList ConvertForUpload(const QStringList& files, QStringList& names,
                                        const std::function<void(int done)>& progress);
    struct TickReload;
    void StartTickReload(bool settle);
    void RefreshTickDone(const TickReload& reload);
    void SettleTickDone(const TickReload& reload);

    ExpenseSectionPanes* m_panes;
    ReimbBillRecord m_form;
    QList<InvoiceRecord> m_rows;
    QList<TitleFieldInfo> m_columns;
    int m_maxShown = 0;
    InvoiceRecord m_current;
    ShownCloudPicture m_picture; // the selected row's picture, kept while the image page shows it
    // The cell under edit, named by its record: a reload while the editor is open may move rows.
    struct OpenEdit {
        InvoiceRecord record; // as it was when the editor opened
        QString heading;
        int bid = 0;
        int formType = 0;
    };
    std::optional<OpenEdit> m_cellEdit;
    std::atomic<int> m_busy{0};
    std::atomic<bool> m_scanRunning{false};
    bool m_scannerSession = false;
    bool m_inTick = false;             // a timer's reload is in flight
    bool m_inRequest = false;          // a button's or an edit's request is in flight
    bool m_commitAfterRequest = false; // an editor lost its focus while a request was in flight
    quint64 m_formGeneration = 0;      // counts ShowBill calls: a reload for an earlier one is dropped
    quint64 m_changes = 0;             // counts requests sent: a timer's reload started before one is dropped
    int m_bindPasses = 0;

    CListCtrlCl* m_list;
    CGdipButton* m_btnScanner;
    CGdipButton* m_btnBarcode;
    CGdipButton* m_btnManual;
    CGdipButton* m_btnImages;
    CGdipButton* m_btnDelete;
    CGdipButton* m_btnReverify;
    QCheckBox* m_checkAll;
    QLineEdit* m_editCell;
    QComboBox* m_comboFee;
    QLineEdit* m_editBarcode;
    QTimer* m_timer1;
    QTimer* m_timer2;
    QTimer* m_timer3;
    CDlgProgress* m_progress = nullptr;
};

// The view's requests wait off the UI thread, one at a time; an editor that closed meanwhile is
// committed once the wait is over. Nothing when the view went during the wait.
template <typename Work> auto CViewExpenseList::AwaitService(Work work)
{
    m_inRequest = true;
    ++m_changes;
    auto result = WaitOffUi(this, std::move(work));
    if (!result)
        return result;
    m_inRequest = false;
    if (std::exchange(m_commitAfterRequest, false)) {
        QMetaObject::invokeMethod(this, &CViewExpenseList::CommitCellEdit, Qt::QueuedConnection);
        QMetaObject::invokeMethod(this, &CViewExpenseList::CommitFeeType, Qt::QueuedConnection);
    }
    return result;
}
