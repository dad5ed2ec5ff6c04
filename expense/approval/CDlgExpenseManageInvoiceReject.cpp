/*
 * Shows one invoice of a form for review in a frameless tool window over the approver's list. It
 * holds a counter, rotate and zoom tools, an info box, the picture with arrows paging through the
 * invoice and its annexes, the earlier and current reject reasons, and reject, pass and exit
 * buttons. SetInvoice loads an invoice and its pages; ShowPage fetches each picture off the UI
 * thread through WaitOffUi and drops stale answers by a sequence number. Pass and reject change
 * the invoice's state and hand it to the list's ApplyReviewDecision, only once its picture has
 * been shown. Key presses in every child go through eventFilter to HandleKey, and dragging the
 * window's own area moves it.
 */
#include "expense/approval/CDlgExpenseManageInvoiceReject.h"

#include "cloud/CHttpsCommon.h"
#include "core/Folders.h"
#include "core/TextUtils.h"
#include "core/config/SystemSettingInfo.h"
#include "core/widgets/MessageBox.h"
#include "expense/approval/CViewExpenseManageList.h"
#include "expense/approval/ReviewInfoText.h"
#include "platform/pdf/PdfEngine.h"
#include "render/image/CPageBillInputShowImage.h"
#include "shell/account/ButtonPictures.h"
#include "shell/controls/CGdipButton.h"
#include "shell/controls/DialogControls.h"
#include "shell/controls/OffUiCall.h"

#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

namespace {

// Placeholder of the reason box while it is empty.
const QString kCueText = QStringLiteral("输入当前驳回原因。。。");

QPushButton* MakePush(QWidget* parent, int id, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::number(id));
    // Named by its numeric id like m_info; without focus, clicking it leaves the focus where it
    // was.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

CDlgExpenseManageInvoiceReject::CDlgExpenseManageInvoiceReject(CViewExpenseManageList* list)
    : QWidget(list, Qt::Tool | Qt::FramelessWindowHint), m_list(list)
{
    setObjectName(QStringLiteral("CDlgExpenseManageInvoiceReject"));
    // Shown without taking activation from the list that places it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAutoFillBackground(true);
    BuildControls();
    // Sized from the screen; the list places it.
    const QScreen* screen = this->screen();
    // s is the screen's logical dpi over 96; without a screen, 1 and a 1366 pixel width.
    const double s = screen ? screen->logicalDotsPerInch() / 96.0 : 1.0;
    const double W = 0.6 * (screen ? screen->geometry().width() : 1366);
    // Two reason rows, the image at 240:140 of 80% of the width, and a 4% margin: on a 1920 pixel
    // screen at 96 dpi, W is 1152 and H is 76 + 537.6 + 46, so 659.
    const double H = 2 * (18 * s + 20) + W * 0.8 * 140 / 240 + static_cast<int>(W * 0.04);
    resize(static_cast<int>(W), static_cast<int>(H));
    // A hidden window gets its resize event only when shown: lay out now, so the first picture
    // fits the image page.
    LayoutControls();
    UpdateRejectButton();
    // With no pages yet, both page arrows start disabled.
    UpdatePageButtons();
}

void CDlgExpenseManageInvoiceReject::BuildControls()
{
    m_counter = MakeIdLabel(this, IDC_COUNTER, QStringLiteral("张数"));
    QFont counterFont(QStringLiteral("宋体"));
    counterFont.setPointSize(16);
    m_counter->setFont(counterFont);
    m_counter->setStyleSheet(QStringLiteral("color: rgb(255,0,0);"));
    m_btnRotateLeft = MakePictureButton(this, IDC_ROTATE_LEFT, 481, QStringLiteral("左转90度"));
    m_btnRotateRight = MakePictureButton(this, IDC_ROTATE_RIGHT, 482, QStringLiteral("右转90度"));
    m_btnZoomIn = MakePictureButton(this, IDC_ZOOM_IN, 529, QStringLiteral("放大"));
    m_btnZoomOut = MakePictureButton(this, IDC_ZOOM_OUT, 530, QStringLiteral("缩小"));
    m_btnZoomReset = MakePictureButton(this, IDC_ZOOM_RESET, 528, QStringLiteral("复原"));
    m_info = new QPlainTextEdit(this);
    m_info->setObjectName(QString::number(IDC_INFO));
    m_info->setReadOnly(true);
    QFont infoFont(QStringLiteral("宋体"));
    infoFont.setPointSize(11);
    m_info->setFont(infoFont);
    m_btnMoreInfo = MakePush(this, IDC_MORE_INFO, QStringLiteral("更多信息"));
    m_imagePage = new CPageBillInputShowImage(this);
    m_imagePage->setMouseTracking(true);
    m_btnPrev = MakePush(this, IDC_PREV_PAGE, QStringLiteral("《"));
    m_btnPrev->setToolTip(QStringLiteral("Left"));
    m_btnNext = MakePush(this, IDC_NEXT_PAGE, QStringLiteral("》"));
    m_btnNext->setToolTip(QStringLiteral("Right"));
    m_labelOldReason = MakeIdLabel(this, IDC_OLD_REASON_LABEL, QStringLiteral("历史驳回原因:"));
    m_labelOldReason->setEnabled(false);
    m_editOldReason = MakeIdEdit(this, IDC_OLD_REASON);
    m_editOldReason->setEnabled(false);
    m_labelReason = MakeIdLabel(this, IDC_REASON_LABEL, QStringLiteral("本次驳回原因:"));
    m_editReason = MakeIdEdit(this, IDC_REASON);
    m_editReason->setPlaceholderText(kCueText);
    m_btnReject = MakePictureButton(this, IDC_REJECT, 451, QStringLiteral("驳回"));
    m_btnPass = MakePictureButton(this, IDC_PASS, 450, QStringLiteral("通过"));
    m_btnPass->setToolTip(QStringLiteral("Enter"));
    m_btnExit = MakePictureButton(this, IDC_EXIT, 464, QStringLiteral("退出"));
    m_btnExit->setToolTip(QStringLiteral("ESC"));

    connect(m_btnPass, &QAbstractButton::clicked, this, &CDlgExpenseManageInvoiceReject::OnBnClickedPass);
    connect(m_btnReject, &QAbstractButton::clicked, this, &CDlgExpenseManageInvoiceReject::OnBnClickedReject);
    connect(m_btnExit, &QAbstractButton::clicked, this, &CDlgExpenseManageInvoiceReject::OnBnClickedExit);
    connect(m_btnMoreInfo, &QPushButton::clicked, this, &CDlgExpenseManageInvoiceReject::OnBnClickedMoreInfo);
    connect(m_btnRotateLeft, &QAbstractButton::clicked, this,
            &CDlgExpenseManageInvoiceReject::OnBnClickedRotateLeft);
    connect(m_btnRotateRight, &QAbstractButton::clicked, this,
            &CDlgExpenseManageInvoiceReject::OnBnClickedRotateRight);
    connect(m_btnPrev, &QPushButton::clicked, this, &CDlgExpenseManageInvoiceReject::OnBnClickedPrevPage);
    connect(m_btnNext, &QPushButton::clicked, this, &CDlgExpenseManageInvoiceReject::OnBnClickedNextPage);
    connect(m_btnZoomIn, &QAbstractButton::clicked, this, &CDlgExpenseManageInvoiceReject::OnBnClickedZoomIn);
    connect(m_btnZoomOut, &QAbstractButton::clicked, this,
            &CDlgExpenseManageInvoiceReject::OnBnClickedZoomOut);
    connect(m_btnZoomReset, &QAbstractButton::clicked, this,
            &CDlgExpenseManageInvoiceReject::OnBnClickedZoomReset);
    connect(m_editReason, &QLineEdit::textChanged, this, &CDlgExpenseManageInvoiceReject::UpdateRejectButton);
    // Only children existing now are filtered, so each control's key presses reach HandleKey.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

void CDlgExpenseManageInvoiceReject::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutControls();
}

void CDlgExpenseManageInvoiceReject::LayoutControls()
{
    const double sc = g_dDpiScale;
    // m, 4% of the width, is the height of the counter row and of the bottom margin.
    const int m = static_cast<int>(width() * 0.04);
    const QRect r = rect().adjusted(5, 5, -5, -5);
    const int L = r.left();
    int T = r.top();
    const int R = r.left() + r.width();
    int B = r.top() + r.height();
    const int W2 = r.width();
    const int quarter = static_cast<int>(W2 * 0.25);
    m_counter->setGeometry(L, T, quarter, m);
    const int b = static_cast<int>(0.9 * m);
    const double x0 = L + W2 * 0.25;
    CGdipButton* tools[] = {m_btnRotateLeft, m_btnRotateRight, m_btnZoomIn, m_btnZoomOut, m_btnZoomReset};
    for (int i = 0; i < 5; ++i)
        tools[i]->setGeometry(static_cast<int>(x0 + (i == 0 ? 5 : 10 * i) + i * m), T, b, b);
    T += m;
    B -= m;
    m_infoRect = QRect(QPoint(L, T), QPoint(quarter, B));
    // The same 240:140 ratio the constructor used for the height.
    const double h = W2 * 0.8 * 140 / 240;
    m_imageRect = QRect(QPoint(static_cast<int>(L + W2 * 0.25 + 5), T), QPoint(R, static_cast<int>(T + h)));
    m_imagePage->setGeometry(m_imageRect);
    const QSize arrow = m_btnPrev->sizeHint();
    const int arrowWidth = arrow.height() + 6;
    // Arrows are centred on the image, as wide as they are tall plus 6, and raised over it.
    const int arrowY = m_imageRect.top() + (m_imageRect.height() - arrow.height()) / 2;
    m_btnPrev->setGeometry(m_imageRect.left() + 2, arrowY, arrowWidth, arrow.height());
    m_btnNext->setGeometry(R - arrowWidth, arrowY, arrowWidth, arrow.height());
    m_btnPrev->raise();
    m_btnNext->raise();

    const int left = L + static_cast<int>(W2 * 0.25 + 10);
    const int top = T + static_cast<int>(h) + 10;
    const int bottom = r.top() + r.height() - 5;
    const int eh = static_cast<int>(18 * sc) + 8;
    const int bh = static_cast<int>(eh * 1.5);
    // At scale 1, eh is 26, bh 39 and bw 89 pixels.
    const int bw = 16 * bh / 7;
    m_nButtonHeight = bh;
    // Below the image, lifted so the buttons stay inside the bottom edge.
    const int buttonsY = std::min(bottom - bh, top);
    m_btnExit->setGeometry(R - bw, buttonsY, bw, bh);
    m_btnPass->setGeometry(R - 2 * bw - 5, buttonsY, bw, bh);
    m_btnReject->setGeometry(R - 3 * bw - 10, buttonsY, bw, bh);
    // The reason boxes end 20 pixels left of the reject button.
    const int R2 = R - 3 * bw - 30;
    const QFontMetrics metrics(m_labelOldReason->font());
    // Both labels take the earlier-reason caption's width, so the two boxes line up.
    const int lw = metrics.horizontalAdvance(m_labelOldReason->text()) + 6;
    const int lh = metrics.height();
    m_labelOldReason->setGeometry(left, top + (eh - lh) / 2, lw, lh);
    m_editOldReason->setGeometry(left + lw, top, R2 - left - lw, eh);
    m_labelReason->setGeometry(left, top + eh + 10 + (eh - lh) / 2, lw, lh);
    m_editReason->setGeometry(left + lw, top + eh + 10, R2 - left - lw, eh);
    // FillInfoBox needs m_infoRect and m_nButtonHeight from above.
    FillInfoBox();
}

void CDlgExpenseManageInvoiceReject::FillInfoBox()
{
    // CR LF line ends become single newlines for the plain text box.
    m_info->setPlainText(ReviewInfoText(m_invoice, m_bExpanded, g_SystemSetting)
                             .replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    const int x1 = m_infoRect.left();
    const int y1 = m_infoRect.top();
    const int width = m_infoRect.width();
    const int height = m_infoRect.height();
    // Expanded, the text fills the box above a bottom button; collapsed, it takes the top half
    // with the button just below.
    if (m_bExpanded) {
        m_info->setGeometry(x1, y1, width, height - m_nButtonHeight - 5);
        m_btnMoreInfo->setGeometry(x1, y1 + height - m_nButtonHeight, width, m_nButtonHeight);
        m_btnMoreInfo->setText(QStringLiteral("收  起"));
    } else {
        m_info->setGeometry(x1, y1, width, height / 2 - 5);
        m_btnMoreInfo->setGeometry(x1, y1 + height / 2, width, m_nButtonHeight);
        m_btnMoreInfo->setText(QStringLiteral("更多信息"));
    }
}

QList<InvoiceRecord> CDlgExpenseManageInvoiceReject::ReviewPages(const InvoiceRecord& invoice,
                                                                 const QList<InvoiceRecord>& records)
{
    // The invoice comes first, then each record whose id appears in the comma list annexid, in
    // list order: "12,15" gives the invoice, record 12, record 15. Unknown ids are skipped.
    QList<InvoiceRecord> pages{invoice};
    if (invoice.annexid.isEmpty())
        return pages;
    for (const QString& piece : SplitString(QStringLiteral(","), invoice.annexid)) {
        const int id = piece.toInt();
        for (const InvoiceRecord& record : records)
            if (record.id == id) {
                pages.append(record);
                break;
            }
    }
    return pages;
}

bool CDlgExpenseManageInvoiceReject::SetInvoice(int number, int count, InvoiceRecord invoice,
                                                QList<InvoiceRecord> formRecords)
{
    // Page and invoice are set before the fetch; if the wait ends early the info box and buttons
    // keep their earlier state.
    m_nPage = 0;
    m_invoice = std::move(invoice);
    m_nNumber = number;
    m_pages = ReviewPages(m_invoice, formRecords);
    m_editOldReason->setText(m_invoice.rejectInfoOld);
    m_editReason->setText(m_invoice.rejectInfo);
    m_counter->setText(QStringLiteral("第%1张,共%2张").arg(number).arg(count));
    // The first page gets no failure placeholder: a failed download loads an empty path.
    if (!ShowPage(m_invoice, false))
        return false;
    FillInfoBox();
    UpdateRejectButton();
    UpdatePageButtons();
    return true;
}

bool CDlgExpenseManageInvoiceReject::IsPictureShown() const
{
    // m_nPictureOf is set by ShowPage after a load, even a failed one.
    return m_nPictureOf == m_invoice.id;
}

// The picture is downloaded (a PDF rendered) off the UI thread while the window keeps running;
// only the latest page asked for is shown. False when the wait ended early.
bool CDlgExpenseManageInvoiceReject::ShowPage(const InvoiceRecord& page, bool placeholderOnFailure)
{
    // Each call takes a new number; a call made during the wait, such as paging, makes this one
    // stale.
    const quint64 sequence = ++m_pageSequence;
    // Kept before the wait, since SetInvoice can replace m_invoice while events run.
    const int invoiceId = m_invoice.id;
    const int angle = page.angle;
    const auto fetched = WaitOffUi(this, [cloudName = page.imgPath] {
        // Owned by the answer: a file nobody takes any more is deleted with it.
        auto file = std::make_shared<ScratchFileGuard>();
        PdfEngine engine;
        // An empty cloud name gives an empty path without fetching.
        file->Reset(cloudName.isEmpty() ? QString() : FetchCloudPicture(engine, cloudName));
        return file;
    });
    if (!fetched)
        return false;
    if (sequence != m_pageSequence)
        return true; // a newer page was asked for meanwhile
    // The file passes from the answer's guard into m_shownFile, replacing the one shown before.
    m_shownFile.Reset((*fetched)->Release());
    if (!m_shownFile.Path().isEmpty())
        m_imagePage->LoadImage(m_shownFile.Path(), angle, 1.0);
    else
        m_imagePage->LoadImage(placeholderOnFailure ? DownloadFailedPicture() : QString(), 0, 1.0);
    m_nPictureOf = invoiceId;
    return true;
}

void CDlgExpenseManageInvoiceReject::ShowAt(int x, int y)
{
    // The point is taken only while hidden; a visible window goes back to the point remembered
    // then.
    if (!isVisible())
        m_remembered = QPoint(x, y);
    move(m_remembered);
}

void CDlgExpenseManageInvoiceReject::UpdateRejectButton()
{
    const bool enabled = !m_editReason->text().isEmpty();
    m_btnReject->setEnabled(enabled);
    // The picture button's own m_bDisabled follows the enabled state before the repaint.
    m_btnReject->m_bDisabled = !enabled;
    m_btnReject->update();
}

void CDlgExpenseManageInvoiceReject::UpdatePageButtons()
{
    m_btnPrev->setEnabled(m_nPage > 0);
    // With one page, 0 < 0 fails, so both arrows are disabled.
    m_btnNext->setEnabled(m_nPage < m_pages.size() - 1);
}

void CDlgExpenseManageInvoiceReject::Page(int step)
{
    const int next = m_nPage + step;
    // Steps past either end are ignored.
    if (next < 0 || next >= m_pages.size())
        return;
    m_nPage = next;
    // m_nPage moves even when the wait ends early; the arrows then keep their state.
    if (ShowPage(m_pages[next], true))
        UpdatePageButtons();
}

void CDlgExpenseManageInvoiceReject::OnBnClickedPrevPage()
{
    Page(-1);
}

void CDlgExpenseManageInvoiceReject::OnBnClickedNextPage()
{
    Page(1);
}

void CDlgExpenseManageInvoiceReject::Rotate(bool left)
{
    // A left turn adds 90 degrees, as in every image view of the program; a stored negative
    // angle counts as 0.
    const int angle = std::max(m_invoice.angle, 0);
    // From 270, a left turn gives 0 and a right turn 180.
    const int turned = (angle + (left ? 90 : 270)) % 360;
    const int id = m_invoice.id;
    const auto stored = WaitOffUi(this, [id, turned] {
        return CHttpsCommon::ChangeAngle(QString::number(id), QString::number(turned), QStringLiteral("2")) ==
               0;
    });
    // Nothing changes when the wait ended early or the server call did not return 0.
    if (!stored || !*stored)
        return;
    // The list learns the new angle even when another invoice is shown by now.
    m_list->UpdateInvoiceAngle(id, turned);
    if (m_invoice.id != id)
        return; // another invoice is shown by now: its picture stays as it is
    if (left)
        m_imagePage->RotateLeft();
    else
        m_imagePage->RotateRight();
    m_invoice.angle = turned;
}

void CDlgExpenseManageInvoiceReject::OnBnClickedRotateLeft()
{
    Rotate(true);
}

void CDlgExpenseManageInvoiceReject::OnBnClickedRotateRight()
{
    Rotate(false);
}

void CDlgExpenseManageInvoiceReject::OnBnClickedZoomIn()
{
    m_imagePage->ZoomIn();
}

void CDlgExpenseManageInvoiceReject::OnBnClickedZoomOut()
{
    m_imagePage->ZoomOut();
}

void CDlgExpenseManageInvoiceReject::OnBnClickedZoomReset()
{
    if (m_imagePage->IsImageLoaded())
        m_imagePage->ResetZoom();
}

void CDlgExpenseManageInvoiceReject::OnBnClickedMoreInfo()
{
    m_bExpanded = !m_bExpanded;
    FillInfoBox();
}

void CDlgExpenseManageInvoiceReject::OnBnClickedExit()
{
    hide();
}

void CDlgExpenseManageInvoiceReject::OnBnClickedPass()
{
    // A decision is taken only on an invoice the approver has seen.
    if (!IsPictureShown())
        return;
    // The pass clears any reason typed, so the list gets the state without a reject reason.
    m_invoice.reimbursementState = 4;
    m_invoice.reimbursementStateDesc = QStringLiteral("审核通过");
    m_invoice.rejectInfo.clear();
    m_list->ApplyReviewDecision(m_invoice);
}

void CDlgExpenseManageInvoiceReject::OnBnClickedReject()
{
    if (!IsPictureShown())
        return;
    // All spaces are removed: a reason of only spaces enables the button but is refused here.
    const QString reason = QString(m_editReason->text()).remove(u' ');
    if (reason.isEmpty()) {
        ShowMessageBox(this, QStringLiteral("请输入驳回原因"), QMessageBox::Ok, QMessageBox::Critical);
        return;
    }
    m_invoice.rejectInfo = reason;
    m_invoice.reimbursementState = 3;
    m_invoice.reimbursementStateDesc = QStringLiteral("被驳回");
    m_list->ApplyReviewDecision(m_invoice);
}

bool CDlgExpenseManageInvoiceReject::HandleKey(QObject* watched, int key, Qt::KeyboardModifiers modifiers)
{
    // Keys from the reason box act differently: arrows stay with the box and page keys are
    // swallowed there.
    const bool inReason = watched == m_editReason;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Ctrl+Enter is swallowed without a decision.
        if (modifiers & Qt::ControlModifier)
            return true;
        // A reason typed in the box rejects with it; anywhere else Enter passes.
        if (inReason && !m_editReason->text().isEmpty())
            OnBnClickedReject();
        else
            OnBnClickedPass();
        return true;
    case Qt::Key_Escape:
        OnBnClickedExit();
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
        // In the reason box, or with a modifier, arrows go on to the control.
        if (inReason || modifiers != Qt::NoModifier)
            return false;
        Page(key == Qt::Key_Left ? -1 : 1);
        return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // In the reason box page keys are swallowed; elsewhere with a modifier they pass on.
        if (inReason || modifiers != Qt::NoModifier)
            return inReason;
        // m_nNumber counts from 1: invoice 3 with Page Down selects row 3, the fourth.
        m_list->SelectRow(m_nNumber - 1 + (key == Qt::Key_PageUp ? -1 : 1));
        return true;
    default:
        return false;
    }
}

bool CDlgExpenseManageInvoiceReject::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (HandleKey(watched, key->key(), key->modifiers()))
            return true;
    } else if (event->type() == QEvent::MouseMove && watched == m_imagePage) {
        // Over the image's outer tenths the arrow keys page again: the focus leaves the reason box.
        const int x = static_cast<QMouseEvent*>(event)->position().toPoint().x() + m_imageRect.left();
        const int strip = static_cast<int>(0.1 * m_imageRect.width());
        if (x <= m_imageRect.left() + strip || x >= m_imageRect.right() - strip)
            m_btnRotateRight->setFocus();
    }
    return QWidget::eventFilter(watched, event);
}

void CDlgExpenseManageInvoiceReject::mousePressEvent(QMouseEvent* event)
{
    // The offset of the press from the window's top-left, kept while dragging.
    if (event->button() == Qt::LeftButton)
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
    QWidget::mousePressEvent(event);
}

void CDlgExpenseManageInvoiceReject::mouseMoveEvent(QMouseEvent* event)
{
    // Moves only while the left button is held, keeping the press offset.
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPosition().toPoint() - m_dragOffset);
    QWidget::mouseMoveEvent(event);
}
