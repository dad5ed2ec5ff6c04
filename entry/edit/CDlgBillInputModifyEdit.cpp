/*
 * A scrollable pane for editing one invoice. The constructor creates the fixed controls, fills the
 * invoice-type combo from the settings and asks for the fee types off the user-interface thread.
 * LoadRecord copies the record, snapshots its field and custom values and rebuilds the field
 * controls for the matching type; changing a combo or forcing an edit saves what was typed and
 * rebuilds. Every control made by NewControl carries this pane's event filter, so HandleKey sees
 * its keys and posts shortcuts to the owner. Scrolling moves fixed pixel steps rather than Qt's
 * defaults.
 */
#include "entry/edit/CDlgBillInputModifyEdit.h"

#include "cloud/CHttpsCommon.h"
#include "core/CodeTables.h"
#include "core/Folders.h"
#include "core/config/SystemSettingInfo.h"
#include "core/widgets/MessageBox.h"
#include "shell/WindowMessages.h"
#include "shell/account/ButtonPictures.h"
#include "shell/account/SessionCheck.h"
#include "shell/controls/CDateTimeCtrlEX.h"
#include "shell/controls/CGdipButton.h"
#include "shell/controls/CXPGroupBox.h"
#include "shell/controls/OffUiCall.h"
#include "shell/controls/Restrict_Edit.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

constexpr int kLineStep = 1;   // pixels per scroll-bar arrow
constexpr int kPageStep = 5;   // pixels per click into the scroll-bar trough
constexpr int kWheelStep = 10; // pixels per wheel notch
// Wheel angle units per notch; wheelEvent keeps any remainder in m_nWheelRest.
constexpr int kWheelNotch = 120;

// Only with this fee type can the add-trip button be shown.
const QString kRemoteTravelFee = QStringLiteral("异地交通费");

// Sets the frame, bold caption and caption colour of a group box; the fill colour is a fixed light
// grey.
void StyleGroup(CXPGroupBox& group, const QColor& border, const QColor& caption)
{
    group.SetFrameStyle(2)
        .SetBorderColor(border)
        .SetFontBold(true)
        .SetBackgroundColors(caption, QColor(240, 240, 240))
        .SetCaptionLayout(1);
}

// Line edits and date edits count as inputs that keep their own editing keys in HandleKey.
bool IsInput(const QObject* object)
{
    return qobject_cast<const QLineEdit*>(object) || qobject_cast<const QDateTimeEdit*>(object);
}

} // namespace

// The content widget is not resized with the viewport; the layout code sets its size. The fixed
// controls must exist before OnInitDialog styles and fills them.
CDlgBillInputModifyEdit::CDlgBillInputModifyEdit(QWidget* owner) : QScrollArea(owner), m_owner(owner)
{
    setFrameShape(QFrame::Box);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    m_content = new QWidget;
    setWidget(m_content);
    verticalScrollBar()->setSingleStep(kLineStep);
    // Page actions of the scroll bar are cut to kPageStep pixels in OnPageScroll.
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, &CDlgBillInputModifyEdit::OnPageScroll);
    CreateFixedControls();
    OnInitDialog();
}

CDlgBillInputModifyEdit::~CDlgBillInputModifyEdit()
{
    DestroyFieldControls();
}

void CDlgBillInputModifyEdit::CreateFixedControls()
{
    // Created in this order so that the group frames lie under everything placed on them.
    m_grpTravel = NewControl<CXPGroupBox>(IDC_GROUP_TRAVEL, QString::number(IDC_GROUP_TRAVEL));
    m_grpDetail = NewControl<CXPGroupBox>(IDC_GROUP_DETAIL, QString::number(IDC_GROUP_DETAIL));
    m_lblInvoiceType = NewLabel(IDC_STATIC_INVOICE_TYPE, QString::number(IDC_STATIC_INVOICE_TYPE),
                                QStringLiteral("发票类型:"), Qt::AlignRight | Qt::AlignVCenter);
    m_cmbInvoiceType = NewControl<QComboBox>(IDC_COMBO_INVOICE_TYPE, QString::number(IDC_COMBO_INVOICE_TYPE));
    m_lblFeeType = NewLabel(IDC_STATIC_FEE_TYPE, QString::number(IDC_STATIC_FEE_TYPE),
                            QStringLiteral("费用类型:"), Qt::AlignRight | Qt::AlignVCenter);
    m_cmbFeeType = NewControl<QComboBox>(IDC_COMBO_FEE_TYPE, QString::number(IDC_COMBO_FEE_TYPE));
    m_btnAddTrip = NewControl<QPushButton>(IDC_BUTTON_ADD_TRIP, QString::number(IDC_BUTTON_ADD_TRIP));
    m_btnAddTrip->setText(QStringLiteral("添加行程"));
    m_btnAddDetail = NewControl<QPushButton>(IDC_BUTTON_ADD_DETAIL, QString::number(IDC_BUTTON_ADD_DETAIL));
    m_btnAddDetail->setText(QStringLiteral("添加明细"));
    // The picture button is not made by NewControl, so its control id and event filter are set
    // here by hand.
    m_btnForceEdit = MakePictureButton(m_content, IDC_BUTTON_FORCE_EDIT, 604, QStringLiteral("强制编辑"));
    m_btnForceEdit->setProperty("ctrlId", IDC_BUTTON_FORCE_EDIT);
    m_btnForceEdit->installEventFilter(this);
    // With autoDefault off, focusing one of these buttons does not make it the default that Enter
    // would press.
    for (QPushButton* button : {m_btnAddTrip, m_btnAddDetail}) {
        button->adjustSize();
        button->setAutoDefault(false);
    }
    // Everything starts hidden; a record's build and SetControlsVisibility show what applies.
    m_btnAddTrip->hide();
    m_btnAddDetail->hide();
    m_grpTravel->hide();
    m_grpDetail->hide();
    m_btnForceEdit->hide();

    connect(m_btnAddTrip, &QPushButton::clicked, this, &CDlgBillInputModifyEdit::OnBnClickedAddTrip);
    connect(m_btnAddDetail, &QPushButton::clicked, this, &CDlgBillInputModifyEdit::OnBnClickedAddDetail);
    // activated fires only on a user choice, not on setCurrentIndex, so LoadRecord selecting the
    // record's type does not run this handler.
    connect(m_cmbInvoiceType, &QComboBox::activated, this,
            &CDlgBillInputModifyEdit::OnCbnSelchangeInvoiceType);
    connect(m_cmbFeeType, &QComboBox::activated, this, &CDlgBillInputModifyEdit::OnCbnSelchangeFeeType);
    connect(m_btnForceEdit, &CGdipButton::clicked, this, &CDlgBillInputModifyEdit::OnBnClickedForceEdit);
}

void CDlgBillInputModifyEdit::OnInitDialog()
{
    StyleGroup(*m_grpTravel, QColor(150, 150, 50), QColor(200, 200, 100));
    StyleGroup(*m_grpDetail, QColor(50, 150, 150), QColor(100, 200, 200));
    for (const InvoiceTypeFields& type : g_SystemSetting.vecInvoiceType)
        m_cmbInvoiceType->addItem(type.InvoiceTypeName);
    // No type is selected until a record is loaded.
    m_cmbInvoiceType->setCurrentIndex(-1);
    FetchFeeTypes();
}

// The request runs off the user-interface thread; the names arrive after the pane is built, and
// the record's fee type is chosen again then.
void CDlgBillInputModifyEdit::FetchFeeTypes()
{
    // The result carried from the worker to the user-interface thread; code stays -1 unless the
    // request sets it.
    struct Answer {
        int code = -1;
        QStringList names;
        QString msg;
    };
    RunOffUi(
        this,
        [setId = g_SystemSetting.invoiceSetups.setId] {
            Answer answer;
            answer.code = CHttpsCommon::GetFeeType(setId, answer.names, answer.msg);
            return answer;
        },
        [this](Answer answer) {
            // While a forced logout is pending the answer is dropped, and the combo stays empty.
            if (ShowPendingForcedLogout(this))
                return;
            // A nonzero code shows the server's message, or a fixed network-error text when that
            // message is empty.
            if (answer.code != 0) {
                ShowMessageBox(this,
                               answer.msg.isEmpty() ? QStringLiteral("网络异常，获得费用类失败，请重试")
                                                    : answer.msg,
                               QMessageBox::Ok, QMessageBox::Critical);
                return;
            }
            m_cmbFeeType->addItems(answer.names);
            // After filling, nothing is selected until the record's own fee type is matched.
            m_cmbFeeType->setCurrentIndex(-1);
            SelectRecordFeeType();
        });
}

// The order matters: state and snapshots are set first, then the old controls are destroyed and
// the new ones are built from them.
void CDlgBillInputModifyEdit::LoadRecord(int allowTravelLegs, bool editable, int openMode,
                                         InvoiceRecord record)
{
    m_detailRows.clear();
    m_record = std::move(record);
    m_vecLegs = m_record.allopatry;
    m_nAllowTravelLegs = allowTravelLegs;
    m_bEditable = editable;
    m_nOpenMode = openMode;
    // A later flights or invoiceLists field overrides an earlier one.
    for (const InvoiceFieldItem& item : m_record.fields)
        if (item.CloudName == QLatin1String("flights") || item.CloudName == QLatin1String("invoiceLists"))
            m_detailRows = ParseDetailText(item.value);
    m_vecFieldSnapshot = m_record.fields;
    // The true amount is appended to the snapshot under the key trueAmount, beside the real
    // fields.
    InvoiceFieldItem trueAmount;
    trueAmount.CloudName = QStringLiteral("trueAmount");
    trueAmount.value = m_record.trueAmount;
    m_vecFieldSnapshot.append(trueAmount);
    m_mapCustomSnapshot = m_record.momeInfo;

    DestroyFieldControls();
    m_btnAddTrip->hide();
    bool found = false;
    // The combo was filled from vecInvoiceType in the same order, so index k in the table is index
    // k in the combo.
    for (qsizetype k = 0; k < g_SystemSetting.vecInvoiceType.size(); ++k) {
        if (g_SystemSetting.vecInvoiceType[k].InvoiceTypeIndex != m_record.invoiceType)
            continue;
        m_cmbInvoiceType->setCurrentIndex(static_cast<int>(k));
        m_nRebuildKind = RebuildKind::Top;
        CreateFieldControls();
        found = true;
    }
    if (!found) {
        // No type of the table: nothing selected, so a save keeps the record's own type.
        m_cmbInvoiceType->setCurrentIndex(-1);
        // With no matching type only the header row is laid out, at the top margin T (10).
        LayoutHeader(ComputeMetrics(), ComputeMetrics().T);
    }
    SetControlsVisibility();
    m_cmbInvoiceType->setEnabled(m_bEditable);
}

QString CDlgBillInputModifyEdit::GetSelectedTypeName() const
{
    // No selection yields an empty string rather than whatever text the combo shows.
    return m_cmbInvoiceType->currentIndex() < 0 ? QString() : m_cmbInvoiceType->currentText();
}

void CDlgBillInputModifyEdit::SelectRecordFeeType()
{
    // MatchFixedString compares case-insensitively; with no match the current selection is kept.
    const int fee = m_cmbFeeType->findText(m_record.costType, Qt::MatchFixedString);
    if (fee >= 0)
        m_cmbFeeType->setCurrentIndex(fee);
}

void CDlgBillInputModifyEdit::SetControlsVisibility()
{
    SelectRecordFeeType();
    // The fee controls show unless the pane was opened in mode 1 or the record is an attachment.
    // For example, mode 2 with an ordinary invoice type shows them; mode 1 never does.
    const bool reimbursement = m_nOpenMode != 1 && m_record.invoiceType != kInvoiceAttachment;
    m_lblFeeType->setVisible(reimbursement);
    m_cmbFeeType->setVisible(reimbursement);
    m_btnAddTrip->setVisible(reimbursement && m_nAllowTravelLegs == 1 &&
                             m_record.costType == kRemoteTravelFee);
}

// The texts follow control order: one key/text pair per field input, and one list of pairs per
// detail row.
EditedInvoiceTexts CDlgBillInputModifyEdit::EditedTexts() const
{
    EditedInvoiceTexts texts;
    for (const KeyedControl& edit : m_vecFieldEdits)
        texts.fields.append({edit.key, edit.Text()});
    for (const QList<KeyedControl>& row : m_vecDetailRowEdits) {
        ElementTextWriter::Row cells;
        for (const KeyedControl& edit : row)
            cells.append({edit.key, edit.Text()});
        texts.detailRows.append(cells);
    }
    return texts;
}

void CDlgBillInputModifyEdit::OnCbnSelchangeInvoiceType()
{
    // The first table entry whose index equals the record's type gives the name compared with the
    // new selection.
    m_nRebuildKind = RebuildKind::Top;
    // Switching back to the record's own type brings its rows back; any other type starts empty.
    QString recordTypeName;
    for (const InvoiceTypeFields& type : g_SystemSetting.vecInvoiceType)
        if (type.InvoiceTypeIndex == m_record.invoiceType && recordTypeName.isEmpty())
            recordTypeName = type.InvoiceTypeName;
    for (const InvoiceFieldItem& item : m_record.fields)
        if (item.CloudName == QLatin1String("flights") || item.CloudName == QLatin1String("invoiceLists"))
            m_detailRows = ParseDetailText(GetSelectedTypeName() == recordTypeName ? item.value : QString());
    CreateFieldControls();
    // Only in open mode 2 does the type change also decide whether the fee and trip controls show.
    if (m_nOpenMode != 2)
        return;
    for (const InvoiceTypeFields& type : g_SystemSetting.vecInvoiceType) {
        // Types with an index of 0 or below never change the visibility.
        if (type.InvoiceTypeName != GetSelectedTypeName() || type.InvoiceTypeIndex <= 0)
            continue;
        const bool attachment = type.InvoiceTypeIndex == kInvoiceAttachment;
        const bool legs = !attachment && m_nAllowTravelLegs == 1 && m_record.costType == kRemoteTravelFee;
        m_lblFeeType->setVisible(!attachment);
        m_cmbFeeType->setVisible(!attachment);
        m_btnAddTrip->setVisible(legs);
    }
}

void CDlgBillInputModifyEdit::OnCbnSelchangeFeeType()
{
    // The new fee type goes into the record before the rebuild, so the rebuild and visibility
    // checks use it; SaveState keeps what was typed.
    m_record.costType = m_cmbFeeType->currentText();
    SaveState();
    Rebuild(RebuildKind::Top);
}

void CDlgBillInputModifyEdit::OnBnClickedForceEdit()
{
    // Any answer but Yes leaves the invoice locked.
    if (ShowMessageBox(this, QStringLiteral("强行修改发票存在风险，请谨慎操作！"),
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::Question) != QMessageBox::Yes)
        return;
    // What was typed into the inputs that stay open on a locked invoice survives the rebuild.
    SaveState();
    m_bEditable = true;
    Rebuild(RebuildKind::Top);
    SetControlsVisibility();
    m_cmbInvoiceType->setEnabled(true);
    emit ForceEditConfirmed();
}

// The last amountTax input's text is copied into the trueAmount input, whose maximum becomes the
// leading number of that text, so the true amount cannot go above the amount with tax.
void CDlgBillInputModifyEdit::OnEnChangeAmount()
{
    QString amount;
    for (const KeyedControl& edit : m_vecFieldEdits)
        if (edit.key == QLatin1String("amountTax") && edit.control)
            amount = edit.Text();
    for (const KeyedControl& entry : m_vecTrueAmountEdit) {
        auto* edit = qobject_cast<Restrict_Edit*>(entry.control.data());
        if (entry.key != QLatin1String("trueAmount") || !edit)
            continue;
        edit->setText(amount);
        edit->m_fMax = static_cast<float>(Restrict_Edit::LeadingNumber(amount));
    }
}

// Each control is a child of the content widget and carries its id in the property ctrlId. The
// event filter gives HandleKey its keys.
template <typename T> T* CDlgBillInputModifyEdit::NewControl(int id, const QString& name)
{
    auto* control = new T(m_content);
    control->setObjectName(name);
    control->setProperty("ctrlId", id);
    control->installEventFilter(this);
    control->show();
    return control;
}

// The explicit instantiations let the layout and rows files use NewControl while its body lives
// here.
template Restrict_Edit* CDlgBillInputModifyEdit::NewControl<Restrict_Edit>(int, const QString&);
template CDateTimeCtrlEX* CDlgBillInputModifyEdit::NewControl<CDateTimeCtrlEX>(int, const QString&);
template QGroupBox* CDlgBillInputModifyEdit::NewControl<QGroupBox>(int, const QString&);
template QPushButton* CDlgBillInputModifyEdit::NewControl<QPushButton>(int, const QString&);

QLabel* CDlgBillInputModifyEdit::NewLabel(int id, const QString& name, const QString& text,
                                          Qt::Alignment alignment)
{
    auto* label = NewControl<QLabel>(id, name);
    label->setText(text);
    label->setAlignment(alignment);
    return label;
}

// For example, a viewport 500 wide gives R=490, W=480, leftLine=82, rightLine=322 and C=134; rowH
// is 20 at scale 1 and 30 at scale 1.5.
CDlgBillInputModifyEdit::Metrics CDlgBillInputModifyEdit::ComputeMetrics() const
{
    Metrics m;
    m.scale = g_dDpiScale;
    m.rowH = static_cast<int>(20 * m.scale);
    const QSize client = maximumViewportSize();
    m.clientW = client.width();
    m.clientH = client.height();
    m.L = 10;
    m.T = 10;
    m.R = m.clientW - 10;
    m.W = m.R - m.L;
    m.leftLine = m.L + static_cast<int>(0.15 * m.W);
    m.rightLine = m.L + static_cast<int>(0.65 * m.W);
    m.C = static_cast<int>(0.28 * m.W);
    return m;
}

int CDlgBillInputModifyEdit::TextWidth(const QString& text) const
{
    // Widths are measured with the invoice-type label's font.
    return m_lblInvoiceType->fontMetrics().horizontalAdvance(text);
}

void CDlgBillInputModifyEdit::ForwardShortcut(int modifier, int key)
{
    // If the owner is gone the shortcut goes to the top-level window. It is posted, so it is
    // handled after this key event returns.
    QObject* target = m_owner ? m_owner.data() : static_cast<QObject*>(window());
    QCoreApplication::postEvent(target, new AppMessageEvent(WM_FORWARD_SHORTCUT, modifier, key));
}

// Ctrl+S and Ctrl+Enter go to the owner, as do PageUp, PageDown and Esc; Enter and Esc close
// nothing here. The accelerator keys of the modify dialog are swallowed, except that an input
// keeps its own Delete, Left, Right and Ctrl+A.
bool CDlgBillInputModifyEdit::HandleKey(QWidget* target, QKeyEvent* event)
{
    // Returning true consumes the key. For example, Delete in a line edit returns false so the
    // edit deletes text, Delete on a button returns true, and Shift+Delete anywhere falls through
    // to the swallowed list and is consumed.
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const int key = event->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (ctrl && key == Qt::Key_S) {
        ForwardShortcut(VK_CONTROL, VK_KEY_S);
        return true;
    }
    if (ctrl && enter) {
        ForwardShortcut(VK_CONTROL, VK_RETURN);
        return true;
    }
    if (!ctrl && (key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_Escape)) {
        ForwardShortcut(0, key == Qt::Key_PageUp ? VK_PRIOR : key == Qt::Key_PageDown ? VK_NEXT : VK_ESCAPE);
        return true;
    }
    // A plain Enter is consumed so that no default button fires.
    if (enter)
        return true;
    const bool inputKey =
        key == Qt::Key_Delete || key == Qt::Key_Left || key == Qt::Key_Right || (ctrl && key == Qt::Key_A);
    if (inputKey && !(event->modifiers() & Qt::ShiftModifier))
        return !IsInput(target);
    const bool swallowed = (key == Qt::Key_Delete) || (ctrl && (key == Qt::Key_E || key == Qt::Key_P)) ||
                           (ctrl && (key == Qt::Key_PageUp || key == Qt::Key_PageDown));
    return swallowed;
}

bool CDlgBillInputModifyEdit::eventFilter(QObject* watched, QEvent* event)
{
    // Accepting the override makes Qt deliver these keys as KeyPress to this filter instead of
    // firing a window shortcut.
    if (event->type() == QEvent::ShortcutOverride) {
        // Keeps the dialog's own shortcuts away from the keys this pane handles itself.
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool ctrl = key->modifiers() & Qt::ControlModifier;
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if ((ctrl && (key->key() == Qt::Key_S || enter)) || key->key() == Qt::Key_Escape) {
            event->accept();
            return true;
        }
    } else if (event->type() == QEvent::KeyPress &&
               HandleKey(qobject_cast<QWidget*>(watched), static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QScrollArea::eventFilter(watched, event);
}

// Keys reaching the pane itself go through the same rules; the pane is not an input, so Delete,
// Left, Right and Ctrl+A are consumed here.
void CDlgBillInputModifyEdit::keyPressEvent(QKeyEvent* event)
{
    if (HandleKey(this, event)) {
        event->accept();
        return;
    }
    QScrollArea::keyPressEvent(event);
}

void CDlgBillInputModifyEdit::wheelEvent(QWheelEvent* event)
{
    // With no visible scroll bar the wheel event is ignored so that it goes on to the parent.
    if (!verticalScrollBar()->isVisible()) {
        event->ignore();
        return;
    }
    // One notch (120) moves 10 pixels; finer wheels add up to whole notches.
    m_nWheelRest += event->angleDelta().y();
    // Division truncates toward zero, so the rest keeps its sign. For example, three touchpad
    // events of 40 add up to 120, giving one notch and a 10-pixel move, while -50 stays as rest.
    const int notches = m_nWheelRest / kWheelNotch;
    m_nWheelRest -= notches * kWheelNotch;
    QScrollBar* bar = verticalScrollBar();
    // A positive angle means the wheel turned away from the user, which scrolls up, so the value
    // goes down.
    bar->setValue(bar->value() - notches * kWheelStep);
    event->accept();
}

// When actionTriggered fires the slider position has already moved by the default page step, but
// value() still holds the old position; setting the slider position here replaces that step with 5
// pixels. Line steps are left to the single step of 1 set in the constructor.
void CDlgBillInputModifyEdit::OnPageScroll(int action)
{
    QScrollBar* bar = verticalScrollBar();
    if (action == QAbstractSlider::SliderPageStepAdd)
        bar->setSliderPosition(bar->value() + kPageStep);
    else if (action == QAbstractSlider::SliderPageStepSub)
        bar->setSliderPosition(bar->value() - kPageStep);
}
