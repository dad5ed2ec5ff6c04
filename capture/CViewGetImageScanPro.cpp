/*
 * Builds and runs the capture section's view: filter fields, paging and action buttons, a month
 * tree and an invoice list, laid out from scaled template sizes and wired to this class's
 * handlers. Register adds a factory hook that creates the view and runs OnInitialUpdate, which
 * loads the month tree and the first page and starts a repeating timer. Each tick writes kept push
 * answers on a worker, shows a deferred store box, and starts the recognition worker while the
 * queue has work, then stops once the queue is drained and nothing is kept. Workers share m_state
 * with the close notice, and both the close and the destructor stop them and wait a bounded time
 * while serving their queued calls.
 */
#include "capture/CViewGetImageScanPro.h"

#include "capture/DataVersionMigration.h"
#include "capture/PushAnswerWrite.h"
#include "core/Folders.h"
#include "core/ServerClock.h"
#include "core/config/SystemSettingInfo.h"
#include "core/widgets/MessageBox.h"
#include "shell/CQuorvaneDoc.h"
#include "shell/SectionFactory.h"
#include "shell/WindowMessages.h"
#include "shell/controls/CCheckCombox.h"
#include "shell/controls/CDateTimeCtrlEX.h"
#include "shell/controls/CDlgProgress.h"
#include "shell/controls/CDlgWaitingImg.h"
#include "shell/controls/CGdipButton.h"
#include "shell/controls/CListCtrlCl.h"
#include "shell/controls/ControlResources.h"
#include "shell/controls/Restrict_Edit.h"
#include "shell/update/UpdateState.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTreeWidget>
#include <utility>

// Q_INIT_RESOURCE has to be expanded outside any namespace, hence this global-scope helper, which
// the constructor calls before any control loads its images.
static void InitCaptureResources()
{
    Q_INIT_RESOURCE(capture);
}

using namespace CaptureIds;

namespace {

// What the view's thread does while it waits for its workers: their queued calls to it.
void ServeWorkers()
{
    // Returns once nothing is pending or after about 10 ms, so the wait that is handed this
    // function gets control back often.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The push answers the store would not take yet, written off this thread; false when none is
// kept or an earlier write of them still runs.
bool StartKeptWriteAtClose(CaptureWorkerState& state)
{
    return PushAnswerWrite::HasKept() && state.closeWriteWorker.Start(&PushAnswerWrite::WriteKept);
}

// The program's close waits for the view's workers. The kept push answers need none of them: their
// write starts beside the wait, so that a stuck worker does not hold it back, and is tried once
// more, within what is left of the wait, for an answer a worker kept while it ended.
bool WaitForWorkersAtClose(CaptureWorkerState& state, int timeoutMs)
{
    // The deadline starts before anything else, so the first write, the join and the second try
    // all share the single timeoutMs.
    const QDeadlineTimer deadline(timeoutMs);
    StartKeptWriteAtClose(state);
    const bool ended = state.JoinAll(timeoutMs, ServeWorkers);
    // Once the deadline has passed, left is 0 and no second try is made. For example, a timeoutMs
    // of 5000 with JoinAll returning after 3200 ms leaves about 1800 ms for the second write.
    const int left = static_cast<int>(std::max<qint64>(0, deadline.remainingTime()));
    // When nothing is kept, or the first write still runs and Start refuses, only the workers'
    // result is returned.
    if (left == 0 || !StartKeptWriteAtClose(state))
        return ended;
    // True only if the workers ended and this second write also ended within what was left.
    return state.closeWriteWorker.JoinFor(left, ServeWorkers) && ended;
}

// These are set by SetExportHooks and shared by every view; while a hook is empty, its export call
// does nothing.
CViewGetImageScanPro::ExportSelectedHook g_exportSelected;
CViewGetImageScanPro::ExportTimeNodeHook g_exportTimeNode;

// The template sizes of the controls the layout measures from, before scaling.
constexpr QSize kLabelSize(60, 12);
constexpr QSize kDashSize(10, 12);
constexpr QSize kCheckBoxSize(84, 16);
constexpr QSize kPageLabelSize(130, 12);

// Each entry gives an action button's id, its caption, and the image number that is stored as the
// button's png property and passed to LoadStdImage.
struct ButtonSpec {
    int id;
    const char16_t* text;
    int png;
};
// CreateControls makes a CGdipButton for each entry, and LoadButtonImages casts each of these ids
// back to CGdipButton, so an id listed here must not be reused for another kind of control. Clicks
// are connected separately in ConnectControls.
constexpr ButtonSpec kButtons[] = {
    {Query, u"查询", 433},        {Reset, u"重置", 432},       {Recheck, u"重新审核", 431},
    {Upload, u"上传", 544},       {Print, u"打   印", 425},    {Delete, u"删除", 404},
    {AutoBind, u"自动关联", 553}, {FirstPage, u"首  页", 424}, {PrevPage, u"上一页", 422},
    {NextPage, u"下一页", 423},   {LastPage, u"尾 页", 421},
};

struct HintSpec {
    int id;
    const char* hint;
};
// The tooltip loop dereferences Control(id) without a check, so every id here must already have
// been created when that loop runs.
constexpr HintSpec kHints[] = {{FirstPage, "Ctrl + PageUp"}, {LastPage, "Ctrl + PageDown"},
                               {PrevPage, "PageUp"},         {NextPage, "PageDown"},
                               {Delete, "Delete"},           {SelectAllPages, "Ctrl + A"}};

} // namespace

// Replaces both hooks at once; passing an empty hook turns that export off.
void CViewGetImageScanPro::SetExportHooks(ExportSelectedHook selected, ExportTimeNodeHook timeNode)
{
    g_exportSelected = std::move(selected);
    g_exportTimeNode = std::move(timeNode);
}

void CViewGetImageScanPro::Register()
{
    SectionHooks hooks;
    // The view is set up at once. OnInitialUpdate returns early without a document, and its done
    // flag makes any later call do nothing.
    hooks.create = [](CQuorvaneDoc* doc, QWidget* parent) -> QWidget* {
        auto* view = new CViewGetImageScanPro(doc, parent);
        view->OnInitialUpdate();
        return view;
    };
    SectionFactory::Instance().Register(SectionKind::Capture, std::move(hooks));
}

// The close notice's wait captures a copy of m_state rather than this, so it touches only the
// workers' state. Members are initialized in declaration order, so m_state must be declared before
// m_closeNotice for that copy to hold the created state.
CViewGetImageScanPro::CViewGetImageScanPro(CQuorvaneDoc* doc, QWidget* parent)
    : QWidget(parent), m_doc(doc), m_state(CaptureWorkerState::Create()),
      m_closeNotice([this] { StopWorkers(); },
                    [state = m_state](int timeoutMs) { return WaitForWorkersAtClose(*state, timeoutMs); }),
      m_timerUnChecked(this)
{
    InitCaptureResources();
    setObjectName(QStringLiteral("CViewGetImageScanPro"));
    setAutoFillBackground(false);
    m_strLogPath = GetLogFilePath();
    m_tickSource = [] { return ServerClockCounterMs(); };
    m_timerUnChecked.setObjectName(QStringLiteral("ID_UnChecked"));
    connect(&m_timerUnChecked, &QTimer::timeout, this, &CViewGetImageScanPro::OnTimer);
    CreateControls();
    ConnectControls();
    if (m_doc)
        m_doc->m_pCaptureView = this;
}

CViewGetImageScanPro::~CViewGetImageScanPro()
{
    Log(QStringLiteral("Enter ~CViewGetImageScanPro\n"));
    // The timer stops first so that no tick can start a worker; the workers are then told to stop
    // and abort before any wait begins.
    m_timerUnChecked.stop();
    StopWorkers();
    m_state->abort = true; // an upload cut here leaves its entry queued
    // Workers may be waiting for a queued answer of this thread: keep serving those until they end.
    const auto serve = ServeWorkers;
    // The recognition worker gets its own wait. Its result only feeds the log and leftRunning,
    // because it is not detached here.
    const bool ended = m_state->checkWorker.JoinFor(m_nRecognitionCloseWaitMs, serve);
    Log(ended ? QStringLiteral("线程已退出\n") : QStringLiteral("线程未能及时退出\n"));
    // The others share one bounded wait. One still blocked (a scan inside the scanner library)
    // is left to end on its own: it holds the shared state, and its link drops every call to the
    // view from now on.
    const QDeadlineTimer others(m_nWorkerCloseWaitMs);
    bool leftRunning = !ended;
    for (WorkerSlot* slot : m_state->Slots())
        if (!slot->JoinFor(static_cast<int>(others.remainingTime()), serve)) {
            slot->Detach();
            leftRunning = true;
        }
    if (leftRunning && m_doc)
        m_doc->NoteWorkerLeftRunning();
    Log(QStringLiteral(" Leave ~CViewGetImageScanPro\n"));
}

void CViewGetImageScanPro::Log(const QString& text) const
{
    WriteLog(m_strLogPath, text);
}

// Returns null for an id that was never added; callers that dereference the result directly rely
// on CreateControls having made that id.
QWidget* CViewGetImageScanPro::Control(int id) const
{
    const auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

// The control is stored under its id. Adding the same id again overwrites the map entry, while the
// earlier widget stays a child of the view.
QLabel* CViewGetImageScanPro::AddLabel(int id, const QString& text)
{
    auto* label = new QLabel(text, this);
    label->setObjectName(QStringLiteral("IDC_%1").arg(id));
    m_controls[id] = label;
    return label;
}

// The image number is only stored here as the png property; LoadButtonImages loads the image
// itself during OnInitialUpdate.
CGdipButton* CViewGetImageScanPro::AddButton(int id, const QString& text, int png)
{
    auto* button = new CGdipButton(this);
    button->setObjectName(QStringLiteral("IDC_%1").arg(id));
    button->setText(text);
    button->setAccessibleName(text);
    button->setProperty("png", png);
    button->setCursor(Qt::PointingHandCursor);
    m_controls[id] = button;
    return button;
}

void CViewGetImageScanPro::CreateControls()
{
    const std::pair<int, const char16_t*> labels[] = {
        {LabelCode, u"发票代码:"},
        {LabelNumber, u"发票号码:"},
        {LabelSeller, u"销方名称:"},
        {LabelBuyer, u"购方名称:"},
        {LabelType, u"发票类型:"},
        {LabelState, u"审核状态:"},
        {LabelAmount, u"金    额:"},
        {LabelDate, u"开票日期:"},
        {LabelGoods, u"货物名称:"},
        {LabelInputter, u"录入人:"},
        {LabelUpload, u"上传状态:"},
        {DashAmount, u"—"},
        {DashDate, u"—"},
    };
    // Every label starts left-aligned; the two dashes are re-aligned to the center right after
    // this loop.
    for (const auto& [id, text] : labels)
        AddLabel(id, QString::fromUtf16(text))->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    static_cast<QLabel*>(Control(DashAmount))->setAlignment(Qt::AlignCenter);
    static_cast<QLabel*>(Control(DashDate))->setAlignment(Qt::AlignCenter);
    AddControl<QLineEdit>(EditCode, "m_strFilterCode");
    AddControl<QLineEdit>(EditNumber, "m_strFilterNumber");
    AddControl<QLineEdit>(EditSeller, "m_strFilterSeller");
    AddControl<QLineEdit>(EditBuyer, "m_strFilterBuyer");
    AddControl<QLineEdit>(EditAmountMin, "m_strFilterAmountMin");
    AddControl<QLineEdit>(EditAmountMax, "m_strFilterAmountMax");
    AddControl<QLineEdit>(EditGoods, "m_strFilterGoods");
    AddControl<QLineEdit>(EditInputter, "m_strFilterInputter");
    m_editPage = AddControl<QLineEdit>(PageNumber, "m_editPage");
    m_editPage->setAlignment(Qt::AlignCenter);

    m_comboInvoiceType = AddControl<CCheckCombox>(ComboType, "m_comboInvoiceType");
    m_comboExamineState = AddControl<QComboBox>(ComboState, "m_comboExamineState");
    m_comboUploadState = AddControl<QComboBox>(ComboUpload, "m_comboUploadState");
    m_dateFrom = AddControl<CDateTimeCtrlEX>(DateFrom, "m_dateFrom");
    m_dateTo = AddControl<CDateTimeCtrlEX>(DateTo, "m_dateTo");

    for (const ButtonSpec& face : kButtons)
        AddButton(face.id, QString::fromUtf16(face.text), face.png);
    // This is a QAbstractButton, so ConnectControls can wire it with the same click helper it uses
    // for the buttons.
    m_checkSelectAll = AddControl<QCheckBox>(SelectAllPages, "IDC_1671");
    m_checkSelectAll->setText(QStringLiteral("所有页全选"));
    m_labelPage = AddLabel(PageLabel, QString());
    m_labelPage->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    m_treeMonth = AddControl<QTreeWidget>(Tree, "m_treeMonth");
    m_treeMonth->setHeaderHidden(true);
    m_listInvoice = AddControl<CListCtrlCl>(CaptureIds::List, "m_listInvoice");
    m_listInvoice->m_bToggleChecksItself = false; // the view decides, with its click guard
    m_editCell = AddControl<Restrict_Edit>(CellEdit, "m_editCell");
    // Shown only for in-place cell editing; eventFilter catches its focus loss and calls
    // OnEnKillfocusCellEdit.
    m_editCell->hide();

    m_dlgWaitImport = new CDlgWaitingImg(this);
    m_dlgWaitScan = new CDlgWaitingImg(this);
    m_dlgWaitRecheck = new CDlgWaitingImg(this);
    m_dlgProgress = new CDlgProgress(this);
    // This runs last because the hints name buttons and the all-pages check box created above.
    for (const HintSpec& hint : kHints)
        Control(hint.id)->setToolTip(QString::fromLatin1(hint.hint));
}

void CViewGetImageScanPro::ConnectControls()
{
    // The cast is unchecked, so each id passed to this helper must name a QAbstractButton.
    const auto click = [this](int id, void (CViewGetImageScanPro::*handler)()) {
        connect(static_cast<QAbstractButton*>(Control(id)), &QAbstractButton::clicked, this, handler);
    };
    click(Query, &CViewGetImageScanPro::OnBnClickedQuery);
    click(Reset, &CViewGetImageScanPro::OnBnClickedReset);
    click(FirstPage, &CViewGetImageScanPro::OnBnClickedFirstPage);
    click(PrevPage, &CViewGetImageScanPro::OnBnClickedPrevPage);
    click(NextPage, &CViewGetImageScanPro::OnBnClickedNextPage);
    click(LastPage, &CViewGetImageScanPro::OnBnClickedLastPage);
    click(SelectAllPages, &CViewGetImageScanPro::OnBnClickedSelectAllPages);
    click(Delete, &CViewGetImageScanPro::OnBnClickedDelete);
    click(AutoBind, &CViewGetImageScanPro::OnBnClickedAutoBind);
    click(Print, &CViewGetImageScanPro::OnBnClickedPrint);
    click(Upload, &CViewGetImageScanPro::OnBnClickedUpload);
    click(Recheck, &CViewGetImageScanPro::OnBnClickedRecheck);
    connect(static_cast<QLineEdit*>(Control(EditAmountMin)), &QLineEdit::textChanged, this,
            &CViewGetImageScanPro::OnEnChangeAmountMin);
    connect(static_cast<QLineEdit*>(Control(EditAmountMax)), &QLineEdit::textChanged, this,
            &CViewGetImageScanPro::OnEnChangeAmountMax);
    connect(m_comboInvoiceType, &CCheckCombox::selChange, this,
            &CViewGetImageScanPro::OnCbnSelchangeInvoiceType);
    // activated fires only on a user's pick, so setting an index from code, as ShowUploadControls
    // does, calls no handler.
    connect(m_comboExamineState, &QComboBox::activated, this,
            &CViewGetImageScanPro::OnCbnSelchangeExamineState);
    connect(m_comboUploadState, &QComboBox::activated, this,
            &CViewGetImageScanPro::OnCbnSelchangeUploadState);

    QHeaderView* header = m_listInvoice->horizontalHeader();
    connect(header, &QHeaderView::sectionClicked, this, &CViewGetImageScanPro::OnHdnItemClickCheckAll);
    connect(m_listInvoice, &CListCtrlCl::columnOrderChanged, this,
            [this] { QCoreApplication::postEvent(this, new AppMessageEvent(WM_SAVE_COLUMN_ORDER)); });
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QWidget::customContextMenuRequested, this, [this, header](const QPoint& pos) {
        // A new menu is built on each request; exec blocks until the menu closes, and deleteLater
        // frees it afterwards. Unlike the tree's handler below, this one expects BuildHeaderMenu
        // to return a menu.
        QMenu* menu = BuildHeaderMenu();
        menu->exec(header->mapToGlobal(pos));
        menu->deleteLater();
    });
    connect(m_treeMonth, &QTreeWidget::currentItemChanged, this, [this] { OnTvnSelchangedMonthTree(); });
    m_treeMonth->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_treeMonth, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (QMenu* menu = OnNMRClickMonthTree(pos)) {
            menu->exec(m_treeMonth->viewport()->mapToGlobal(pos));
            menu->deleteLater();
        }
    });
    // eventFilter handles mouse presses and double clicks on the list's cells and the cell
    // editor's focus loss.
    m_listInvoice->viewport()->installEventFilter(this);
    m_editCell->installEventFilter(this);
}

void CViewGetImageScanPro::InstallKeyFilter()
{
    // This covers the view and each child that exists at this moment; a widget created later gets
    // no key filter, so OnInitialUpdate calls this only after all controls are made.
    installEventFilter(this);
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

void CViewGetImageScanPro::LayoutControls()
{
    // The scale never goes below 1: a g_dDpiScale of 0.8 gives 1.0, while 1.5 makes the dash
    // 15×18, the check box 126×24 and the page label 195×18.
    const double s = g_dDpiScale < 1.0 ? 1.0 : g_dDpiScale;
    CaptureLayoutInput in;
    in.client = rect();
    // The label size goes in unscaled, with the scale passed alongside it.
    in.label = kLabelSize;
    in.dash = kDashSize * s;
    in.checkBox = kCheckBoxSize * s;
    in.pageLabel = kPageLabelSize * s;
    in.scale = s;
    // The leading :: calls the free LayoutControls function, not this member; any placed id that
    // has no control is skipped.
    for (const auto& [id, place] : ::LayoutControls(in))
        if (QWidget* control = Control(id))
            control->setGeometry(place);
}

void CViewGetImageScanPro::LoadButtonImages()
{
    for (const ButtonSpec& face : kButtons)
        static_cast<CGdipButton*>(Control(face.id))->LoadStdImage(face.png);
}

void CViewGetImageScanPro::InitImageList()
{
    m_treeMonth->setIconSize(QSize(24, 24));
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(LoadPictureResource(PngResourcePath(355))), QIcon::Normal);
    icon.addPixmap(QPixmap::fromImage(LoadPictureResource(PngResourcePath(354))), QIcon::Selected);
    // The normal and selected pixmaps are combined into one icon and kept as the tree's nodeIcon
    // property.
    m_treeMonth->setProperty("nodeIcon", icon);
}

void CViewGetImageScanPro::OnInitialUpdate()
{
    if (m_bInitialUpdateDone || !m_doc)
        return;
    // The flag is set before any step runs, so a step that fails later is not retried by a second
    // call.
    m_bInitialUpdateDone = true;
    if (parentWidget())
        resize(parentWidget()->size());
    m_listInvoice->SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP | LVS_EX_CHECKBOXES |
                                    LVS_EX_GRIDLINES);
    m_listInvoice->m_bShowSelAlways = true;
    LayoutControls();
    BuildListColumns();
    for (const int png : {562, 561, 560})
        m_listInvoice->LoadCheckBoxImage(png);
    m_dateFrom->SetFormat(QString::fromLatin1(CDateTimeCtrlEX::kFormat));
    m_dateTo->SetFormat(QString::fromLatin1(CDateTimeCtrlEX::kFormat));
    m_dateFrom->SetNoDate();
    m_dateTo->SetNoDate();

    LockedClearRecords();
    m_filter.states = QString::fromLatin1(kAllExamineStates);
    m_filter.types = FullTypeList();
    m_filter.year = FormatServerTime(0);
    m_filter.month = FormatServerTime(1);
    m_filter.day = FormatServerTime(2);
    RunDataVersionMigration();

    InitImageList();
    // A nonzero result stops setup here, leaving the tree, combos, images, key filter and timer
    // unset; the done flag keeps OnInitialUpdate from running again.
    if (LoadMonthNodes() != 0)
        return;
    FillMonthTree();
    FillStateCombos();
    LoadButtonImages();
    // Any nonzero setting is passed on as 1.
    ShowUploadControls(g_SystemSetting.upLoadSetting.SelectState != 0 ? 1 : 0);
    InstallKeyFilter();
    // The timer starts before timerArmed is set to 1, the same order that OnStartCheckTimer keeps.
    m_timerUnChecked.start(kCheckTimerMs);
    m_state->timerArmed = 1;
    LoadPage(1, false);
}

void CViewGetImageScanPro::RunDataVersionMigration()
{
    // Completion is noted only when no image failed, so any failures are tried again at the next
    // start.
    if (!m_doc->ImageMigrationDue())
        return;
    QStringList failed;
    QString libraryWithoutRoom;
    MigrateOldImages(m_doc->m_dbManage, m_doc->FoundDataVersion(), GetAppVersion(), &failed,
                     &libraryWithoutRoom);
    if (failed.isEmpty()) {
        m_doc->NoteImageMigrationDone();
        return;
    }
    QString text = QStringLiteral("部分图片未能移入图片库，下次启动时将再次尝试");
    // The library that lacked disk space is added to the warning only when one was reported.
    if (!libraryWithoutRoom.isEmpty())
        text += QStringLiteral("\n磁盘空间不足：") + libraryWithoutRoom;
    ShowMessageBox(this, text, QMessageBox::Ok, QMessageBox::Warning);
}

void CViewGetImageScanPro::ShowUploadControls(int pushSwitch)
{
    for (const int id : {LabelUpload, ComboUpload, Upload})
        Control(id)->setVisible(pushSwitch != 0);
    // Showing the controls also resets the upload-state filter to its first entry; hiding them
    // leaves the filter as it is.
    if (pushSwitch)
        m_comboUploadState->setCurrentIndex(0);
}

void CViewGetImageScanPro::ExportSelected()
{
    if (g_exportSelected)
        g_exportSelected(*this);
}

void CViewGetImageScanPro::ExportTimeNode(QList<InvoiceRecord> records)
{
    if (g_exportTimeNode)
        g_exportTimeNode(*this, std::move(records));
}

void CViewGetImageScanPro::OnStartCheckTimer(int periodMs)
{
    // Producers post this only after they marked the timer armed.
    m_timerUnChecked.start(periodMs);
    m_state->timerArmed = 1;
}

void CViewGetImageScanPro::OnTimer()
{
    Log(QStringLiteral("Enter OnTimer \n"));
    if (!m_doc || m_state->stop)
        return; // closing: no worker starts
    // Each tick first writes the kept push answers, then shows any store box that an earlier
    // report deferred.
    WriteKeptPushAnswers();
    ShowDueStoreBox();
    m_doc->m_ctxCapture.m_pView = this;
    const RecognitionQueue& queue = m_doc->m_queRecognition;
    if (queue.HasWork()) {
        // Marks an import report as due; a later tick starts it once the queue is empty and the
        // recognition worker has ended.
        m_bImportReportDue = true;
        m_doc->m_ctxRecognition.m_pView = this;
        // Only a way other than scan or import becomes import: a worker may set either meanwhile.
        CopyableAtomic<int>& way = m_doc->m_ctxRecognition.m_nInputWay;
        // The compare-exchange keeps a worker's write. If the way reads as some other value and a
        // worker sets scanner before the exchange, the exchange fails, seen becomes scanner, and
        // the loop ends without overwriting it.
        for (int seen = way.load(); seen != kInputScanner && seen != kInputFileImport;)
            if (way.compare_exchange_strong(seen, kInputFileImport))
                break;
        Log(QStringLiteral("OnTimer ID_UnChecked\n"));
        // A worker that is ending may not take the work just queued: keep ticking until one
        // starts (it re-arms the timer itself when work is left at its end).
        if (IsCheckThreadRunning() || !StartCheckWorker()) {
            Log(QStringLiteral("Leave OnTimer \n"));
            return;
        }
    } else if (m_bImportReportDue && !m_state->checkWorker.Running()) {
        // The flag is cleared before the report starts, so the report starts only once per batch.
        m_bImportReportDue = false;
        StartImportReport();
    }
    // Either count at 0 is taken to mean an empty queue.
    const bool stops = queue.ImageCount() == 0 || queue.RowCount() == 0;
    // Past here the timer would stop: ticks it still runs for kept push answers only write those.
    if (stops)
        m_bImportReportDue = false;
    // While kept answers remain, the timer keeps running, and those ticks only write the answers.
    if (stops && !PushAnswerWrite::HasKept()) {
        AutoSizeColumns();
        m_timerUnChecked.stop();
        m_state->timerArmed = 0;
        // A page queued while the flag was still set armed nothing; a running worker looks again
        // at its end.
        if (queue.HasWork() && !IsCheckThreadRunning())
            ArmCheckTimer();
    }
    Log(QStringLiteral("Leave OnTimer \n"));
}

// Push answers the store would not take go into their rows as soon as it takes them again, and
// their rows then show them. Not on the push run's slot: that run may still wait on its end box.
void CViewGetImageScanPro::WriteKeptPushAnswers()
{
    if (!PushAnswerWrite::HasKept())
        return;
    // The worker opens a store object of its own on its thread, separate from the document's
    // m_dbManage; if that connection fails, nothing is written on this tick.
    m_state->keptAnswerWorker.Start([link = CaptureViewLink(this)] {
        DatabaseManage_sqlite store;
        if (store.ConnDataBase() != 0)
            return;
        const std::map<int, QString> landed = PushAnswerWrite::WriteKeptOnce(store);
        if (!landed.empty())
            link.Post([landed](CViewGetImageScanPro& view) { view.ShowLandedUploadStates(landed); });
    });
}

bool CViewGetImageScanPro::IsCaptureRunning() const
{
    // Only an import or scan worker counts here; the recognition worker does not.
    return m_state->importWorker.Running() || m_state->scanWorker.Running();
}

void CViewGetImageScanPro::ReportUnwrittenAnswer(bool dropped)
{
    // With no capture running, the report is shown at once; otherwise it waits for ShowDueStoreBox
    // on a later tick.
    if (!IsCaptureRunning()) {
        PushAnswerWrite::ReportUnwritten(this);
        return;
    }
    m_bStoreBoxDue = true;
    // The drop flag is ORed in, so a later report without a drop does not clear an earlier one.
    m_bDroppedAnswerDue = m_bDroppedAnswerDue || dropped;
}

void CViewGetImageScanPro::ReportFailedRead()
{
    Log(QStringLiteral("列表未能从数据库读取\n"));
    PushAnswerWrite::ReportUnwritten(this);
}

// After the tick: a box shown from the tick itself would run the next ticks inside it.
void CViewGetImageScanPro::ShowDueStoreBox()
{
    // The box stays due while a capture runs, and this check is repeated on each tick.
    if (!m_bStoreBoxDue || IsCaptureRunning())
        return;
    m_bStoreBoxDue = false;
    const bool dropped = std::exchange(m_bDroppedAnswerDue, false);
    // The box is shown only if something is still unwritten; answers that landed in the meantime
    // mean nothing is shown. The call is queued so it runs after the tick returns.
    if (dropped || PushAnswerWrite::HasKept() || m_state->keptAnswer.Holds())
        QMetaObject::invokeMethod(
            this, [this] { PushAnswerWrite::ReportUnwritten(this); }, Qt::QueuedConnection);
}

bool CViewGetImageScanPro::event(QEvent* event)
{
    if (event->type() == WM_START_CHECK_TIMER) {
        // WParam carries the timer period. All three custom types are consumed here and never
        // reach QWidget::event.
        OnStartCheckTimer(static_cast<int>(static_cast<AppMessageEvent*>(event)->WParam()));
        return true;
    }
    if (event->type() == WM_SHOW_PROGRESS) {
        OnShowProgress();
        return true;
    }
    if (event->type() == WM_SAVE_COLUMN_ORDER) {
        OnSaveColumnOrder();
        return true;
    }
    return QWidget::event(event);
}

// The section area gets its size only after the frame is shown: the controls follow it.
void CViewGetImageScanPro::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_bInitialUpdateDone)
        LayoutControls();
}

void CViewGetImageScanPro::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // With autoFillBackground off, the view paints its whole rect white itself.
    painter.fillRect(rect(), Qt::white);
}

bool CViewGetImageScanPro::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_listInvoice->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Mouse events are acted on and then passed along, so the list still handles the click
        // itself.
        if (mouse->button() == Qt::LeftButton)
            OnNMClickList(mouse->position().toPoint());
    } else if (watched == m_listInvoice->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton)
            OnNMDblclkList(m_listInvoice->indexAt(mouse->position().toPoint()).row());
    } else if (watched == m_editCell && event->type() == QEvent::FocusOut) {
        OnEnKillfocusCellEdit();
    } else if (event->type() == QEvent::KeyPress &&
               (watched == QApplication::focusWidget() || !QApplication::focusWidget()) &&
               HandleKey(static_cast<QKeyEvent*>(event))) {
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool CViewGetImageScanPro::HandleKey(QKeyEvent* key)
{
    // The keypad flag is dropped so keypad keys match their main-keyboard forms with the same
    // modifiers.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    const int k = key->key();
    if (k == Qt::Key_Return || k == Qt::Key_Enter) {
        // Ctrl+Enter is swallowed without any action.
        if (mods & Qt::ControlModifier)
            return true;
        if (m_editCell->isVisible() && m_editCell->hasFocus())
            OnEnKillfocusCellEdit();
        OnJumpToPage();
        // Plain Enter ends any cell edit and jumps to the page typed, but still goes on to the
        // focused widget.
        return false;
    }
    const bool inText = qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr;
    const bool ctrl = mods & Qt::ControlModifier;
    // This is handled before the text-field test, so Ctrl+A toggles the all-pages check even
    // inside a text field, and focus then moves to the list.
    if (ctrl && k == Qt::Key_A) {
        m_checkSelectAll->setChecked(!m_checkSelectAll->isChecked());
        OnBnClickedSelectAllPages();
        m_listInvoice->setFocus();
        return true;
    }
    if (k == Qt::Key_PageDown || k == Qt::Key_PageUp) {
        // Ctrl goes to the last or first page, no modifier to the next or previous page, and Shift
        // does nothing; all of these are swallowed, in text fields too.
        if (ctrl)
            k == Qt::Key_PageDown ? OnBnClickedLastPage() : OnBnClickedFirstPage();
        else if (!(mods & Qt::ShiftModifier))
            k == Qt::Key_PageDown ? OnBnClickedNextPage() : OnBnClickedPrevPage();
        return true;
    }
    // Keys a text field needs keep their meaning there.
    if (inText)
        return false;
    if (k == Qt::Key_Delete) {
        // Delete acts as the Delete button unless Shift is held; either way the key is swallowed.
        if (!(mods & Qt::ShiftModifier))
            OnBnClickedDelete();
        return true;
    }
    // Outside text fields, Left and Right are swallowed, and so are Ctrl+E, Ctrl+P and Ctrl+S
    // below.
    if (k == Qt::Key_Left || k == Qt::Key_Right)
        return true;
    return ctrl && (k == Qt::Key_E || k == Qt::Key_P || k == Qt::Key_S);
}
