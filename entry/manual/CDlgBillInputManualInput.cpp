/*
 * Builds a dialog for typing invoices by hand. The user picks one of the configured invoice types,
 * and the form below is rebuilt as one row per editable field: a label, an input, and a red "*"
 * when the field is required. OK and Clear are enabled only while some text box holds text. On OK,
 * types accepted by IsElementEntryType are gathered into one InvoiceElementInfo, checked and
 * handed to the owner as an input job. Every other type is checked field by field, written as
 * element text and sent to the cloud service off the UI thread. Only an accepted submission clears
 * the text boxes, ready for the next invoice.
 */
#include "entry/manual/CDlgBillInputManualInput.h"

#include "cloud/CHttpsCommon.h"
#include "cloud/UserInfo.h"
#include "core/CodeTables.h"
#include "core/Folders.h"
#include "core/config/SystemSettingInfo.h"
#include "core/widgets/MessageBox.h"
#include "entry/ElementTextWriter.h"
#include "entry/manual/ManualEntryChecks.h"
#include "shell/IManualEntryOwner.h"
#include "shell/account/ButtonPictures.h"
#include "shell/account/SessionCheck.h"
#include "shell/controls/CDateTimeCtrlEX.h"
#include "shell/controls/CGdipButton.h"
#include "shell/controls/OffUiCall.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <algorithm>

namespace {

// Width before DPI scaling: at g_dDpiScale 1.5 the dialog is 780 wide.
constexpr int kClientWidth = 520;
constexpr int kManualEntry = 4; // InputTypeCode of hand-typed invoices

// Decides by the displayed FieldName, not CloudName, so either of the two date captions gets a
// date picker instead of a line edit.
bool IsDateField(const InvoiceFieldItem& definition)
{
    return definition.FieldName == QStringLiteral("日期") ||
           definition.FieldName == QStringLiteral("开票日期");
}

// Linear search by displayed name that returns the first match or null. The pointer refers into
// g_SystemSetting.vecInvoiceType, so it is valid only while that vector is unchanged.
const InvoiceTypeFields* FindType(const QString& name)
{
    for (const InvoiceTypeFields& type : g_SystemSetting.vecInvoiceType)
        if (type.InvoiceTypeName == name)
            return &type;
    return nullptr;
}

} // namespace

// The combo uses activated, which fires only on a user pick. The setCurrentIndex in OnInitDialog
// therefore does not rebuild the form, so OnInitDialog calls LayoutFields itself. Exit rejects the
// dialog directly.
CDlgBillInputManualInput::CDlgBillInputManualInput(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("手动录入"));
    m_lblType = new QLabel(QStringLiteral("发票类型:"), this);
    m_lblType->setObjectName(QString::number(IDC_STATIC_TYPE));
    m_lblType->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_cmbType = new QComboBox(this);
    m_cmbType->setObjectName(QString::number(IDC_COMBO_TYPE));
    m_btnOk = MakePictureButton(this, IDC_BUTTON_OK, 479, QStringLiteral("确 定"));
    m_btnClear = MakePictureButton(this, IDC_BUTTON_CLEAR, 477, QStringLiteral("清 空"));
    m_btnExit = MakePictureButton(this, IDC_BUTTON_EXIT, 478, QStringLiteral("退 出"));
    connect(m_btnOk, &CGdipButton::clicked, this, &CDlgBillInputManualInput::OnBnClickedOk);
    connect(m_btnClear, &CGdipButton::clicked, this, &CDlgBillInputManualInput::OnBnClickedClear);
    connect(m_btnExit, &CGdipButton::clicked, this, &QDialog::reject);
    connect(m_cmbType, &QComboBox::activated, this, &CDlgBillInputManualInput::OnCbnSelchangeType);
    // The combo and the form are built from g_SystemSetting here, before the opener can call
    // SetOwner or SetOpenMode. Those two setters only matter when OK is pressed.
    OnInitDialog();
}

CDlgBillInputManualInput::~CDlgBillInputManualInput()
{
    DestroyFieldControls();
}

// Labels end at a quarter of the width and inputs start 20 further right. At scale 1, w=520, so
// x0=130 and c=312: the combo sits at x=150, is 292 wide and its row is at r=40.
void CDlgBillInputManualInput::OnInitDialog()
{
    const int w = static_cast<int>(kClientWidth * g_dDpiScale);
    resize(w, height());
    const int x0 = static_cast<int>(0.25 * w);
    const int r = static_cast<int>(40 * g_dDpiScale);
    const int c = static_cast<int>(0.6 * w);
    const QSize label = m_lblType->sizeHint();
    m_lblType->setGeometry(x0 - label.width(), r, label.width() + 10, label.height());
    m_cmbType->setGeometry(x0 + 20, r - 5, c - 20, std::max(25, m_cmbType->sizeHint().height()));
    for (const InvoiceTypeFields& type : g_SystemSetting.vecInvoiceType)
        m_cmbType->addItem(type.InvoiceTypeName);
    m_cmbType->setCurrentIndex(0);
    LayoutFields();
    UpdateButtons();
}

void CDlgBillInputManualInput::OnCbnSelchangeType()
{
    LayoutFields();
    UpdateButtons();
}

// Codes 1–3 require code, number, date and totalAmount, and codes 4, 10, 11 and 14 require the
// check code instead of an amount. Code 15 requires amountTax, and any other code falls back to
// nImperSort > 0. The explicit codes are those IsElementEntryType accepts, so the marks show which
// fields CheckTypedElements will test.
bool CDlgBillInputManualInput::IsRequired(const InvoiceFieldItem& definition, int typeCode) const
{
    static const QStringList amountTypes{QStringLiteral("invoiceCode"), QStringLiteral("invoiceNumber"),
                                         QStringLiteral("billingDate"), QStringLiteral("totalAmount")};
    static const QStringList checkTypes{QStringLiteral("invoiceCode"), QStringLiteral("invoiceNumber"),
                                        QStringLiteral("billingDate"), QStringLiteral("checkCode")};
    static const QStringList usedCar{QStringLiteral("invoiceCode"), QStringLiteral("invoiceNumber"),
                                     QStringLiteral("billingDate"), QStringLiteral("amountTax")};
    switch (typeCode) {
    case 1:
    case 2:
    case 3:
        return amountTypes.contains(definition.CloudName);
    case 4:
    case 10:
    case 11:
    case 14:
        return checkTypes.contains(definition.CloudName);
    case 15:
        return usedCar.contains(definition.CloudName);
    default:
        return definition.nImperSort > 0;
    }
}

// Deletes the previous rows before building the new ones, so switching type never stacks widgets.
// Rows are 2h apart. With h=20 at scale 1, y starts at 80; three rows put the buttons at y=200,
// and the fixed height becomes 200+60=260.
void CDlgBillInputManualInput::LayoutFields()
{
    // Row height comes from the type label, whose height OnInitDialog set from its size hint.
    const int h = m_lblType->height();
    const int w = width();
    const int x0 = static_cast<int>(0.25 * w);
    const int e = static_cast<int>(0.6 * w);
    int y = static_cast<int>(2 * h + 40 * g_dDpiScale);
    DestroyFieldControls();
    int inputId = kFirstInputId;
    int markId = kFirstMarkId;
    if (const InvoiceTypeFields* type = FindType(m_cmbType->currentText())) {
        for (const InvoiceFieldItem& definition : type->vecFields) {
            // invoiceType gets no row because SubmitText writes it itself from the type index.
            if (definition.bEditShow == 0 || definition.CloudName == QLatin1String("invoiceType"))
                continue;
            FieldRow row{definition, new QLabel(definition.FieldName + u':', this), nullptr, nullptr};
            row.label->setObjectName(QStringLiteral("label:") + definition.CloudName);
            row.label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            row.label->setGeometry(0, y, x0 + 10, h);
            if (IsDateField(definition)) {
                auto* picker = new CDateTimeCtrlEX(this);
                row.input = picker;
            } else {
                auto* edit = new QLineEdit(this);
                // Only line edits drive UpdateButtons, so changing a date picker does not enable
                // OK.
                connect(edit, &QLineEdit::textChanged, this, &CDlgBillInputManualInput::UpdateButtons);
                row.input = edit;
            }
            row.input->setObjectName(QStringLiteral("input:") + definition.CloudName);
            // Ids restart from kFirstInputId on every rebuild, so an id belongs to a position in
            // the current form, not to a field.
            row.input->setProperty("ctrlId", inputId++);
            // The input reaches a third of h above and below its label: h=20 gives top y-6 and
            // height 32.
            row.input->setGeometry(x0 + 20, y - h / 3, e - 20, h + 2 * (h / 3));
            if (IsRequired(definition, type->InvoiceTypeIndex)) {
                row.mark = new QLabel(QStringLiteral("*"), this);
                row.mark->setObjectName(QStringLiteral("mark:%1").arg(markId));
                row.mark->setProperty("ctrlId", markId++);
                QPalette palette = row.mark->palette();
                palette.setColor(QPalette::WindowText, QColor(255, 0, 0));
                row.mark->setPalette(palette);
                row.mark->setGeometry(x0 + e + 10, y, w - (x0 + e + 10), h);
            }
            // Widgets created after the dialog is visible need an explicit show. A row without a
            // mark has a null mark, which is skipped.
            for (QWidget* widget :
                 {static_cast<QWidget*>(row.label), row.input.data(), static_cast<QWidget*>(row.mark)})
                if (widget)
                    widget->show();
            m_rows.append(row);
            y += 2 * h;
        }
    }
    // With w=520 and h=20: left=104 and g=(520-208-240)/2=36, so Clear sits at 104, OK at 220 and
    // Exit at 336, each 80 wide.
    const int left = static_cast<int>(0.2 * w);
    const int g = (w - 2 * left - 12 * h) / 2;
    m_btnClear->setGeometry(left, y, 4 * h, 2 * h);
    m_btnOk->setGeometry(left + 4 * h + g, y, 4 * h, 2 * h);
    m_btnExit->setGeometry(left + 8 * h + 2 * g, y, 4 * h, 2 * h);
    setFixedSize(w, y + 3 * h);
    update();
}

// QPointer turns an already deleted widget into null, and deleting null does nothing, so this is
// harmless from the destructor too.
void CDlgBillInputManualInput::DestroyFieldControls()
{
    for (const FieldRow& row : m_rows) {
        delete row.label.data();
        delete row.input.data();
        delete row.mark.data();
    }
    m_rows.clear();
}

// OK and Clear are enabled only when at least one line edit holds text. Date pickers are ignored.
// m_bDisabled is kept in step with setEnabled.
void CDlgBillInputManualInput::UpdateButtons()
{
    bool typed = false;
    for (const FieldRow& row : m_rows)
        if (const auto* edit = qobject_cast<const QLineEdit*>(row.input.data());
            edit && !edit->text().isEmpty())
            typed = true;
    for (CGdipButton* button : {m_btnOk, m_btnClear}) {
        button->setEnabled(typed);
        button->m_bDisabled = !typed;
        button->update();
    }
}

// Only line edits are emptied; date pickers keep their value.
void CDlgBillInputManualInput::OnBnClickedClear()
{
    for (const FieldRow& row : m_rows)
        if (auto* edit = qobject_cast<QLineEdit*>(row.input.data()))
            edit->clear();
    UpdateButtons();
}

// Date pickers are tested first; any other widget type yields an empty string.
QString CDlgBillInputManualInput::InputText(const FieldRow& row) const
{
    if (const auto* picker = qobject_cast<const CDateTimeCtrlEX*>(row.input.data()))
        return picker->Text();
    if (const auto* edit = qobject_cast<const QLineEdit*>(row.input.data()))
        return edit->text();
    return {};
}

void CDlgBillInputManualInput::Refuse(const QString& message)
{
    ShowMessageBox(this, message, QMessageBox::Ok, QMessageBox::Critical);
}

// Submit may wait on the service with the event loop running, so the dialog can be deleted before
// it returns. The QPointer stops the flag from being reset on a dead object.
void CDlgBillInputManualInput::OnBnClickedOk()
{
    // The text path waits for the service: a second OK meanwhile does nothing.
    if (m_bSubmitting)
        return;
    const QPointer<CDlgBillInputManualInput> alive(this);
    m_bSubmitting = true;
    Submit();
    if (alive)
        m_bSubmitting = false;
}

// The type is looked up by name again. A refusal returns before the form is cleared, so the user
// can correct the typed values.
void CDlgBillInputManualInput::Submit()
{
    const QString name = m_cmbType->currentText();
    for (const InvoiceTypeFields& type : g_SystemSetting.vecInvoiceType) {
        if (type.InvoiceTypeName != name)
            continue;
        const bool accepted =
            IsElementEntryType(type.InvoiceTypeIndex) ? SubmitElements(type) : SubmitText(type);
        if (!accepted)
            return;
    }
    OnBnClickedClear();
}

// Rows are matched by CloudName, and keys not listed are ignored. totalAmount and amountTax both
// feed one amount, and the later non-empty one wins.
bool CDlgBillInputManualInput::SubmitElements(const InvoiceTypeFields& type)
{
    InvoiceElementInfo elements;
    for (const FieldRow& row : m_rows) {
        const QString& key = row.definition.CloudName;
        const QString text = InputText(row);
        if (key == QLatin1String("invoiceCode"))
            elements.invoiceCode = text;
        else if (key == QLatin1String("invoiceNumber"))
            elements.invoiceNumber = text;
        else if (key == QLatin1String("billingDate"))
            elements.billingDate = text;
        else if ((key == QLatin1String("totalAmount") || key == QLatin1String("amountTax")) &&
                 !text.isEmpty())
            elements.amount = text; // an empty second amount box must not wipe the typed one
        else if (key == QLatin1String("checkCode"))
            elements.checkCode = text;
    }
    // CheckTypedElements returns only its first refusal, so one message is shown per OK.
    if (const QString refusal = CheckTypedElements(elements, type.InvoiceTypeIndex); !refusal.isEmpty()) {
        Refuse(refusal);
        return false;
    }
    // Returns true even when HandOver does nothing, so the form is still cleared.
    HandOver(type.InvoiceTypeIndex, elements);
    return true;
}

// The opener's worker gets a context of its own: nothing shared is filled or emptied here.
void CDlgBillInputManualInput::HandOver(int typeCode, const InvoiceElementInfo& elements)
{
    // Without an owner, or in any mode other than 1 or 2, nothing is handed over.
    if (!m_pOwner || (m_nOpenMode != 1 && m_nOpenMode != 2))
        return;
    CaptureThreadContext context;
    context.m_nReserved1 = typeCode;
    context.m_nInputWay = kManualEntry;
    context.m_pView = m_pOwner->OwnerView();
    context.m_vecElements = {elements};
    // The owner's job count is raised before the job starts.
    m_pOwner->RaiseInputJobCount();
    m_pOwner->StartInputJob(context);
    // Mode 1 also empties the owner's record list and filters before reloading, and uses the
    // longer refresh delay.
    if (m_nOpenMode == 1) {
        m_pOwner->ClearRecordList();
        m_pOwner->ClearFiltersAndReload();
        m_pOwner->SetRefreshTimer(3000);
    } else {
        m_pOwner->SetRefreshTimer(2000);
    }
}

// Walks the type's fields in definition order and pairs each with its shown row by CloudName.
// Fields without a row are skipped. Here a field counts as required only when nImperSort > 0, and
// the first failing field is refused. Every shown field's text is written, including empty
// optional ones.
bool CDlgBillInputManualInput::SubmitText(const InvoiceTypeFields& type)
{
    QString billingDate;
    // Stays "0" when the type has no field captioned 票面金额.
    QString amount = QStringLiteral("0");
    ElementTextWriter writer;
    writer.AddText(QStringLiteral("invoiceType"), QString::number(type.InvoiceTypeIndex));
    for (const InvoiceFieldItem& definition : type.vecFields) {
        const auto row = std::find_if(m_rows.cbegin(), m_rows.cend(), [&](const FieldRow& r) {
            return r.definition.CloudName == definition.CloudName;
        });
        if (row == m_rows.cend())
            continue;
        const QString text = InputText(*row);
        const QString& key = definition.CloudName;
        if (definition.nImperSort > 0) {
            QString refusal;
            if (text.isEmpty())
                refusal = QStringLiteral("带 * 为必填项, 请确保必填项填写完整! ");
            else if (key == QLatin1String("invoiceCode") && !IsInvoiceCode(text))
                refusal = QStringLiteral("发票代码为10或12位数字组成！");
            else if (key == QLatin1String("invoiceNumber") && !IsInvoiceNumber(text))
                refusal = QStringLiteral("发票号码为8位数字组成！");
            else if (key == QLatin1String("checkCode") && !IsCheckCode(text))
                refusal = QStringLiteral("校验码为6-20位数字！");
            if (!refusal.isEmpty()) {
                Refuse(refusal);
                return false;
            }
        }
        writer.AddText(key, text);
        // billingDate and amount are picked by displayed caption, not CloudName.
        if (definition.FieldName == QStringLiteral("开票日期"))
            billingDate = text;
        else if (definition.FieldName == QStringLiteral("票面金额"))
            amount = text;
    }

    // Every value the worker needs is captured by value, so it reads no dialog member. Mode 1
    // calls OtherInvoicePur; any other mode calls OtherInvoiceReimb with the owner's form id, or 0
    // without an owner. An empty result makes SubmitText return false before any member is
    // touched.
    const auto sent = WaitOffUi(
        this, [purchase = m_nOpenMode == 1, formId = m_pOwner ? m_pOwner->FormId() : 0, uid = g_CurUser.uid,
               typeCode = type.InvoiceTypeIndex, billingDate, amount, text = writer.Text()] {
            QString msg;
            const int code =
                purchase ? CHttpsCommon::OtherInvoicePur(uid, typeCode, billingDate, amount, text, msg)
                         : CHttpsCommon::OtherInvoiceReimb(formId, uid, typeCode, billingDate, amount, text,
                                                           amount, QString(), msg);
            return std::pair(code, msg);
        });
    if (!sent)
        return false;
    const auto& [code, msg] = *sent;
    // A pending forced logout is shown in place of the service's answer.
    if (ShowPendingForcedLogout(this))
        return false;
    if (code != 0) {
        // The server's message is preferred; an empty message falls back to the text for the code.
        Refuse(msg.isEmpty() ? GetServerErrorText(code) : msg);
        return false;
    }
    // Same refresh as HandOver, but the record list is not emptied.
    if (m_pOwner && m_nOpenMode == 1) {
        m_pOwner->ClearFiltersAndReload();
        m_pOwner->SetRefreshTimer(3000);
    } else if (m_pOwner) {
        m_pOwner->SetRefreshTimer(2000);
    }
    return true;
}
