/*
 * Shows the invoice records of one reimbursement form in a check-box list, fetching from the
 * service off the UI thread and landing results on it. ShowBill bumps a generation count, and each
 * request made through AwaitService bumps a change count. A reload that comes back after either
 * count moved is dropped, so old rows never overwrite newer ones. Timer 1 polls while any row is
 * still under review, then hands over to timer 2. Timer 2 refills every row and may bind
 * ride-hailing receipts for a few fast passes. Delete and re-check run one request at a time and
 * are refused while input jobs are counted busy.
 */
#include "expense/mine/CViewExpenseList.h"

#include "cloud/ReimbBillWriter.h"
#include "cloud/requests/CInputRequests.h"
#include "cloud/requests/CReimbBillRequests.h"
#include "cloud/requests/CReimburseRequests.h"
#include "cloud/requests/DownloadRequests.h"
#include "core/CodeTables.h"
#include "core/config/ColumnOrder.h"
#include "core/config/SystemSettingInfo.h"
#include "core/widgets/MessageBox.h"
#include "expense/mine/CViewExpenseShowTable.h"
#include "expense/mine/ReimbListHooks.h"
#include "expense/mine/ReimbListRows.h"
#include "expense/mine/ReimbListRules.h"
#include "expense/workarea/ExpenseSectionPanes.h"
#include "render/image/CPageBillInputShowImage.h"
#include "shell/CMainFrame.h"
#include "shell/account/ButtonPictures.h"
#include "shell/controls/CGdipButton.h"
#include "shell/controls/CListCtrlCl.h"
#include "shell/controls/OffUiCall.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>

namespace {

// A null a means the reloaded record is new to the form, so it counts as different and its row is
// written again.
bool SameRow(const InvoiceRecord* a, const InvoiceRecord& b)
{
    return a && a->id == b.id && a->examineState == b.examineState;
}

// Linear search. The pointer points into the list, so it must not be kept past an assignment to
// that list, such as the one at the end of LandRows.
const InvoiceRecord* FindById(const QList<InvoiceRecord>& records, qint64 id)
{
    for (const InvoiceRecord& record : records)
        if (record.id == id)
            return &record;
    return nullptr;
}

} // namespace

// A function-local static, so the process has one set of hooks, built on first call.
// RunDetailDialog reads its modify and details members and does nothing for a null one.
ReimbListHooks& GetReimbListHooks()
{
    static ReimbListHooks hooks;
    return hooks;
}

// BuildControls must run first, since InitList and the rest use the widgets it creates. The
// buttons start disabled and stay so until ShowBill shows a form that is not yet submitted.
CViewExpenseList::CViewExpenseList(ExpenseSectionPanes* panes, QWidget* parent)
    : QWidget(parent), m_panes(panes)
{
    setObjectName(QStringLiteral("CViewExpenseList"));
    // Without auto-fill the white Window colour set below would not be painted behind the child
    // controls.
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    BuildControls();
    InitList();
    SetButtonsDisabled(true);
    FetchFeeTypes();
    UpdateHeaderCheck();
}

// The names arrive after the view is built; a fee type typed into an open editor meanwhile stays.
void CViewExpenseList::FetchFeeTypes()
{
    // The set id is copied when the call is made, so the worker never reads the global setting
    // later. The service's message text is not used.
    RunOffUi(
        this,
        [setId = g_SystemSetting.invoiceSetups.setId] {
            QString msg;
            QStringList feeTypes;
            CReimburseRequests::GetFeeType(setId, feeTypes, msg);
            return feeTypes;
        },
        [this](const QStringList& feeTypes) {
            // On an empty editable combo, addItems makes the first name current and writes it into
            // the edit text. Saving and restoring the text keeps what the user had typed.
            const QString typed = m_comboFee->currentText();
            m_comboFee->addItems(feeTypes);
            if (!m_comboFee->isHidden())
                m_comboFee->setEditText(typed);
        });
}

CViewExpenseList::~CViewExpenseList() = default;

void CViewExpenseList::BuildControls()
{
    m_btnScanner = MakePictureButton(this, IDC_SCANNER, 414, QStringLiteral("扫描仪"));
    m_btnBarcode = MakePictureButton(this, IDC_BARCODE, 415, QStringLiteral("条码枪"));
    m_btnManual = MakePictureButton(this, IDC_MANUAL, 417, QStringLiteral("手动"));
    m_btnImages = MakePictureButton(this, IDC_IMAGES, 413, QStringLiteral("图片"));
    m_btnDelete = MakePictureButton(this, IDC_DELETE, 404, QStringLiteral("删除"));
    m_btnReverify = MakePictureButton(this, IDC_REVERIFY, 431, QStringLiteral("重新审核"));
    // The barcode button is laid out next to the images button but stays hidden; ShowBill hides it
    // again on every form.
    m_btnBarcode->hide();
    m_list = new CListCtrlCl(this);
    m_list->setObjectName(QString::number(IDC_LIST));
    m_editCell = new QLineEdit(this);
    m_editCell->setObjectName(QString::number(IDC_CELL_EDIT));
    m_editCell->hide();
    m_comboFee = new QComboBox(this);
    m_comboFee->setObjectName(QString::number(IDC_FEE_TYPE));
    m_comboFee->setEditable(true);
    m_comboFee->hide();
    m_editBarcode = new QLineEdit(this);
    m_editBarcode->setObjectName(QString::number(IDC_BARCODE_EDIT));
    m_editBarcode->hide();
    m_checkAll = new QCheckBox(QStringLiteral("全选"), this);
    m_checkAll->setObjectName(QString::number(IDC_SELECT_ALL));
    m_checkAll->hide();
    // Timer 1 drives RefreshTick, timer 2 drives SettleTick, and timer 3 puts the status bar back
    // to its idle text.
    m_timer1 = new QTimer(this);
    m_timer2 = new QTimer(this);
    m_timer3 = new QTimer(this);

    connect(m_btnScanner, &QAbstractButton::clicked, this, &CViewExpenseList::OnBnClickedScanner);
    connect(m_btnBarcode, &QAbstractButton::clicked, this, &CViewExpenseList::OnBnClickedBarcode);
    connect(m_btnManual, &QAbstractButton::clicked, this, &CViewExpenseList::OnBnClickedManual);
    connect(m_btnImages, &QAbstractButton::clicked, this, &CViewExpenseList::OnBnClickedImages);
    connect(m_btnDelete, &QAbstractButton::clicked, this, &CViewExpenseList::OnBnClickedDelete);
    connect(m_btnReverify, &QAbstractButton::clicked, this, &CViewExpenseList::OnBnClickedReverify);
    connect(m_checkAll, &QAbstractButton::clicked, this, &CViewExpenseList::OnBnClickedSelectAll);
    connect(m_list, &QTableWidget::cellClicked, this, &CViewExpenseList::OpenCellEditor);
    connect(m_list, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { RunDetailDialog(row); });
    // The current cell also changes when only the column moves; the row test keeps that from
    // fetching the same picture again.
    connect(m_list, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous, int) {
        if (row != previous)
            OnRowSelected(row);
    });
    connect(m_list, &CListCtrlCl::itemCheckChanged, this, [this] { UpdateHeaderCheck(); });
    connect(m_list, &CListCtrlCl::columnOrderChanged, this, [this] {
        // Queued, so the order is saved after the header has finished the move and reports its new
        // order.
        QMetaObject::invokeMethod(this, &CViewExpenseList::SaveColumnOrder, Qt::QueuedConnection);
    });
    m_list->GetHeaderCtrl()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list->GetHeaderCtrl(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { ShowColumnMenu(m_list->GetHeaderCtrl()->mapToGlobal(pos)); });
    connect(m_list->GetHeaderCtrl(), &QHeaderView::sectionClicked, this, [this](int section) {
        // Only the check-box column header toggles, and only when the list has check boxes.
        if (section != 0 || !(m_list->GetExtendedStyle() & LVS_EX_CHECKBOXES))
            return;
        // The new state is the opposite of the header's current one. Repainting is held off during
        // the loop so a long list is drawn once.
        const bool all = !m_list->GetHeaderCtrl()->m_bChecked;
        m_list->setUpdatesEnabled(false);
        for (int row = 0; row < m_list->GetItemCount(); ++row)
            m_list->SetCheck(row, all);
        m_list->setUpdatesEnabled(true);
        m_list->SetHeaderCheckState(all);
    });
    // eventFilter receives the events of these three editors.
    m_editCell->installEventFilter(this);
    m_comboFee->installEventFilter(this);
    m_editBarcode->installEventFilter(this);
    connect(m_timer1, &QTimer::timeout, this, &CViewExpenseList::RefreshTick);
    connect(m_timer2, &QTimer::timeout, this, &CViewExpenseList::SettleTick);
    connect(m_timer3, &QTimer::timeout, this, [this] { SetStatus(QStringLiteral("就绪"), Qt::black); });
}

void CViewExpenseList::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A zero width or height leaves nothing to lay out, and sizing columns to it would squash
    // them.
    if (width() > 0 && height() > 0) {
        LayoutControls();
        AutoSizeColumns();
    }
}

void CViewExpenseList::LayoutControls()
{
    // Controls sit 5 px inside the edges. For a height of 400, h is 20 and w is 45 (45.71
    // truncated).
    const QRect r = rect().adjusted(5, 5, -5, -5);
    const int h = height() / 20;
    const int w = static_cast<int>(2.2857142857142856 * height() / 20);
    m_btnScanner->setGeometry(r.left(), r.top(), w, h);
    m_btnManual->setGeometry(r.left() + w + 5, r.top(), w, h);
    m_btnImages->setGeometry(r.left() + 2 * w + 10, r.top(), w, h);
    // The bottom buttons are two thirds of a top one, so 30 by 13 in the example. Delete ends at
    // the right edge, and re-check ends 5 px before it (right - 65 to right - 35).
    const int sw = 2 * w / 3, sh = 2 * h / 3;
    const int right = r.right() + 1, bottom = r.bottom() + 1;
    m_btnDelete->setGeometry(right - sw, bottom - sh, sw, sh);
    m_btnReverify->setGeometry(static_cast<int>(right - 4.0 * w / 3 - 5), bottom - sh, sw, sh);
    // The list starts 5 px under the top buttons. Its height removes 5h/3 + 10 (43 px in the
    // example), which leaves a strip for the bottom buttons.
    m_list->setGeometry(r.left(), r.top() + h + 5, r.width(),
                        static_cast<int>((bottom - r.top()) - 5.0 * h / 3 - 10));
    m_btnBarcode->setGeometry(m_btnImages->geometry().translated(w + 5, 0));
}

void CViewExpenseList::InitList()
{
    m_columns = InitReimbList(*m_list, m_maxShown);
}

void CViewExpenseList::AutoSizeColumns()
{
    AutoSizeReimbColumns(*m_list);
}

void CViewExpenseList::UpdateHeaderCheck()
{
    UpdateReimbHeaderCheck(*m_list);
}

int CViewExpenseList::FillRow(const InvoiceRecord& record, bool insert, int row)
{
    return FillReimbRow(*m_list, m_columns, record, insert, row);
}

void CViewExpenseList::SetButtonsDisabled(bool disable)
{
    // Both the Qt enabled state and the button's own m_bDisabled flag are set, then the button is
    // repainted.
    for (CGdipButton* button :
         {m_btnScanner, m_btnBarcode, m_btnManual, m_btnImages, m_btnDelete, m_btnReverify}) {
        button->setEnabled(!disable);
        button->m_bDisabled = disable;
        button->update();
    }
    // Enabling also enables the select-all box, but disabling leaves it as it was.
    if (!disable)
        m_checkAll->setEnabled(true);
}

void CViewExpenseList::FillAllRows()
{
    // Rebuilds every row from m_form.invoices. Ticks are not carried over, unlike in LandRows.
    m_list->DeleteAllItems();
    for (const InvoiceRecord& record : m_form.invoices)
        FillRow(record, true, 0);
}

void CViewExpenseList::ShowBill(const ReimbBillRecord& form, const QList<InvoiceRecord>& rows)
{
    m_form = form;
    m_rows = rows;
    // Any Reload or timer reload started for an earlier call now sees a different generation and
    // drops its rows.
    ++m_formGeneration;
    m_picture.Drop(); // a download of the previous form is not shown
    // An empty user name means no form: the list and buttons are hidden and both timers stop.
    const bool shown = !form.userName.isEmpty();
    for (QWidget* w : std::initializer_list<QWidget*>{m_list, m_btnScanner, m_btnManual, m_btnImages,
                                                      m_btnDelete, m_btnReverify})
        w->setVisible(shown);
    m_btnBarcode->hide();
    if (!shown) {
        m_timer1->stop();
        m_timer2->stop();
        return;
    }
    // InitList rebuilds the columns, so the scroll position is read first and put back after the
    // refill.
    const int scroll = m_list->verticalScrollBar() ? m_list->verticalScrollBar()->value() : 0;
    InitList();
    FillAllRows();
    if (m_list->verticalScrollBar())
        m_list->verticalScrollBar()->setValue(scroll);
    if (m_list->GetItemCount() > 0)
        SelectRow(0);
    else
        ClearImagePage();
    AutoSizeColumns();
    // Editing buttons work only while the form is not submitted. Polling restarts with timer 1 and
    // a fresh bind-pass count.
    SetButtonsDisabled(form.reimbursementState != ReimbBillNotSubmitted);
    m_bindPasses = 0;
    m_timer2->stop();
    m_timer1->start(kRefreshMs);
    UpdateHeaderCheck();
}

void CViewExpenseList::SetBillHeader(const ReimbBillRecord& form)
{
    // Only the header fields are taken; the shown invoice list is kept, since the given record may
    // carry another one.
    const QList<InvoiceRecord> invoices = m_form.invoices;
    m_form = form;
    m_form.invoices = invoices;
}

void CViewExpenseList::SelectRow(int row)
{
    m_list->SelectItem(row);
    // Making the cell current fires currentCellChanged, which fetches the row's picture when the
    // row changed.
    m_list->setCurrentCell(row, 1);
    m_list->setFocus();
}

void CViewExpenseList::ClearImagePage()
{
    if (m_panes && m_panes->tables && m_panes->tables->ImagePage())
        m_panes->tables->ImagePage()->LoadImage(QString());
    m_picture.Clear();
}

qint64 CViewExpenseList::RowId(int row) const
{
    // The record id stored in the row's item data.
    return m_list->GetItemData(row);
}

const InvoiceRecord* CViewExpenseList::RecordOfRow(int row) const
{
    // Null for a row outside the list, and for a row whose id the form no longer has.
    return row >= 0 && row < m_list->GetItemCount() ? FindById(m_form.invoices, RowId(row)) : nullptr;
}

void CViewExpenseList::LandRows(const QList<InvoiceRecord>& shown, bool refillAll, qint64 alsoRefillId)
{
    // Ticks are collected by id before any row is rewritten. If id 7 was ticked at row 0 and now
    // stands at row 2, row 2 is ticked and row 0 cleared.
    QSet<qint64> ticked;
    for (int row = 0; row < m_list->GetItemCount(); ++row)
        if (m_list->GetCheck(row))
            ticked.insert(RowId(row));
    // Surplus rows are removed from the bottom; missing rows are inserted in the loop.
    while (m_list->GetItemCount() > shown.size())
        m_list->DeleteItem(m_list->GetItemCount() - 1);
    for (int row = 0; row < shown.size(); ++row) {
        const InvoiceRecord& record = shown[row];
        if (row >= m_list->GetItemCount())
            FillRow(record, true, row);
        else if (refillAll || RowId(row) != record.id || record.id == alsoRefillId ||
                 !SameRow(FindById(m_form.invoices, record.id), record))
            FillRow(record, false, row);
        // A tick stays with its record, wherever the record now stands.
        const bool tick = ticked.contains(record.id);
        if ((m_list->GetCheck(row) != 0) != tick)
            m_list->SetCheck(row, tick);
    }
    m_form.invoices = shown;
}

void CViewExpenseList::OnRowSelected(int row)
{
    const InvoiceRecord* record = RecordOfRow(row);
    if (!record)
        return;
    // A copy, since the pointer into m_form.invoices would dangle after a reload. The angle is
    // captured by value for the download callback.
    m_current = *record;
    const int angle = m_current.angle;
    m_picture.Fetch(this, m_current.imgPath,
                    [this, angle](const QString& path) { ShowDownloadedImage(path, angle); });
}

void CViewExpenseList::ShowDownloadedImage(const QString& path, int angle)
{
    if (m_panes && m_panes->tables) {
        if (m_panes->tables->ImagePage())
            m_panes->tables->ImagePage()->LoadImage(path, angle, 1.0);
        m_panes->tables->ShowRejectInfo(m_form.errorInfo, m_form.operator_);
    }
}

void CViewExpenseList::RefreshTables()
{
    if (m_panes && m_panes->tables)
        m_panes->tables->RefreshReimTables(false, m_form, m_rows);
}

bool CViewExpenseList::Reload(QList<InvoiceRecord>& shown)
{
    struct Fetched {
        QList<InvoiceRecord> rows, shown;
    };
    const int bid = m_form.bid;
    const quint64 form = m_formGeneration;
    // The current lists are the starting values, so a refused GetReim hands back the old rows
    // rather than empty ones.
    const auto fetched = AwaitService([bid, start = Fetched{m_rows, m_form.invoices}]() mutable {
        CReimburseRequests::GetReim(bid, start.rows, start.shown);
        return start;
    });
    // The tree may have shown another form meanwhile: these rows are not its own.
    if (!fetched || form != m_formGeneration)
        return false;
    // Only after both checks pass may the fetched rows replace the view's own.
    m_rows = fetched->rows;
    shown = fetched->shown;
    return true;
}

void CViewExpenseList::SetStatus(const QString& text, const QColor& colour)
{
    // Nothing happens unless the top-level window is the main frame.
    if (auto* frame = qobject_cast<CMainFrame*>(window()))
        frame->SetStatusText(text, colour);
}

QStringList CViewExpenseList::CheckedIds() const
{
    QStringList ids;
    for (int row = 0; row < m_list->GetItemCount(); ++row)
        if (m_list->GetCheck(row))
            ids << QString::number(RowId(row));
    return ids;
}

void CViewExpenseList::OnBnClickedSelectAll()
{
    // Every row follows the box's new state, with no mixed result.
    for (int row = 0; row < m_list->GetItemCount(); ++row)
        m_list->SetCheck(row, m_checkAll->isChecked());
    UpdateHeaderCheck();
}

void CViewExpenseList::AfterListChange(bool selectFirst)
{
    FillAllRows();
    // Timer 1 restarts so the changed rows are followed until their checks end. Without
    // selectFirst, the picture and reject info are cleared.
    m_timer2->stop();
    m_timer1->start(kRefreshMs);
    if (selectFirst && m_list->GetItemCount() > 0) {
        SelectRow(0);
    } else {
        ClearImagePage();
        if (m_panes && m_panes->tables)
            m_panes->tables->ShowRejectInfo(QString(), QString());
    }
    RefreshTables();
    UpdateHeaderCheck();
}

void CViewExpenseList::OnBnClickedDelete()
{
    // Checks run in this order: a request in flight, nothing ticked, input jobs still busy, then
    // the user's confirmation.
    if (m_inRequest)
        return;
    const QStringList ids = CheckedIds();
    if (ids.isEmpty()) {
        ShowMessageBox(this, QStringLiteral("请勾选需要删除的数据！"), QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    if (m_busy > 0) {
        ShowMessageBox(this, QStringLiteral("当前存在正在审核数据，不能进行删除操作！"), QMessageBox::Ok,
                       QMessageBox::Warning);
        return;
    }
    if (ShowMessageBox(this, QStringLiteral("确定删除所选数据?"), QMessageBox::Ok | QMessageBox::Cancel,
                       QMessageBox::Warning) != QMessageBox::Ok)
        return;
    const std::optional<int> code =
        AwaitService([joined = ids.join(u',')] { return CReimburseRequests::DeleteReim(joined); });
    // An empty result means the wait ended early, and the view then touches nothing.
    if (!code)
        return;
    // A non-zero code is the service's refusal, shown as its error text; the list is not reloaded.
    if (*code != 0) {
        ShowMessageBox(this, GetServerErrorText(*code), QMessageBox::Ok, QMessageBox::Critical);
        return;
    }
    QList<InvoiceRecord> shown;
    if (!Reload(shown))
        return;
    m_form.invoices = shown;
    AfterListChange(true);
}

void CViewExpenseList::OnBnClickedReverify()
{
    if (m_inRequest)
        return;
    QList<InvoiceRecord> checked;
    // Records are copied, so the worker never reads m_form.
    for (int row = 0; row < m_list->GetItemCount(); ++row)
        if (const InvoiceRecord* record = RecordOfRow(row); record && m_list->GetCheck(row))
            checked << *record;
    if (checked.isEmpty()) {
        ShowMessageBox(this, QStringLiteral("请勾选需要重新审核的数据！"), QMessageBox::Ok,
                       QMessageBox::Warning);
        return;
    }
    if (m_busy > 0) {
        ShowMessageBox(this, QStringLiteral("当前存在正在审核数据，不能进行重新审核操作！"), QMessageBox::Ok,
                       QMessageBox::Warning);
        return;
    }
    // Only rows of these invoice types are sent; the others are skipped silently but still
    // reloaded afterwards.
    static const QSet<int> verifiable{1, 2, 3, 4, 8, 10, 11, 14, 15};
    // User and form ids are fixed at the click. Each call's message text is dropped, so a failed
    // check shows only as the row's state after the reload.
    const bool waited = AwaitService([checked, uid = g_CurUser.uid, bid = m_form.bid] {
        for (const InvoiceRecord& row : checked) {
            if (!verifiable.contains(row.invoiceType))
                continue;
            QString msg;
            CInputRequests::VerInvoiceReimb(row.collectionType, row.invoiceType, uid, row.id, row.invoiceCode,
                                            row.invoiceNumber, row.billingDate, row.totalAmount,
                                            row.checkCode, QString(), QString(), bid, msg);
        }
    });
    QList<InvoiceRecord> shown;
    // False when the wait ended early; the success message is then not shown.
    if (!waited || !Reload(shown))
        return;
    m_form.invoices = shown;
    AfterListChange(false);
    ShowMessageBox(this, QStringLiteral("重新审核完成！"));
}

void CViewExpenseList::ReloadAndShow(qint64 keepId)
{
    QList<InvoiceRecord> shown;
    if (!Reload(shown))
        return;
    m_form.invoices = shown;
    // ShowBill selects row 0, and the loop then moves the selection to the row of keepId when the
    // form still has it.
    ShowBill(m_form, m_rows);
    for (int row = 0; row < m_list->GetItemCount(); ++row)
        if (RowId(row) == keepId)
            SelectRow(row);
    RefreshTables();
}

void CViewExpenseList::RunDetailDialog(int row)
{
    const InvoiceRecord* shownRecord = RecordOfRow(row);
    if (!shownRecord)
        return;
    // A copy, since the hook gets the form's lists and a reload replaces them.
    const InvoiceRecord record = *shownRecord;
    const ReimbListHooks& hooks = GetReimbListHooks();
    // For a form that is not submitted, the modify hook runs and a reload always follows.
    // Otherwise the details hook runs, and a reload follows only when it returns false.
    if (m_form.reimbursementState == ReimbBillNotSubmitted) {
        if (!hooks.modify)
            return;
        hooks.modify(this, record, m_form, m_form.invoices, m_rows);
        ReloadAndShow(record.id);
        return;
    }
    if (hooks.details && !hooks.details(this, record, m_rows, m_form.invoices))
        ReloadAndShow(record.id);
}

void CViewExpenseList::SetRefreshTimer(int milliseconds)
{
    // Restarts polling at the given interval and ends any settling pass.
    m_timer2->stop();
    m_timer1->start(milliseconds);
}

// One reload of the timers, fetched off the UI thread.
struct CViewExpenseList::TickReload {
    // Stays -1 until GetReim answers. RefreshTickDone ignores any non-zero code, while
    // SettleTickDone lands the lists regardless, which are the previous ones when refused.
    int code = -1;
    QList<InvoiceRecord> rows;  // the full row list (the previous one unless code is 0)
    QList<InvoiceRecord> shown; // the form's own list
    bool bound = false;         // the settling pass bound a ride-hailing receipt
};

// Both timers reload the form off the UI thread; a tick while a reload is in flight starts none,
// so a slow or failing service stalls neither the window nor the timers.
void CViewExpenseList::StartTickReload(bool settle)
{
    // No form (bid of zero or less), a reload already in flight, or a button's request waiting:
    // nothing starts.
    if (m_inTick || m_inRequest || m_form.bid <= 0)
        return;
    m_inTick = true;
    const int bid = m_form.bid;
    // Both counts are taken now, so the reply can tell whether a show or a request happened during
    // the fetch.
    const quint64 shownForm = m_formGeneration, changes = m_changes;
    TickReload start{-1, m_rows, m_form.invoices, false};
    RunOffUi(
        this,
        [bid, settle, start]() mutable {
            start.code = CReimburseRequests::GetReim(bid, start.rows, start.shown);
            // Binding is tried only in the settle pass and only when no fetched row is still under
            // review.
            if (settle && !AnyInReview(start.shown))
                start.bound = AutoBindRideHailing(start.rows, [](int invId, int annexId) {
                    QString msg;
                    // Both ids go to the service as decimal text; the message text is not used.
                    return CReimburseRequests::UpdAnnex(QString::number(invId), QString::number(annexId),
                                                        msg);
                });
            return start;
        },
        [this, settle, shownForm, changes](TickReload reload) {
            // The flag is cleared before the staleness check, so a dropped reply does not block
            // later ticks.
            m_inTick = false;
            // Another form (or the same one again) was shown meanwhile, or a change went to the
            // service after this reload started: its rows are older than the ones shown.
            if (shownForm != m_formGeneration || changes != m_changes)
                return;
            if (settle)
                SettleTickDone(reload);
            else
                RefreshTickDone(reload);
        });
}

void CViewExpenseList::RefreshTick()
{
    StartTickReload(false);
}

void CViewExpenseList::SettleTick()
{
    StartTickReload(true);
}

// Timer 1: follows rows still being checked; hands over to the settling timer when none is.
void CViewExpenseList::RefreshTickDone(const TickReload& reload)
{
    // On a refusal the list is left as it is and timer 1 keeps running, so the next tick tries
    // again.
    if (reload.code != 0)
        return;
    m_rows = reload.rows;
    const QList<InvoiceRecord>& shown = reload.shown;
    // Only changed rows are written again.
    LandRows(shown, false);
    RefreshTables();
    // Once no row is under review, polling hands over to timer 2 with its bind count reset.
    if (!AnyInReview(shown)) {
        m_timer1->stop();
        m_bindPasses = 0;
        m_timer2->start(kSettleMs);
    }
    UpdateHeaderCheck();
}

// Timer 2: refreshes every row once more, then binds ride-hailing receipts to their invoices.
void CViewExpenseList::SettleTickDone(const TickReload& reload)
{
    m_rows = reload.rows;
    const QList<InvoiceRecord>& shown = reload.shown;
    // Every row is written again, so fields other than the examine state also show the service's
    // values.
    LandRows(shown, true);
    RefreshTables();
    if (!AnyInReview(shown)) {
        // A server that accepts a binding without keeping it would make this loop for ever.
        if (reload.bound && ++m_bindPasses < kMaxBindPasses)
            m_timer2->start(kBindAgainMs);
        else
            m_timer2->stop();
    }
}

void CViewExpenseList::keyPressEvent(QKeyEvent* event)
{
    if ((event->modifiers() & Qt::ControlModifier) && event->key() == Qt::Key_N)
        return; // no new document from the reimbursement panes
    QWidget::keyPressEvent(event);
}
