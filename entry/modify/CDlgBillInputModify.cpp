/*
 * Shows one invoice record for review and editing. The left side holds tabs for the original
 * image, the virtual image, and voucher and attachment pages. The right side holds the auto-check
 * results and the field editor. RunForReview copies a request in, runs the dialog modally, then
 * copies back the result, the current record and the index. OnInitDialog runs once, from DoModal
 * or the first show, and loads the record into the editor and the tabs. In mode 1, paging walks
 * m_vecRecords by id and writes the current turn angle back before moving. Keys reach the dialog
 * through an application-wide event filter plus forwarded shortcut events.
 */
#include "entry/modify/CDlgBillInputModify.h"

#include "core/CodeTables.h"
#include "core/Folders.h"
#include "core/config/SystemSettingInfo.h"
#include "entry/edit/CDlgBillInputModifyEdit.h"
#include "render/image/CPageBillInputShowImage.h"
#include "render/pages/CPageBillInputShowVirtualImage.h"
#include "shell/CQuorvaneDoc.h"
#include "shell/WindowMessages.h"
#include "shell/account/ButtonPictures.h"
#include "shell/controls/CGdipButton.h"
#include "shell/controls/CImageButton.h"

#include <QApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>

namespace {

// The keys of the capture view's accelerator table, which the dialog swallows on its own controls.
bool IsTableKey(const QKeyEvent* event)
{
    // Delete, PageUp, PageDown, Left and Right count with or without modifiers. Return, Enter, E,
    // P, S and A count only with Ctrl.
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Delete:
    case Qt::Key_PageDown:
    case Qt::Key_PageUp:
    case Qt::Key_Left:
    case Qt::Key_Right:
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_E:
    case Qt::Key_P:
    case Qt::Key_S:
    case Qt::Key_A:
        return ctrl;
    default:
        return false;
    }
}

// Text inputs keep the table keys, so arrows and Delete still edit text.
bool IsTextInput(const QObject* object)
{
    return qobject_cast<const QLineEdit*>(object) || qobject_cast<const QTextEdit*>(object);
}

} // namespace

// The DPI scale is captured once here and used by every later layout. The half-turn button is
// created but stays hidden.
CDlgBillInputModify::CDlgBillInputModify(CQuorvaneDoc& doc, QWidget* parent) : QDialog(parent), m_doc(doc)
{
    setWindowTitle(QStringLiteral("修改发票信息"));
    m_dScale = g_dDpiScale;
    m_TabCtrl = new QWidget(this);
    m_TabCtrl->setObjectName(QString::number(IDC_TAB));
    m_TabBar = new QTabBar(m_TabCtrl);
    m_TabBar->setShape(QTabBar::RoundedSouth);
    m_TabBar->setExpanding(false);
    m_PageImage = new CPageBillInputShowImage(m_TabCtrl);
    m_PageVirtual = new CPageBillInputShowVirtualImage(m_TabCtrl);
    m_grpResults = new QGroupBox(QStringLiteral("自动审核结果"), this);
    m_grpResults->setObjectName(QString::number(IDC_GROUP_RESULTS));
    m_lblReason = new QLabel(this);
    m_lblReason->setObjectName(QString::number(IDC_STATIC_REASON));
    m_lblReason->setWordWrap(true);
    m_btnIgnore = MakeButton(IDC_BUTTON_IGNORE, "忽略本警告", 549);
    m_btnSave = MakeButton(IDC_BUTTON_SAVE, "保存并审核", 483, "Ctrl + Enter");
    m_btnCancel = MakeButton(IDC_BUTTON_CANCEL, "取消", 480, "ESC");
    m_btnPrevious = MakeButton(IDC_BUTTON_PREVIOUS, "上一页", 486, "PageUp");
    m_btnNext = MakeButton(IDC_BUTTON_NEXT, "下一页", 485, "PageDown");
    m_btnSaveAs = MakeButton(IDC_BUTTON_SAVE_AS, "另存为", 522, "Ctrl + S");
    m_btnZoomIn = MakeButton(IDC_BUTTON_ZOOM_IN, "放大", 529);
    m_btnZoomOut = MakeButton(IDC_BUTTON_ZOOM_OUT, "缩小", 530);
    m_btnRight = MakeButton(IDC_BUTTON_RIGHT, "向右", 482);
    m_btnLeft = MakeButton(IDC_BUTTON_LEFT, "向左", 481);
    m_btnRestore = MakeButton(IDC_BUTTON_RESTORE, "还原", 528);
    m_btnHalfTurn = new QPushButton(QStringLiteral("顺时针180°"), this);
    m_btnHalfTurn->setObjectName(QString::number(IDC_BUTTON_HALF_TURN));
    m_btnHalfTurn->hide();
    m_Editor = new CDlgBillInputModifyEdit(this);

    connect(m_btnSave, &CGdipButton::clicked, this, &CDlgBillInputModify::OnBnClickedSaveAndAudit);
    connect(m_btnCancel, &CGdipButton::clicked, this, &QDialog::reject);
    connect(m_btnIgnore, &CGdipButton::clicked, this, &CDlgBillInputModify::OnBnClickedIgnoreWarning);
    connect(m_btnPrevious, &CGdipButton::clicked, this, &CDlgBillInputModify::OnBnClickedPrevious);
    connect(m_btnNext, &CGdipButton::clicked, this, &CDlgBillInputModify::OnBnClickedNext);
    connect(m_btnSaveAs, &CGdipButton::clicked, this, &CDlgBillInputModify::OnBnClickedSaveAs);
    connect(m_btnLeft, &CGdipButton::clicked, this, &CDlgBillInputModify::OnBnClickedRotateLeft);
    connect(m_btnRight, &CGdipButton::clicked, this, &CDlgBillInputModify::OnBnClickedRotateRight);
    connect(m_btnZoomIn, &CGdipButton::clicked, this, &CDlgBillInputModify::OnBnClickedZoomIn);
    connect(m_btnZoomOut, &CGdipButton::clicked, this, &CDlgBillInputModify::OnBnClickedZoomOut);
    connect(m_btnRestore, &CGdipButton::clicked, this, &CDlgBillInputModify::OnBnClickedRestore);
    connect(m_TabBar, &QTabBar::currentChanged, this, &CDlgBillInputModify::OnTcnSelchangeTab);
    // Confirming a forced edit makes the current record editable and enables Save at once.
    connect(m_Editor, &CDlgBillInputModifyEdit::ForceEditConfirmed, this, [this] {
        m_bForceEdit = true;
        m_bEditable = true;
        SetButtonEnabled(m_btnSave, true);
    });
    // One filter sees every key of the dialog and its children.
    qApp->installEventFilter(this);
}

CDlgBillInputModify::~CDlgBillInputModify()
{
    // Removes the application-wide filter installed in the constructor.
    qApp->removeEventFilter(this);
    // The check tags belong to the dialog and are deleted here.
    qDeleteAll(m_vecCheckTags);
    ClearTabPages();
}

// Tab focus only, so clicking a button does not take focus from the editor. The optional tip names
// the button's shortcut.
CGdipButton* CDlgBillInputModify::MakeButton(int id, const char* text, int image, const char* tip)
{
    CGdipButton* button = MakePictureButton(this, id, image, QString::fromUtf8(text));
    button->setFocusPolicy(Qt::TabFocus);
    if (tip)
        button->setToolTip(QString::fromUtf8(tip));
    return button;
}

// The page is clamped to at least 1, so 0 or -3 become 1. Setting m_bLocalStore makes OnInitDialog
// read the stored angle from the local database.
void CDlgBillInputModify::SetQueryFilter(const QStringList& filter, int currentPage)
{
    m_strFilter = filter;
    m_nCapturePage = std::max(1, currentPage);
    m_bLocalStore = true;
}

// Initialises before exec. The later showEvent calls OnInitDialog again, but m_bInitDone makes
// that call return at once.
int CDlgBillInputModify::DoModal()
{
    OnInitDialog();
    return exec();
}

// The outcome is filled whether or not the dialog was accepted, so the caller also learns the
// record and index reached by paging.
ReviewOutcome CDlgBillInputModify::RunForReview(CQuorvaneDoc& doc, QWidget* parent,
                                                const ReviewRequest& request)
{
    CDlgBillInputModify dialog(doc, parent);
    dialog.m_vecRecords = request.records;
    dialog.m_CurRecord = request.current;
    dialog.m_nCurIndex = request.index;
    dialog.m_nOpenMode = request.mode;
    dialog.SetQueryFilter(request.filter, request.page);
    dialog.m_fnStoreResult = request.save;
    ReviewOutcome outcome;
    outcome.accepted = dialog.DoModal() == QDialog::Accepted;
    outcome.result = dialog.m_ResultRecord;
    outcome.current = dialog.m_CurRecord;
    outcome.index = dialog.m_nCurIndex;
    return outcome;
}

void CDlgBillInputModify::showEvent(QShowEvent* event)
{
    OnInitDialog();
    QDialog::showEvent(event);
}

// Editable when examineState is 3 or 7, or when the type is outside the listed set. Otherwise it
// is editable only if one of the three named checks failed. A type 1 record in state 0 with a
// failed OCR check is editable; the same record with every check passed is not.
bool CDlgBillInputModify::IsEditableRecord(const InvoiceRecord& record)
{
    if (record.examineState == 3 || record.examineState == 7)
        return true;
    static const QList<int> kRecognisedTypes{1, 2, 3, 4, 8, 10, 11, 14, 15, 21};
    if (!kRecognisedTypes.contains(record.invoiceType))
        return true;
    static const QStringList kChecks{QStringLiteral("OCR识别"), QStringLiteral("红章检测"),
                                     QStringLiteral("自动查验")};
    return std::any_of(record.linkInfo.begin(), record.linkInfo.end(), [](const InvoiceCheckResult& r) {
        return r.code == InvoiceCheckResult::Failed && kChecks.contains(r.name);
    });
}

void CDlgBillInputModify::OnInitDialog()
{
    if (m_bInitDone)
        return;
    m_bInitDone = true;
    // In memory only: every later reader of this run sees the voucher.
    g_SystemSetting.invoiceSetups.returnVoucher = 1;
    // Published right after the change so other readers see the new setting.
    PublishSystemSetting();
    m_lblReason->clear();
    // Computed before LoadRecord because the editor receives it.
    m_bEditable = IsEditableRecord(m_CurRecord);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        setGeometry(static_cast<int>(area.left() + 0.05 * area.width()),
                    static_cast<int>(area.top() + 0.1 * area.height()), static_cast<int>(0.9 * area.width()),
                    static_cast<int>(0.8 * area.height()));
    }
    // First layout without tabs; the second one, after the tabs exist, can size the tab bar from a
    // real tab.
    LayoutControls();
    m_Editor->LoadRecord(m_nAllowTravelLegs, m_bEditable, m_nOpenMode, m_CurRecord);
    if (m_nOpenMode == 1)
        UpdateSaveButton();
    ShowCheckResults(m_CurRecord.linkInfo);
    {
        // Adding the first tab makes it current, which would otherwise run OnTcnSelchangeTab
        // before any page is loaded.
        const QSignalBlocker block(m_TabBar);
        m_TabBar->addTab(QStringLiteral("原始图片"));
        m_TabBar->addTab(QStringLiteral("虚拟图片"));
    }
    LayoutControls();
    // State 4 skips loading the original image. A failure here or in the tab steps ends
    // initialisation early, before the paging buttons and angle are set.
    if (m_CurRecord.examineState != 4 && !LoadOriginalImage(false))
        return;
    m_PageVirtual->SetBillInfo(m_CurRecord);
    if (!AddVoucherTab(false) || !AddAttachmentTabs())
        return;
    // A record that is itself an attachment gets no add-attachment tab.
    if (m_CurRecord.invoiceType != kInvoiceAttachment)
        m_TabBar->addTab(QStringLiteral("添加附件"));
    ShowStartTab();
    UpdatePagingButtons();
    // The stored turn of a local record; a cloud vid may name an unrelated local row.
    if (m_bLocalStore) {
        int angle = 0;
        // The angle is overwritten only when the lookup returns 0.
        if (m_doc.m_dbManage.GetAngleByVid(angle, m_CurRecord.vid) == 0)
            m_CurRecord.angle = angle;
    }
    ApplyAngle(m_PageImage, m_CurRecord.angle);
    UpdateImageToolButtons();
}

void CDlgBillInputModify::LayoutControls()
{
    // At scale 1 with W=1000, the tab control is 600 wide, and the results box and editor start at
    // x+610 and are 390 wide. The bottom row runs right to left: Cancel ends at the right edge,
    // then Save 90 further left, then Next, Previous and Save As.
    const QRect rc = rect().adjusted(10, 10, -10, -10);
    const double s = m_dScale;
    const int W = rc.width(), H = rc.height();
    const int A = static_cast<int>(25 * s), B = static_cast<int>(80 * s), T = static_cast<int>(30 * s);
    const int right = rc.left() + W, bottom = rc.top() + H;
    CGdipButton* tools[] = {m_btnRight, m_btnLeft, m_btnZoomIn, m_btnZoomOut, m_btnRestore};
    // Tool buttons are 30 square at scale 1 and placed every 40, left to right: right turn, left
    // turn, zoom in, zoom out, restore.
    for (int i = 0; i < 5; ++i)
        tools[i]->setGeometry(rc.left() + i * (T + 10), rc.top(), T, T);
    m_TabCtrl->setGeometry(rc.left(), rc.top() + T + 10, static_cast<int>(0.6 * W), H - T - 10);
    m_grpResults->setGeometry(static_cast<int>(rc.left() + 0.61 * W), rc.top(), static_cast<int>(0.39 * W),
                              static_cast<int>(0.35 * H));
    m_Editor->setGeometry(static_cast<int>(rc.left() + 0.61 * W), static_cast<int>(rc.top() + 0.36 * H),
                          static_cast<int>(0.39 * W), static_cast<int>(0.63 * H - A));
    CGdipButton* bottomRow[] = {m_btnCancel, m_btnSave, m_btnNext, m_btnPrevious, m_btnSaveAs};
    for (int i = 0; i < 5; ++i)
        bottomRow[i]->setGeometry(right - (i + 1) * B - i * 10, bottom - A, B, A);
    // The tab buttons run along the bottom of the tab control, the pages above them.
    const QSize tabs = m_TabBar->sizeHint();
    const int tabH = m_TabBar->count() > 0 ? m_TabBar->tabRect(0).height() : tabs.height();
    m_TabBar->setGeometry(0, m_TabCtrl->height() - tabH, m_TabCtrl->width(), tabH);
    // Pages sit 2 inside the tab control and end above the tab bar.
    m_rcPage = QRect(2, 2, m_TabCtrl->width() - 4, m_TabCtrl->height() - 4 - tabH);
    m_PageImage->setGeometry(m_rcPage);
    m_PageVirtual->setGeometry(m_rcPage);
    for (const ImageTab& tab : m_mapTabPages)
        tab.page->setGeometry(m_rcPage);
}

// setEnabled and m_bDisabled are always changed together.
void CDlgBillInputModify::SetButtonEnabled(CGdipButton* button, bool enabled)
{
    button->setEnabled(enabled);
    button->m_bDisabled = !enabled;
    button->update();
}

void CDlgBillInputModify::UpdateSaveButton()
{
    // Save is enabled for editable records, for type 21, or when openMome is non-zero.
    SetButtonEnabled(m_btnSave, m_bEditable || m_CurRecord.invoiceType == 21 ||
                                    g_SystemSetting.invoiceSetups.openMome != 0);
}

bool CDlgBillInputModify::IsFirst() const
{
    // Mode 2 compares with the form's records and every other mode with m_vecRecords, always by
    // id.
    const QList<InvoiceRecord>& list = m_nOpenMode == 2 ? m_vecFormRecords : m_vecRecords;
    return !list.isEmpty() && list.first().id == m_CurRecord.id;
}

bool CDlgBillInputModify::IsLast() const
{
    const QList<InvoiceRecord>& list = m_nOpenMode == 2 ? m_vecFormRecords : m_vecRecords;
    return !list.isEmpty() && list.last().id == m_CurRecord.id;
}

// Both buttons are enabled first, and only mode 1 with a non-empty list disables them at the ends.
// In other modes both stay enabled.
void CDlgBillInputModify::UpdatePagingButtons()
{
    SetButtonEnabled(m_btnPrevious, true);
    SetButtonEnabled(m_btnNext, true);
    if (m_nOpenMode != 1 || m_vecRecords.isEmpty())
        return;
    if (IsFirst())
        SetButtonEnabled(m_btnPrevious, false);
    if (IsLast())
        SetButtonEnabled(m_btnNext, false);
}

QStringList CDlgBillInputModify::TabTexts() const
{
    QStringList texts;
    for (int i = 0; i < m_TabBar->count(); ++i)
        texts.append(m_TabBar->tabText(i));
    return texts;
}

int CDlgBillInputModify::GetCurrentTabText(QString& text) const
{
    const int index = m_TabBar->currentIndex();
    if (index < 0)
        return -1;
    // Returns -1 and leaves text unchanged when no tab is current. Otherwise the text is cut to 32
    // characters.
    text = m_TabBar->tabText(index).left(32);
    return 0;
}

void CDlgBillInputModify::SelectTab(int index)
{
    m_TabBar->setCurrentIndex(index);
}

void CDlgBillInputModify::UpdateImageToolButtons()
{
    QString text;
    // The image tools are disabled only on the virtual image tab. With no current tab they stay
    // enabled.
    const bool tools = GetCurrentTabText(text) != 0 || text != QStringLiteral("虚拟图片");
    for (CGdipButton* button : {m_btnZoomIn, m_btnZoomOut, m_btnRight, m_btnLeft, m_btnRestore})
        SetButtonEnabled(button, tools);
}

void CDlgBillInputModify::OnTcnSelchangeTab(int index)
{
    if (index < 0)
        return;
    const QString text = m_TabBar->tabText(index);
    // The add-attachment tab shows no page of its own.
    if (text == QStringLiteral("添加附件")) {
        // Queued: the editor runs once the tab switch has finished.
        QMetaObject::invokeMethod(this, &CDlgBillInputModify::OnReloadRecord, Qt::QueuedConnection);
        return;
    }
    if (text == QStringLiteral("原始图片"))
        ShowOnly(m_PageImage);
    else if (text == QStringLiteral("虚拟图片"))
        ShowOnly(m_PageVirtual);
    else
        ShowOnly(TabPage(text));
    UpdateImageToolButtons();
}

bool CDlgBillInputModify::event(QEvent* event)
{
    // Every forwarded shortcut event is consumed. Only Ctrl+S and Ctrl+Enter act; other pairs are
    // dropped.
    if (event->type() == WM_FORWARD_SHORTCUT) {
        const auto* message = static_cast<AppMessageEvent*>(event);
        if (message->WParam() == VK_CONTROL && message->LParam() == VK_KEY_S)
            OnBnClickedSaveAs();
        else if (message->WParam() == VK_CONTROL && message->LParam() == VK_RETURN)
            OnBnClickedSaveAndAudit();
        return true;
    }
    return QDialog::event(event);
}

// Keys pressed anywhere in the dialog outside the field editor (the editor forwards its own).
bool CDlgBillInputModify::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses while the dialog is visible are handled, and only for widgets in this
    // window outside the editor.
    if (event->type() != QEvent::KeyPress || !isVisible())
        return QDialog::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this || m_Editor->isAncestorOf(widget))
        return QDialog::eventFilter(watched, event);
    return HandleKey(watched, static_cast<QKeyEvent*>(event)) || QDialog::eventFilter(watched, event);
}

// Save As and Save-and-Audit keys always act. PageDown on the last record, or PageUp on the first,
// is consumed without paging. Plain Enter is always swallowed. Other table keys are swallowed
// except in text inputs: Left on a button is eaten, while Left in a line edit moves the cursor.
bool CDlgBillInputModify::HandleKey(QObject* watched, QKeyEvent* event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const int key = event->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (ctrl && key == Qt::Key_S) {
        OnBnClickedSaveAs();
        return true;
    }
    if (ctrl && enter) {
        OnBnClickedSaveAndAudit();
        return true;
    }
    if (!ctrl && key == Qt::Key_PageDown) {
        if (!IsLast())
            OnBnClickedNext();
        return true;
    }
    if (!ctrl && key == Qt::Key_PageUp) {
        if (!IsFirst())
            OnBnClickedPrevious();
        return true;
    }
    // Enter presses no button; the table's other keys stop at the dialog's own controls.
    if (enter && !ctrl)
        return true;
    return IsTableKey(event) && !IsTextInput(watched);
}

void CDlgBillInputModify::keyPressEvent(QKeyEvent* event)
{
    // Dropping Enter keeps QDialog from accepting through a default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(event);
}

void CDlgBillInputModify::OnBnClickedPrevious()
{
    Page(-1);
}

void CDlgBillInputModify::OnBnClickedNext()
{
    Page(1);
}

// In mode 1 the current record is found by id, taking the last match. Its angle is stored back,
// and the step is clamped to the list, so stepping back from index 0 stays at 0. A record not
// found in the list makes the first record current. Other modes reload the same record.
void CDlgBillInputModify::Page(int step)
{
    m_lblReason->update();
    m_bEditable = false;
    if (m_nOpenMode == 1 && !m_vecRecords.isEmpty()) {
        int found = -1;
        for (int i = 0; i < m_vecRecords.size(); ++i)
            if (m_vecRecords[i].id == m_CurRecord.id)
                found = i;
        int next = 0;
        if (found >= 0) {
            m_vecRecords[found].angle = m_CurRecord.angle;
            next = std::clamp(found + step, 0, static_cast<int>(m_vecRecords.size()) - 1);
        }
        m_CurRecord = m_vecRecords[next];
        m_nCurIndex = next;
    }
    m_bEditable = IsEditableRecord(m_CurRecord);
    UpdateSaveButton();
    ShowCheckResults(m_CurRecord.linkInfo);
    // If the image fails to load, the remaining steps are skipped, including the editor reload.
    if (!LoadOriginalImage(true))
        return;
    m_PageVirtual->SetBillInfo(m_CurRecord);
    ShowStartTab();
    UpdatePagingButtons();
    m_Editor->LoadRecord(m_nAllowTravelLegs, m_bEditable, m_nOpenMode, m_CurRecord);
    UpdateImageToolButtons();
    BuildImageTabs();
}
