// The purchase input view: its controls, layout, first update and section registration.
#include "entry/purchase/CViewBillInputPurchase.h"

#include "core/Folders.h"
#include "render/image/CPageBillInputShowImage.h"
#include "render/pages/CPageBillInputShowVirtualImage.h"
#include "shell/SectionFactory.h"
#include "shell/WindowMessages.h"
#include "shell/account/ButtonPictures.h"
#include "shell/controls/CDlgProgress.h"
#include "shell/controls/CDlgWaitingImg.h"
#include "shell/controls/CGdipButton.h"
#include "shell/controls/CListCtrlCl.h"
#include "shell/controls/ProgressRun.h"
#include "shell/controls/ServedWait.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QTabWidget>
#include <QValidator>

namespace {

// Gives a widget its control ID as its object name and returns it, so creating and naming fit in
// one expression.
template <class W> W* Named(W* widget, int id)
{
    widget->setObjectName(QString::number(id));
    return widget;
}

} // namespace

// m_closeNotice gets a callback that sets m_bStop, which makes PostToUi drop queued work, and one
// that waits for the workers through WaitForWorkersOnClose.
CViewBillInputPurchase::CViewBillInputPurchase(CQuorvaneDoc* doc, QWidget* parent)
    : QWidget(parent), m_doc(doc),
      m_closeNotice([this] { m_bStop = true; },
                    [this](int timeoutMs) { return WaitForWorkersOnClose(timeoutMs); }),
      m_timer1(this), m_timer2(this)
{
    // Auto-fill with a white Window colour gives the view the white ground under the lines
    // paintEvent draws.
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    CreateControls();
    ConnectControls();
}

CViewBillInputPurchase::~CViewBillInputPurchase()
{
    // m_bStop is set and both timers are stopped before JoinAll, so no timer slot fires while the
    // workers are joined.
    m_bStop = true;
    m_timer1.stop();
    m_timer2.stop();
    m_workers.JoinAll(this);
    // Calls queued through PostToUi and delivered here find m_bStop set and skip their work.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall); // what the workers handed back last
    // The scratch file shown last is removed only now, after the workers are joined.
    if (!m_strScratchShown.isEmpty())
        QFile::remove(m_strScratchShown);
}

bool CViewBillInputPurchase::WaitForWorkersOnClose(int timeoutMs)
{
    // WaitServingUi is given the overall limit and calls m_workers.WaitFor with its own slice
    // length; the bool it returns goes back to the close notice.
    return WaitServingUi(timeoutMs, [this](int lookMs) { return m_workers.WaitFor(this, lookMs); });
}

void CViewBillInputPurchase::Register()
{
    SectionHooks hooks;
    // Creation runs in this order: construct, size to the parent, show, then OnInitialUpdate,
    // which lays out and fills the first page.
    hooks.create = [](CQuorvaneDoc* doc, QWidget* parent) {
        auto* view = new CViewBillInputPurchase(doc, parent);
        view->resize(parent->size()); // rows per page come from the list's height
        view->show();
        view->OnInitialUpdate();
        return view;
    };
    SectionFactory::Instance().Register(SectionKind::PurchaseInput, std::move(hooks));
}

CViewBillInputPurchase::ExcelDialogRunner& CViewBillInputPurchase::ExcelRunner()
{
    // Function-local statics: one runner of each kind, shared by every view and made on first use;
    // SetDialogRunners replaces all three at once.
    static ExcelDialogRunner runner;
    return runner;
}

CViewBillInputPurchase::ModifyDialogRunner& CViewBillInputPurchase::ModifyRunner()
{
    static ModifyDialogRunner runner;
    return runner;
}

CViewBillInputPurchase::ManualDialogRunner& CViewBillInputPurchase::ManualRunner()
{
    static ManualDialogRunner runner;
    return runner;
}

void CViewBillInputPurchase::SetDialogRunners(ExcelDialogRunner excel, ModifyDialogRunner modify,
                                              ManualDialogRunner manual)
{
    // The runners are moved in, so every view uses the new ones from the next call on.
    ExcelRunner() = std::move(excel);
    ModifyRunner() = std::move(modify);
    ManualRunner() = std::move(manual);
}

void CViewBillInputPurchase::CreateControls()
{
    m_btnScanner = MakePictureButton(this, IDC_SCANNER, 414, QStringLiteral("扫描仪录入"));
    m_btnBarcode = MakePictureButton(this, IDC_BARCODE, 415, QStringLiteral("扫码枪录入"));
    m_btnExcel = MakePictureButton(this, IDC_EXCEL, 416, QStringLiteral("EXCEL录入"));
    m_btnManual = MakePictureButton(this, IDC_MANUAL, 417, QStringLiteral("手动录入"));
    m_btnImages = MakePictureButton(this, IDC_IMAGES, 413, QStringLiteral("图片录入"));
    m_editBarcode = Named(new QLineEdit(this), IDC_BARCODE_EDIT);
    m_editBarcode->setAttribute(Qt::WA_InputMethodEnabled, false); // the gun types plain ASCII
    m_editBarcode->hide();
    m_chkSelectAll = Named(new QCheckBox(QStringLiteral("所有页全选"), this), IDC_SELECT_ALL);
    m_lblState = Named(new QLabel(QStringLiteral("审核状态:"), this), IDC_STATE_LABEL);
    m_comboState = Named(new QComboBox(this), IDC_STATE_COMBO);
    m_lblWay = Named(new QLabel(QStringLiteral("录入方式:"), this), IDC_WAY_LABEL);
    m_comboWay = Named(new QComboBox(this), IDC_WAY_COMBO);
    m_list = Named(new CListCtrlCl(this), IDC_LIST);
    m_list->m_bShowSelAlways = true;
    m_btnFirst = MakePictureButton(this, IDC_FIRST, 424, QStringLiteral("首  页"));
    m_btnPrev = MakePictureButton(this, IDC_PREV, 422, QStringLiteral("上一页"));
    m_btnNext = MakePictureButton(this, IDC_NEXT, 423, QStringLiteral("下一页"));
    m_btnLast = MakePictureButton(this, IDC_LAST, 421, QStringLiteral("尾 页"));
    m_editPage = Named(new QLineEdit(this), IDC_PAGE_EDIT);
    // The validator admits only digits, and also the empty text, so the page edit never holds a
    // sign or letters.
    m_editPage->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_editPage));
    m_editPage->setAlignment(Qt::AlignCenter);
    m_lblPage = Named(new QLabel(this), IDC_PAGE_LABEL);
    m_btnReAudit = MakePictureButton(this, IDC_REAUDIT, 431, QStringLiteral("重审"));
    m_btnDelete = MakePictureButton(this, IDC_DELETE, 404, QStringLiteral("删除"));
    m_btnPutIn = MakePictureButton(this, IDC_PUTIN, 403, QStringLiteral("入库"));
    m_group = Named(new QGroupBox(QStringLiteral("自动审核结果"), this), IDC_GROUP);
    m_lblNote = Named(new QLabel(this), IDC_NOTE);
    m_lblNote->setStyleSheet(QStringLiteral("color: red; background: transparent;"));
    m_tab = Named(new QTabWidget(this), IDC_TAB);
    m_tab->setTabPosition(QTabWidget::South);
    m_dlgWaiting = new CDlgWaitingImg(this);
    m_dlgProgress = new CDlgProgress(this);
    m_timer1.setObjectName(QStringLiteral("refreshTimer1"));
    m_timer2.setObjectName(QStringLiteral("refreshTimer2"));
    // Timer 2's interval is set once here from kRefreshTimer2Ms.
    m_timer2.setInterval(kRefreshTimer2Ms);

    // The tooltips only show the shortcut text; they bind no key.
    const std::pair<QWidget*, const char*> tips[] = {
        {m_btnFirst, "Ctrl + PageUp"}, {m_btnLast, "Ctrl + PageDown"}, {m_btnPrev, "PageUp"},
        {m_btnNext, "PageDown"},       {m_chkSelectAll, "Ctrl + A"},   {m_btnDelete, "Delete"},
        {m_btnPutIn, "Ctrl + Enter"}};
    for (const auto& [widget, tip] : tips)
        widget->setToolTip(QString::fromLatin1(tip));
}

void CViewBillInputPurchase::ConnectControls()
{
    // Each button is paired with its handler, so one loop connects every clicked signal.
    const std::pair<CGdipButton*, void (CViewBillInputPurchase::*)()> buttons[] = {
        {m_btnScanner, &CViewBillInputPurchase::OnBnClickedScannerInput},
        {m_btnBarcode, &CViewBillInputPurchase::OnBnClickedBarcodeInput},
        {m_btnExcel, &CViewBillInputPurchase::OnBnClickedExcelInput},
        {m_btnManual, &CViewBillInputPurchase::OnBnClickedManualInput},
        {m_btnImages, &CViewBillInputPurchase::OnBnClickedImageInput},
        {m_btnFirst, &CViewBillInputPurchase::OnBnClickedFirstPage},
        {m_btnPrev, &CViewBillInputPurchase::OnBnClickedPrevPage},
        {m_btnNext, &CViewBillInputPurchase::OnBnClickedNextPage},
        {m_btnLast, &CViewBillInputPurchase::OnBnClickedLastPage},
        {m_btnReAudit, &CViewBillInputPurchase::OnBnClickedReAudit},
        {m_btnDelete, &CViewBillInputPurchase::OnBnClickedDelete},
        {m_btnPutIn, &CViewBillInputPurchase::OnBnClickedPutIn}};
    for (const auto& [button, handler] : buttons)
        connect(button, &QAbstractButton::clicked, this, handler);
    connect(m_chkSelectAll, &QAbstractButton::clicked, this,
            &CViewBillInputPurchase::OnBnClickedSelectAllPages);
    connect(m_comboState, &QComboBox::activated, this, &CViewBillInputPurchase::OnCbnSelchangeFilter);
    connect(m_comboWay, &QComboBox::activated, this, &CViewBillInputPurchase::OnCbnSelchangeFilter);
    connect(m_list, &CListCtrlCl::itemCheckChanged, this, &CViewBillInputPurchase::OnListCheckChanged);
    connect(m_list, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { OnNMDblclkList(row); });
    // currentCellChanged also fires when only the column changes; comparing rows calls
    // OnRowSelected only when the row changes.
    connect(m_list, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous, int) {
        if (row != previous)
            OnRowSelected(row);
    });
    QHeaderView* header = m_list->horizontalHeader();
    // A click on the first header column toggles check-all; clicks on other columns are ignored
    // here.
    connect(header, &QHeaderView::sectionClicked, this, [this](int column) {
        if (column == 0)
            OnHeaderCheckAll();
    });
    // The save is posted, not called, so it runs from the event loop after the header has finished
    // moving the column; event() turns it into OnSaveColumnOrder.
    connect(m_list, &CListCtrlCl::columnOrderChanged, this,
            [this] { QCoreApplication::postEvent(this, new AppMessageEvent(WM_SAVE_COLUMN_ORDER)); });
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QWidget::customContextMenuRequested, this, [this](const QPoint&) {
        // A new menu is built for each request and deleted later, once exec has returned.
        QMenu* menu = BuildColumnMenu();
        menu->exec(QCursor::pos());
        menu->deleteLater();
    });
    connect(m_tab, &QTabWidget::currentChanged, this, &CViewBillInputPurchase::OnTcnSelchangeImageTab);
    connect(&m_timer1, &QTimer::timeout, this, &CViewBillInputPurchase::OnTimer1);
    connect(&m_timer2, &QTimer::timeout, this, &CViewBillInputPurchase::OnTimer2);
    // The view filters its own events and those of every child that exists now; children made
    // later are not filtered.
    installEventFilter(this);
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

void CViewBillInputPurchase::FillFilterCombos()
{
    // Clearing first lets the combos be refilled without duplicates; index 0, 全部, is the
    // unfiltered choice that ResetFilterCombos selects.
    m_comboState->clear();
    m_comboState->addItems({QStringLiteral("全部"), QStringLiteral("查验成功"), QStringLiteral("查验失败"),
                            QStringLiteral("人工审核")});
    m_comboWay->clear();
    m_comboWay->addItems({QStringLiteral("全部"), QStringLiteral("扫描仪录入"), QStringLiteral("EXCEL录入"),
                          QStringLiteral("手动录入"), QStringLiteral("图片录入")});
    ResetFilterCombos();
}

void CViewBillInputPurchase::ResetFilterCombos()
{
    m_comboState->setCurrentIndex(0);
    m_comboWay->setCurrentIndex(0);
}

void CViewBillInputPurchase::OnInitialUpdate()
{
    // These two steps run on every call; the rest runs only once, guarded by m_bInitDone.
    m_btnBarcode->hide();
    m_lblNote->clear();
    if (m_bInitDone)
        return;
    m_bInitDone = true;
    LayoutControls();
    FillFilterCombos();
    BuildListColumns();
    // Rows per page come from the list's height and are at least 1, so page 1 is never asked for
    // with zero rows.
    m_nPerPage = std::max(1, m_list->GetRowsPerPage());
    QList<InvoiceRecord> records;
    // With no value, or -1, the list stays empty and the preview pages are not created.
    const std::optional<int> code = RequestPage(1, m_nPerPage, records);
    if (!code || *code == -1)
        return;
    m_vecPageRecords = records;
    for (int i = 0; i < m_vecPageRecords.size(); ++i)
        FillListRow(m_vecPageRecords[i], true, i);
    AutoSizeColumns();
    UpdatePageLabel();
    m_editPage->setText(QString::number(m_nCurPage));
    CreatePreviewPages();
}

void CViewBillInputPurchase::CreatePreviewPages()
{
    m_pageImage = new CPageBillInputShowImage;
    m_pageVirtual = new CPageBillInputShowVirtualImage;
    m_tab->addTab(m_pageImage, QStringLiteral("原始图片"));
    m_tab->addTab(m_pageVirtual, QStringLiteral("虚拟图片"));
    // The blocker keeps setCurrentIndex(1) from emitting currentChanged, so OnTcnSelchangeImageTab
    // does not run while the virtual page is first selected.
    const QSignalBlocker block(m_tab);
    m_tab->setCurrentIndex(1);
    // Either an image path or a non-zero id counts as a current record.
    if (!m_CurRecord.imgPath.isEmpty() || m_CurRecord.id != 0)
        OnRowSelected(m_list->GetSelectedItem()); // the first row was selected before the pages existed
}

void CViewBillInputPurchase::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_bInitDone)
        LayoutControls();
}

void CViewBillInputPurchase::LayoutControls()
{
    // The height is split into twelfths: the top band of height h holds the input buttons, the
    // second band the filters, and the list starts at 2h.
    const int W = width(), H = height(), h = H / 12;
    const double s = g_dDpiScale < 1.0 ? 1.0 : g_dDpiScale;
    // Buttons are 60% of the band's height with a fixed width-to-height ratio: H=600 gives h=50,
    // bh=30 and bw=65.
    const int bh = static_cast<int>(h * 0.6), bw = static_cast<int>(bh * 2.173913);
    int x = 15;
    for (CGdipButton* button : {m_btnScanner, m_btnExcel, m_btnManual, m_btnImages}) {
        button->setGeometry(x, (h - bh) / 2, bw, bh);
        x += bw + 20;
    }
    // The barcode button takes the slot after the four input buttons, though OnInitialUpdate hides
    // it.
    m_btnBarcode->setGeometry(x, (h - bh) / 2, bw, bh);
    // y0 centres the 25-pixel filter row in the second band; each combo is a tenth of the width.
    const int y0 = (3 * h - 25) / 2, c = static_cast<int>(W * 0.1);
    const QSize box = m_chkSelectAll->sizeHint();
    m_chkSelectAll->setGeometry(5, y0, box.width(), std::max(box.height(), 25));
    m_lblState->setGeometry(box.width() + 45, y0 + 2, m_lblState->sizeHint().width(), 21);
    m_comboState->setGeometry(m_lblState->geometry().right() + 4, y0, c, 25);
    m_lblWay->setGeometry(m_comboState->geometry().right() + 41, y0 + 2, m_lblWay->sizeHint().width(), 21);
    m_comboWay->setGeometry(m_lblWay->geometry().right() + 4, y0, c, 25);
    // The list takes ten elevenths of the height below 2h, rounded down to a multiple of ten:
    // H=600 gives (500/11)*10 = 450.
    const int L = ((H - 2 * h) / 11) * 10;
    m_list->setGeometry(5, 2 * h, static_cast<int>(W * 0.5 - 10), L);
    // The pager row uses 40% of the height left below the list: 600-100-450 = 50 gives ph=20,
    // pw=45 and gap g=5, and y1=565 centres it in that strip.
    const int ph = static_cast<int>((H - 2 * h - L) * 0.4), pw = static_cast<int>(ph * 2.2857143), g = pw / 8;
    const int y1 = (H - ph + 2 * h + L) / 2;
    x = 10;
    for (QWidget* widget : {static_cast<QWidget*>(m_btnFirst), static_cast<QWidget*>(m_btnPrev),
                            static_cast<QWidget*>(m_editPage), static_cast<QWidget*>(m_btnNext),
                            static_cast<QWidget*>(m_btnLast)}) {
        // The page edit is two thirds as tall as the pager buttons, 13 pixels for ph=20, and sits
        // 3 pixels lower.
        if (widget == m_editPage) {
            const int eh = 2 * ph / 3, ew = static_cast<int>(2.2857143 * eh);
            m_editPage->setGeometry(x, y1 + 3, ew, eh);
            x += ew + g;
            continue;
        }
        widget->setGeometry(x, y1, pw, ph);
        x += pw + g;
    }
    // The label is as wide as a sample text, so four-digit page counts and six-digit row counts
    // fit without another layout.
    m_lblPage->setGeometry(x, y1 + 5,
                           m_lblPage->fontMetrics().horizontalAdvance(QStringLiteral("共0000页  000000条")),
                           std::max(ph - 10, m_lblPage->sizeHint().height()));
    // These buttons are placed from the left half's right edge leftwards, so 入库 is nearest the
    // middle and 重审 farthest from it.
    x = static_cast<int>(W * 0.5 - pw - g);
    for (CGdipButton* button : {m_btnPutIn, m_btnDelete, m_btnReAudit}) {
        button->setGeometry(x, y1, pw, ph);
        x -= pw + g;
    }
    const int right = static_cast<int>(W * 0.5 + 5), rw = static_cast<int>(W * 0.5 - 10);
    // The right half holds the result group over its top part and the image tabs below it,
    // starting at H*0.23+h+5.
    m_group->setGeometry(right, h + 5, rw, static_cast<int>(H * 0.23 - 10));
    m_lblNote->setGeometry(right + 10, h + 30, rw - 20, static_cast<int>(17 * s) + 4);
    m_tab->setGeometry(right, static_cast<int>(H * 0.23 + h + 5), rw, static_cast<int>(H * 0.77 - h - 15));
    // m_dScale keeps the same clamped scale that sized the note label.
    m_dScale = s;
}

void CViewBillInputPurchase::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QPen(QColor(99, 191, 239), 2));
    // The lines match LayoutControls: a horizontal one under the top band at H/12 and a vertical
    // one at mid-width between the list and the preview.
    const int h = height() / 12;
    painter.drawLine(0, h, width(), h);
    painter.drawLine(width() / 2, h, width() / 2, height());
}

bool CViewBillInputPurchase::event(QEvent* event)
{
    // Custom event types are turned into member calls here; returning true marks them handled so
    // QWidget::event never sees them.
    if (event->type() == WM_SAVE_COLUMN_ORDER) {
        OnSaveColumnOrder();
        return true;
    }
    if (event->type() == WM_SHOW_PROGRESS) {
        // The progress dialog is opened from the event loop, not inside the code that posted the
        // request.
        m_dlgProgress->DoModal();
        return true;
    }
    return QWidget::event(event);
}

void CViewBillInputPurchase::PostToUi(std::function<void()> work)
{
    // The view is the context object, so Qt drops the call if the view is deleted first; the
    // m_bStop check also drops work that arrives once closing has begun.
    QMetaObject::invokeMethod(
        this,
        [this, work = std::move(work)] {
            if (!m_bStop)
                work();
        },
        Qt::QueuedConnection);
}
