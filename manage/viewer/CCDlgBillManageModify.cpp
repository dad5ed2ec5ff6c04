/*
 * Invoice-detail dialog: it shows one invoice's original picture, a virtual page drawn from the
 * record, and optional tabs for the check voucher and attachments, next to its check-result tags,
 * recheck label, details and reimbursement text. The first show lays out the controls, adds the
 * two fixed tabs and queues LoadShownRecord, which fetches the files on a worker through WaitOffUi
 * and fills the pages. Extra tab pages are kept in m_mapTabPages, keyed by their tab text, and the
 * current tab's text decides which page shows and which page the tools act on. Previous and next
 * walk m_vecRecords by id and fetch the new files before m_record is replaced. An application-wide
 * event filter maps Ctrl+S, Ctrl+P, PageUp and PageDown onto the buttons.
 */
#include "manage/viewer/CCDlgBillManageModify.h"

#include "cloud/requests/CPurchaseRequests.h"
#include "core/Folders.h"
#include "core/config/SystemSettingInfo.h"
#include "manage/viewer/DetailsPanelText.h"
#include "render/image/CPageBillInputShowImage.h"
#include "render/image/CPageBillManageShowImage.h"
#include "render/pages/CPageBillManageShowVirtualImage.h"
#include "shell/account/ButtonPictures.h"
#include "shell/controls/CGdipButton.h"
#include "shell/controls/CImageButton.h"
#include "shell/controls/OffUiCall.h"
#include "shell/print/CloudPicture.h"

#include <QApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QTabBar>
#include <QToolTip>

namespace {

// These texts are also what OnTcnSelchangeTab and the tool handlers compare the current tab's text
// against; the two fixed tabs always sit at indexes 0 and 1.
const QString kOriginalTab = QStringLiteral("原始图片");
const QString kVirtualTab = QStringLiteral("虚拟图片");
const QString kVoucherTab = QStringLiteral("查验凭证");
// GetCurrentTabText cuts a tab's text to this many characters before it is compared or looked up.
constexpr int kMaxTabText = 32;

int Scaled(double value)
{
    // Truncates after scaling, e.g. 30 at a scale of 1.5 gives 45, and 25 at 1.25 gives 31.
    return static_cast<int>(value * g_dDpiScale);
}

QLabel* MakeLabel(QWidget* parent, int id, const QColor& colour)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::number(id));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

QPlainTextEdit* MakeReadOnlyEdit(QWidget* parent, int id)
{
    auto* edit = new QPlainTextEdit(parent);
    edit->setObjectName(QString::number(id));
    edit->setReadOnly(true);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return edit;
}

// The font "宋体" whose pixel height fills a label.
void FitLabelFont(QLabel* label, double share)
{
    QFont font(QStringLiteral("宋体"));
    // E.g. a 25 px label with a share of 0.8 gets a 20 px font; the floor of 1 keeps a label of
    // zero height from getting a zero size.
    font.setPixelSize(std::max(1, static_cast<int>(label->height() * share)));
    label->setFont(font);
}

} // namespace

CCDlgBillManageModify::CCDlgBillManageModify(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("发票详情"));
    CreateControls();
    // Installed on the application so key presses sent to any child widget reach eventFilter,
    // which keeps only those meant for this dialog; the destructor removes it.
    qApp->installEventFilter(this);
}

CCDlgBillManageModify::~CCDlgBillManageModify()
{
    qApp->removeEventFilter(this);
    for (CImageButton* tag : m_vecCheckButtons)
        delete tag;
    for (auto& [text, page] : m_mapTabPages)
        delete page;
}

void CCDlgBillManageModify::CreateControls()
{
    // The tabs sit under the pages (LayoutControls places the bar below the page area) and keep
    // their text width instead of stretching.
    m_tab = new QTabBar(this);
    m_tab->setObjectName(QString::number(kIdTab));
    m_tab->setShape(QTabBar::RoundedSouth);
    m_tab->setExpanding(false);
    m_pageArea = new QWidget(this);
    m_pageArea->setObjectName(QStringLiteral("pageArea"));
    m_pageArea->setAutoFillBackground(true);
    m_pageVirtual = new CPageBillManageShowVirtualImage(m_pageArea);
    m_pageImage = new CPageBillManageShowImage(m_pageArea);

    m_grpCheck = new QGroupBox(QStringLiteral("审核状态"), this);
    m_grpCheck->setObjectName(QString::number(kIdCheckGroup));
    m_tagArea = new QScrollArea(m_grpCheck);
    m_tagArea->setFrameShape(QFrame::NoFrame);
    m_tagArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The canvas gets its parent from setWidget; ShowCheckResults resizes it to the rows of tags
    // it places.
    m_tagCanvas = new QWidget;
    m_tagArea->setWidget(m_tagCanvas);

    m_lblRecheck = MakeLabel(this, kIdRecheck, QColor(255, 0, 0));
    m_lblBillName = MakeLabel(this, kIdBillName, QColor(0, 0, 255));
    m_editDetails = MakeReadOnlyEdit(this, kIdDetails);
    m_editReimbInfo = MakeReadOnlyEdit(this, kIdReimbInfo);

    m_btnRotateRight = MakePictureButton(this, kIdRotateRight, 482, QStringLiteral("向右"));
    m_btnRotateLeft = MakePictureButton(this, kIdRotateLeft, 481, QStringLiteral("向左"));
    m_btnZoomIn = MakePictureButton(this, kIdZoomIn, 529, QStringLiteral("放大"));
    m_btnZoomOut = MakePictureButton(this, kIdZoomOut, 530, QStringLiteral("缩小"));
    m_btnRestore = MakePictureButton(this, kIdRestore, 528, QStringLiteral("复原"));
    m_btnSaveAs = MakePictureButton(this, kIdSaveAs, 522, QStringLiteral("另存为"));
    m_btnPrevious = MakePictureButton(this, kIdPrevious, 486, QStringLiteral("上一页"));
    m_btnNext = MakePictureButton(this, kIdNext, 485, QStringLiteral("下一页"));
    m_btnPrint = MakePictureButton(this, kIdPrint, 484, QStringLiteral("打印"));
    m_btnClose = MakePictureButton(this, kIdClose, 480, QStringLiteral("关闭"));
    // The tooltips name the keys that eventFilter routes to these buttons; Escape closes through
    // QDialog's own reject.
    m_btnSaveAs->setToolTip(QStringLiteral("Ctrl + S"));
    m_btnPrevious->setToolTip(QStringLiteral("PageUp"));
    m_btnNext->setToolTip(QStringLiteral("PageDown"));
    m_btnClose->setToolTip(QStringLiteral("ESC"));
    m_btnPrint->setToolTip(QStringLiteral("Ctrl + P"));

    connect(m_tab, &QTabBar::currentChanged, this, &CCDlgBillManageModify::OnTcnSelchangeTab);
    connect(m_btnRotateRight, &QAbstractButton::clicked, this,
            &CCDlgBillManageModify::OnBnClickedRotateRight);
    connect(m_btnRotateLeft, &QAbstractButton::clicked, this, &CCDlgBillManageModify::OnBnClickedRotateLeft);
    connect(m_btnZoomIn, &QAbstractButton::clicked, this, &CCDlgBillManageModify::OnBnClickedZoomIn);
    connect(m_btnZoomOut, &QAbstractButton::clicked, this, &CCDlgBillManageModify::OnBnClickedZoomOut);
    connect(m_btnRestore, &QAbstractButton::clicked, this, &CCDlgBillManageModify::OnBnClickedRestore);
    connect(m_btnSaveAs, &QAbstractButton::clicked, this, &CCDlgBillManageModify::OnBnClickedSaveAs);
    connect(m_btnPrevious, &QAbstractButton::clicked, this, &CCDlgBillManageModify::OnBnClickedPrevious);
    connect(m_btnNext, &QAbstractButton::clicked, this, &CCDlgBillManageModify::OnBnClickedNext);
    connect(m_btnPrint, &QAbstractButton::clicked, this, &CCDlgBillManageModify::OnBnClickedPrint);
    connect(m_btnClose, &QAbstractButton::clicked, this, &QDialog::reject);
    offui::MarkAsCloseControl(m_btnClose); // pressed while a picture comes, it closes after the wait
}

void CCDlgBillManageModify::showEvent(QShowEvent* event)
{
    // Runs only on the first show; OnInitDialog sets m_bInitDone, so later shows skip it.
    if (!m_bInitDone)
        OnInitDialog();
    QDialog::showEvent(event);
}

void CCDlgBillManageModify::OnInitDialog()
{
    m_bInitDone = true;
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        // Takes 90% of the available width with 5% on each side and 80% of its height from 10%
        // down, e.g. a 1920x1040 area at 0,0 gives 96,104 sized 1728x832.
        setGeometry(area.x() + area.width() / 20, area.y() + area.height() / 10, area.width() * 9 / 10,
                    area.height() * 8 / 10);
    }
    LayoutControls();
    // Called after the first layout so the tag area already has the size its rows and wrap width
    // are computed from.
    ShowCheckResults(m_record.linkInfo);
    {
        // Adding the first tab makes it current, which would otherwise run OnTcnSelchangeTab
        // before any page is filled.
        const QSignalBlocker block(m_tab);
        m_tab->addTab(kOriginalTab);
        m_tab->addTab(kVirtualTab);
    }
    LayoutControls(); // the tabs have their height now: the pages end above them
    // The rest waits for the service: it runs once the window shows.
    QMetaObject::invokeMethod(this, &CCDlgBillManageModify::LoadShownRecord, Qt::QueuedConnection);
}

// The record and the source settings are copied into the worker's lambda, so the worker never
// reads the dialog's members. An empty result leaves the caller's state untouched. panelFirst is
// false on the first load and true when moving between records.
std::optional<ViewerRecordFiles> CCDlgBillManageModify::FetchFiles(const InvoiceRecord& record,
                                                                   bool panelFirst)
{
    ViewerRecordSource from;
    from.source = m_nSource;
    from.annexRecords = m_vecAnnexRecords;
    from.returnVoucher = g_SystemSetting.invoiceSetups.returnVoucher == 1;
    from.panelFirst = panelFirst;
    return WaitOffUi(this, [record, from] { return FetchViewerRecordFiles(record, from); });
}

void CCDlgBillManageModify::LoadShownRecord()
{
    const std::optional<ViewerRecordFiles> files = FetchFiles(m_record, false);
    if (!files)
        return;
    // On the first load only the two fixed tabs exist, so BuildImageTabs needs no clean-up;
    // ChooseFirstPage then hides the new pages and picks the starting tab.
    m_vecShownFiles = files->files;
    ShowOriginalImage(files->picture);
    m_pageVirtual->SetBillInfo(m_record);
    BuildImageTabs(false, *files);
    ChooseFirstPage();
    FillPanel(files->panel);
    SetPreviousNext();
}

void CCDlgBillManageModify::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    LayoutControls();
}

// Places every control relative to a client rectangle inset 15 px. The tools run left to right at
// steps of s + 10, e.g. with s = 30 at L, L+40, ..., L+160, and the bill name starts at L + 6s +
// 60 and ends near 58% of the width.
void CCDlgBillManageModify::LayoutControls()
{
    const int s = Scaled(30), b = Scaled(80), h = Scaled(25);
    const QRect client = rect().adjusted(15, 15, -15, -15);
    const int L = client.left(), T = client.top(), W = client.width(), H = client.height();
    CGdipButton* tools[] = {m_btnRotateRight, m_btnRotateLeft, m_btnZoomIn, m_btnZoomOut, m_btnRestore};
    for (int i = 0; i < 5; ++i)
        tools[i]->setGeometry(L + i * (s + 10), T, s, s);
    m_lblBillName->setGeometry(L + 6 * s + 60, T, std::max(0, static_cast<int>(0.58 * W + L - 6 * s - 60)),
                               s);

    // The left 60% holds the page area, inset 2 px, with the tab bar under it; every direct child
    // of the page area, fixed or mapped, is sized to fill it.
    const int tabTop = T + s + 10;
    const int tabWidth = static_cast<int>(0.6 * W);
    const int tabHeight = m_tab->sizeHint().height();
    const int pageBottom = client.bottom() - tabHeight - 2;
    const QSize oldPage = m_pageArea->size();
    m_pageArea->setGeometry(L + 2, tabTop + 2, tabWidth - 4, std::max(0, pageBottom - tabTop - 2));
    m_tab->setGeometry(L, pageBottom, tabWidth, tabHeight);
    for (QWidget* page : m_pageArea->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        page->setGeometry(m_pageArea->rect());
    // Pictures are refitted only when the page area actually changed size, so a layout at the same
    // size leaves the current zoom alone.
    if (m_pageArea->size() != oldPage)
        RefitPictures();

    // The right column starts at 61% of the width and is 39% wide: the check group takes the top
    // 35% of the height, the recheck label sits just under it at 5% high, and the text starts at
    // 41%.
    const int right = L + static_cast<int>(0.61 * W), side = static_cast<int>(0.39 * W);
    m_grpCheck->setGeometry(right, T, side, static_cast<int>(0.35 * H));
    const int textHeight = m_grpCheck->fontMetrics().height();
    m_tagArea->setGeometry(
        QRect(QPoint(25, textHeight + 5), m_grpCheck->size() - QSize(30, textHeight + 10)));
    m_lblRecheck->setGeometry(L + static_cast<int>(0.62 * W), T + static_cast<int>(0.351 * H), side,
                              static_cast<int>(0.05 * H));
    const int detailsTop = T + static_cast<int>(0.41 * H);
    // For input type 1 the details edit takes the whole remaining height above the buttons and the
    // reimbursement edit is hidden; otherwise the reimbursement edit takes 20% and the details
    // start at 61%.
    if (m_record.inputType == 1) {
        m_editDetails->setGeometry(right, detailsTop, side, static_cast<int>(0.59 * H) - h);
        m_editReimbInfo->hide();
    } else {
        m_editReimbInfo->setGeometry(right, detailsTop, side, static_cast<int>(0.2 * H) - 5);
        m_editReimbInfo->show();
        m_editDetails->setGeometry(right, T + static_cast<int>(0.61 * H), side,
                                   static_cast<int>(0.39 * H) - h);
    }
    // Done after the geometry, since the font size is taken from each label's new height.
    FitLabelFont(m_lblRecheck, 1.0);
    FitLabelFont(m_lblBillName, 0.8);

    CGdipButton* actions[] = {m_btnSaveAs, m_btnPrevious, m_btnNext, m_btnPrint, m_btnClose};
    // The five action buttons are right-aligned with 10 px gaps and a 10 px margin, e.g. b = 80
    // puts the first at width - 450.
    int x = width() - 10 - 5 * b - 4 * 10;
    for (CGdipButton* button : actions) {
        button->setGeometry(x, height() - 15 - h, b, h);
        x += b + 10;
    }
}

void CCDlgBillManageModify::RefitPictures()
{
    // The original page and every mapped page are refitted; the virtual page is not.
    m_pageImage->FitToClient();
    for (auto& [text, page] : m_mapTabPages)
        page->FitToClient();
}

bool CCDlgBillManageModify::GetCurrentTabText(QString& text) const
{
    if (m_tab->currentIndex() < 0)
        return false;
    // currentIndex is -1 when the bar has no tabs, and then no text is given.
    text = m_tab->tabText(m_tab->currentIndex()).left(kMaxTabText);
    return true;
}

CPageBillInputShowImage* CCDlgBillManageModify::MappedPage(const QString& tab) const
{
    const auto found = m_mapTabPages.find(tab);
    // The two fixed tabs are not in the map, so they give null here.
    return found == m_mapTabPages.end() ? nullptr : found->second;
}

void CCDlgBillManageModify::ShowOriginalImage(const QString& picture)
{
    // A missing picture is loaded at angle 0 rather than at the record's angle.
    if (picture.isEmpty())
        m_pageImage->LoadImage(DownloadFailedPicture(), 0); // never a previous invoice's picture
    else
        m_pageImage->LoadImage(picture, m_record.angle);
    m_pageImage->FitToClient();
}

// With cleanUp, every tab from index 2 on is removed and its page deleted, keeping the two fixed
// tabs. The voucher tab comes first, then the attachments numbered from 1 in the order given.
void CCDlgBillManageModify::BuildImageTabs(bool cleanUp, const ViewerRecordFiles& files)
{
    if (cleanUp) {
        for (auto& [text, page] : m_mapTabPages)
            delete page;
        m_mapTabPages.clear();
        const QSignalBlocker block(m_tab);
        for (int i = m_tab->count() - 1; i >= 2; --i)
            m_tab->removeTab(i);
    }
    auto addPage = [this](const QString& text, const QString& path, int angle) {
        {
            const QSignalBlocker block(m_tab);
            m_tab->addTab(text);
        }
        auto* page = new CPageBillInputShowImage(m_pageArea);
        page->setGeometry(m_pageArea->rect());
        // A page with an empty path is still created and mapped but holds no image;
        // ZoomShownPicture checks IsImageLoaded before zooming it.
        if (!path.isEmpty())
            page->LoadImage(path, angle, 1.0);
        page->FitToClient();
        // Each new page stays hidden until its tab is chosen in OnTcnSelchangeTab.
        page->hide();
        m_mapTabPages[text] = page;
    };
    if (files.voucherTab)
        addPage(kVoucherTab, files.voucher, 0);
    for (int n = 1; n <= files.attachments.size(); ++n)
        addPage(QStringLiteral("附件%1").arg(n), files.attachments[n - 1], m_record.angle);
    // After a clean-up the tab selection is reset here; the first load calls ChooseFirstPage
    // itself.
    if (cleanUp)
        ChooseFirstPage();
}

void CCDlgBillManageModify::ChooseFirstPage()
{
    // A record with no image path opens on the virtual tab (index 1) with the image tools off;
    // otherwise it opens on the original picture.
    const bool virtualFirst = m_record.imgPath.isEmpty();
    m_pageVirtual->setVisible(virtualFirst);
    m_pageImage->setVisible(!virtualFirst);
    for (auto& [text, page] : m_mapTabPages)
        page->hide();
    // The selection is set with signals blocked because the page visibility is already set above.
    const QSignalBlocker block(m_tab);
    m_tab->setCurrentIndex(virtualFirst ? 1 : 0);
    EnableImageTools(!virtualFirst);
}

void CCDlgBillManageModify::FillPanel(const ReimbursementPanel& panel)
{
    m_lblRecheck->setText(RecheckLabelText(m_record));
    SetDetailText(m_record);
    m_lblBillName->setText(panel.billName);
    // Line ends are turned into plain \n before the text goes into the edit; SetDetailText does
    // the same.
    m_editReimbInfo->setPlainText(QString(panel.info).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void CCDlgBillManageModify::SetDetailText(InvoiceRecord record)
{
    const QString text = BuildDetailText(record, g_SystemSetting.vecInvoiceType);
    m_editDetails->setPlainText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

// Places a tag for each result with a non-zero code, wrapping like words. The row height is a
// seventh of the area's height, the font is half a row and the icon four fifths. E.g. a 140 px
// area gives rows of 20, a 10 px font and 16 px icons, so a name 40 px wide makes a tag 72 px
// wide; it starts a new row when less than 72 px is left on the current one.
void CCDlgBillManageModify::ShowCheckResults(QList<InvoiceCheckResult> results)
{
    for (CImageButton* tag : m_vecCheckButtons)
        delete tag;
    m_vecCheckButtons.clear();
    const int areaWidth = std::max(1, m_tagArea->viewport()->width());
    const int row = std::max(1, m_tagArea->height() / 7);
    QFont font(QStringLiteral("黑体"));
    font.setPixelSize(std::max(1, static_cast<int>(row * 0.5)));
    const QFontMetrics metrics(font);
    const int icon = row * 4 / 5;
    int x = 0, top = 0;
    for (qsizetype i = 0; i < results.size(); ++i) {
        const InvoiceCheckResult& result = results[i];
        if (result.code == 0)
            continue;
        const int width = metrics.horizontalAdvance(result.name) + 2 * icon;
        if (areaWidth - x < width) {
            top += row;
            x = 0;
        }
        const int kind = CheckTagKind(result.code);
        if (kind < 0)
            continue;
        auto* tag = new CImageButton(icon);
        // The id comes from the result's index in the list, skipped results included.
        tag->Create(result.name, QRect(x, top, width, row), m_tagCanvas, kFirstTagId + static_cast<int>(i),
                    kind, font.pixelSize(), static_cast<int>(icon * 0.2));
        tag->SetBkColor(palette().color(QPalette::Button));
        tag->setToolTip(result.msg);
        tag->show();
        m_vecCheckButtons.push_back(tag);
        x += width;
    }
    // The canvas is as wide as the viewport and as tall as the rows used, which lets the scroll
    // area scroll vertically only.
    m_tagCanvas->resize(areaWidth, top + row);
}

void CCDlgBillManageModify::OnTcnSelchangeTab()
{
    QString text;
    if (!GetCurrentTabText(text))
        return;
    // Only the page whose text matches stays visible; the tools are turned off on the virtual tab
    // alone.
    m_pageImage->setVisible(text == kOriginalTab);
    m_pageVirtual->setVisible(text == kVirtualTab);
    for (auto& [key, page] : m_mapTabPages)
        page->setVisible(key == text);
    EnableImageTools(text != kVirtualTab);
}

void CCDlgBillManageModify::EnableImageTools(bool enable)
{
    for (CGdipButton* tool : {m_btnRotateRight, m_btnRotateLeft, m_btnZoomIn, m_btnZoomOut, m_btnRestore}) {
        tool->setEnabled(enable);
        // The button's own m_bDisabled flag is set together with the Qt state and repainted, as
        // SetPreviousNext also does.
        tool->m_bDisabled = !enable;
        tool->update();
    }
}

bool CCDlgBillManageModify::SendAngle(int angle)
{
    // Sources 1 and 2 are sent as they are; any other source is sent as "0".
    const QString inputType = m_nSource == 1   ? QStringLiteral("1")
                              : m_nSource == 2 ? QStringLiteral("2")
                                               : QStringLiteral("0");
    // The page turns once the service has the angle, so turns sent one after another keep their order.
    if (!WaitOffUi(this, [id = QString::number(m_record.id), angle, inputType] {
            CPurchaseRequests::ChangeAngle(id, QString::number(angle),
                                           inputType); // the answer is not examined
        }))
        return false;
    // The new angle is stored only once the wait returned; a false result leaves both the stored
    // angle and the shown picture as they were.
    m_record.angle = angle;
    return true;
}

void CCDlgBillManageModify::OnBnClickedRotateRight()
{
    QString text;
    if (!GetCurrentTabText(text))
        return;
    if (text == kOriginalTab) {
        // A negative angle is taken as 0. Right turns step back by 90 with wrap-around, e.g. 0
        // gives 270, 90 gives 0 and 180 gives 90.
        const int angle = std::max(0, m_record.angle);
        if (SendAngle(angle < 90 ? angle + 270 : angle - 90))
            m_pageImage->RotateRight();
    } else if (CPageBillInputShowImage* page = MappedPage(text)) {
        page->RotateRight();
    }
}

void CCDlgBillManageModify::OnBnClickedRotateLeft()
{
    QString text;
    if (!GetCurrentTabText(text))
        return;
    if (text == kOriginalTab) {
        // Left turns add 90 modulo 360, e.g. 0 gives 90 and 270 gives 0.
        if (SendAngle((std::max(0, m_record.angle) + 90) % 360))
            m_pageImage->RotateLeft();
    } else if (CPageBillInputShowImage* page = MappedPage(text)) {
        page->RotateLeft();
    }
}

// The two member pointers pick the same operation for each page type; the virtual tab and mapped
// pages without an image are left alone.
void CCDlgBillManageModify::ZoomShownPicture(void (CPageBillManageShowImage::*onOriginal)(),
                                             void (CPageBillInputShowImage::*onMapped)())
{
    QString text;
    if (!GetCurrentTabText(text))
        return;
    if (text == kOriginalTab)
        (m_pageImage->*onOriginal)();
    else if (CPageBillInputShowImage* page = MappedPage(text); page && page->IsImageLoaded())
        (page->*onMapped)();
}

void CCDlgBillManageModify::OnBnClickedZoomIn()
{
    ZoomShownPicture(&CPageBillManageShowImage::ZoomIn, &CPageBillInputShowImage::ZoomIn);
}

void CCDlgBillManageModify::OnBnClickedZoomOut()
{
    ZoomShownPicture(&CPageBillManageShowImage::ZoomOut, &CPageBillInputShowImage::ZoomOut);
}

void CCDlgBillManageModify::OnBnClickedRestore()
{
    ZoomShownPicture(&CPageBillManageShowImage::ResetZoom, &CPageBillInputShowImage::ResetZoom);
}

int CCDlgBillManageModify::CurrentIndex() const
{
    // Searches from the end, so with repeated ids the last match counts; -1 when the shown record
    // is not in the list.
    for (qsizetype k = m_vecRecords.size() - 1; k >= 0; --k)
        if (m_vecRecords[k].id == m_record.id)
            return static_cast<int>(k);
    return -1;
}

bool CCDlgBillManageModify::IsFirstShown() const
{
    // An empty list counts as both first and last, so both buttons are turned off.
    return m_vecRecords.isEmpty() || m_vecRecords.first().id == m_record.id;
}

bool CCDlgBillManageModify::IsLastShown() const
{
    return m_vecRecords.isEmpty() || m_vecRecords.last().id == m_record.id;
}

void CCDlgBillManageModify::SetPreviousNext()
{
    // An empty list has nowhere to go.
    for (auto [button, off] :
         {std::pair{m_btnPrevious, IsFirstShown()}, std::pair{m_btnNext, IsLastShown()}}) {
        button->setEnabled(!off);
        button->m_bDisabled = off;
        button->update();
    }
}

void CCDlgBillManageModify::MoveTo(int step)
{
    if (m_vecRecords.isEmpty())
        return;
    const int current = CurrentIndex();
    // A shown record that is not in the list jumps to the first record whatever the step;
    // otherwise e.g. index 3 with step -1 goes to 2, and moves past either end do nothing.
    const int target = current < 0 ? 0 : current + step;
    if (target < 0 || target >= m_vecRecords.size())
        return;
    const InvoiceRecord next = m_vecRecords[target];
    // The files are fetched before m_record changes, so an empty result keeps the dialog on the
    // current invoice.
    const std::optional<ViewerRecordFiles> files = FetchFiles(next, true);
    if (!files)
        return;
    m_record = next;
    m_vecShownFiles = files->files;
    ShowCheckResults(m_record.linkInfo);
    ShowOriginalImage(files->picture);
    m_pageVirtual->SetBillInfo(m_record);
    FillPanel(files->panel);
    // The layout is redone after m_record changes because the right column's shape depends on the
    // record's input type.
    LayoutControls();
    SetPreviousNext();
    // This removes the previous record's extra tabs and pages, adds the new ones, and picks the
    // starting tab.
    BuildImageTabs(true, *files);
    update();
    m_editDetails->setFocus();
}

void CCDlgBillManageModify::OnBnClickedPrevious()
{
    MoveTo(-1);
}

void CCDlgBillManageModify::OnBnClickedNext()
{
    MoveTo(1);
}

bool CCDlgBillManageModify::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses while the dialog is visible are looked at; every other event passes
    // through.
    if (event->type() != QEvent::KeyPress || !isVisible())
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // Keys sent to other windows are left alone; only this dialog and its descendants are handled.
    if (!widget || (widget != this && !isAncestorOf(widget)))
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool control = key->modifiers() & Qt::ControlModifier;
    if (control && key->key() == Qt::Key_S) {
        OnBnClickedSaveAs();
        return true;
    }
    if (control && key->key() == Qt::Key_P) {
        OnBnClickedPrint();
        return true;
    }
    // PageDown and PageUp are consumed even at an end of the list, so the focused widget never
    // gets them.
    if (!control && key->key() == Qt::Key_PageDown) {
        if (!IsLastShown())
            OnBnClickedNext();
        return true;
    }
    if (!control && key->key() == Qt::Key_PageUp) {
        if (!IsFirstShown())
            OnBnClickedPrevious();
        return true;
    }
    return false;
}
