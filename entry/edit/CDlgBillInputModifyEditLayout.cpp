// The field grid of the field editor: header, fields in two columns, reimbursed amount, custom
// fields, and the scrolling that follows a build.
#include "entry/edit/CDlgBillInputModifyEdit.h"

#include "core/CodeTables.h"
#include "core/FlatJson.h"
#include "core/config/SystemSettingInfo.h"
#include "entry/RecordFields.h"
#include "entry/edit/EditorTexts.h"
#include "shell/controls/CDateTimeCtrlEX.h"
#include "shell/controls/CGdipButton.h"
#include "shell/controls/CXPGroupBox.h"
#include "shell/controls/Restrict_Edit.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>

namespace {

// The trip section is built only when m_record.costType equals this text and m_nAllowTravelLegs is
// exactly 1.
const QString kRemoteTravelFee = QStringLiteral("异地交通费");

// Keys whose edit CreateFieldInput makes number-only; any other key that is not a date key gets a
// free-text edit.
bool IsNumericKey(const QString& key)
{
    static const QStringList keys{QStringLiteral("amountTax"),     QStringLiteral("totalTax"),
                                  QStringLiteral("totalAmount"),   QStringLiteral("trueAmount"),
                                  QStringLiteral("fuelSurcharge"), QStringLiteral("caacDevelopmentFund"),
                                  QStringLiteral("insurance"),     QStringLiteral("tax")};
    return keys.contains(key);
}

// These two keys get a date picker instead of an edit.
bool IsDateKey(const QString& key)
{
    return key == QLatin1String("billingDate") || key == QLatin1String("date");
}

// A list key is never laid out as a field; its definition becomes the detail definition that
// drives the detail rows, so if a type holds both list keys the later one in vecFields is the one
// kept.
bool IsListKey(const QString& key)
{
    return key == QLatin1String("flights") || key == QLatin1String("invoiceLists");
}

// The inputs that stay locked on a locked blockchain invoice (type 21); its others stay open.
bool IsLockedBlockchainKey(const QString& key)
{
    static const QStringList keys{
        QStringLiteral("invoiceCode"),   QStringLiteral("invoiceNumber"),
        QStringLiteral("salesTaxNo"),    QStringLiteral("checkCode"),
        QStringLiteral("purchaserName"), QStringLiteral("salesName"),
        QStringLiteral("amountTax"),     QStringLiteral("administrativeDivisionName"),
        QStringLiteral("amountTaxCN"),   QStringLiteral("billingDate")};
    return keys.contains(key);
}

// InputEnabled compares m_record.invoiceType against this value.
constexpr int kBlockchainInvoice = 21;

} // namespace

// Shows the force-edit button only for a non-editable record. Worked: with rowH 30 the button is
// 30*1.3*80/30 = 104 wide and 39 high, and its top sits 4.5 above y, truncated to an int.
void CDlgBillInputModifyEdit::LayoutHeader(const Metrics& m, int y)
{
    // Hidden first so an editable record never shows it; the non-editable branch shows it again.
    m_btnForceEdit->hide();
    int feeRight = m.rightLine + m.C;
    if (!m_bEditable) {
        const int bw = static_cast<int>(m.rowH * 1.3 * 80 / 30);
        const int x = static_cast<int>(m.R - 0.07 * m.W - bw);
        m_btnForceEdit->setGeometry(x, static_cast<int>(y - 0.15 * m.rowH), bw,
                                    static_cast<int>(1.3 * m.rowH));
        m_btnForceEdit->show();
        m_btnForceEdit->raise();
        // The switch would cover the end of the fee-type combo.
        feeRight = std::min(feeRight, x - 5);
    }
    // Both labels are as wide as "发票类型:", so their right edges line up with the columns.
    const int tw = static_cast<int>(TextWidth(m_lblInvoiceType->text()) * m.scale);
    // Both labels end on their column line and both combos start 10 past it, so the invoice combo
    // ends at leftLine + C.
    m_lblInvoiceType->setGeometry(m.leftLine - tw, y, tw, m.rowH);
    m_cmbInvoiceType->setGeometry(m.leftLine + 10, y, m.C - 10, m.rowH);
    m_lblFeeType->setGeometry(m.rightLine - tw, y, tw, m.rowH);
    // The fee combo runs from rightLine + 10 to feeRight, which the force-edit button may have
    // pulled in.
    m_cmbFeeType->setGeometry(m.rightLine + 10, y, feeRight - (m.rightLine + 10), m.rowH);
}

// Rebuilds the whole grid on each call: header, fields of the selected type, detail rows, trip
// section, then scrolling. The previous controls are destroyed and the id counters restart, so the
// new controls read only the snapshots and saved rows; callers run SaveState first and set
// m_nRebuildKind first (Rebuild does both parts in order).
void CDlgBillInputModifyEdit::CreateFieldControls()
{
    const Metrics m = ComputeMetrics();
    int y = m.T;
    LayoutHeader(m, y);
    m_btnAddTrip->hide();
    // The lists are emptied here, so RemoveRowOf and the savers only ever see the controls of this
    // build.
    DestroyFieldControls();
    m_nNextCtrlId = kFirstControlId;
    m_nNextDelBtnId = kFirstDeleteId;
    m_nNextMarkId = kFirstMarkId;
    // Reset so that a type without a list key hides the detail section even when the previous type
    // had one.
    m_bHasDetailDefinition = false;

    const QString typeName = GetSelectedTypeName();
    // With no type selected only the header is laid out; the detail group, its add button and the
    // scroll range are left as they were.
    if (typeName.isEmpty())
        return;
    // Every type whose name matches is laid out in turn, with y carried from one to the next.
    for (const InvoiceTypeFields& type : g_SystemSetting.vecInvoiceType)
        if (type.InvoiceTypeName == typeName)
            y = LayoutTypeFields(m, type, y);

    // A gap of one and a half row heights below the last field before the detail section.
    y += static_cast<int>(1.5 * m.rowH);
    if (m_bHasDetailDefinition) {
        y = CreateDetailRows(y, m_detailRows, m_detailDefinition);
        m_btnAddDetail->show();
        m_grpDetail->show();
    } else {
        m_btnAddDetail->hide();
        m_grpDetail->hide();
    }
    y += 10;
    // Recorded after the detail section so that FinishScrolling can scroll to it for a DetailEnd
    // rebuild.
    m_nDetailEndY = y;
    // Otherwise only the travel group is hidden here; the add-trip button was already hidden at
    // the top of the build.
    if (m_nAllowTravelLegs == 1 && m_record.costType == kRemoteTravelFee)
        y = CreateTripSection(y);
    else
        m_grpTravel->hide();
    FinishScrolling(y);
}

// Walks the type's field definitions in order, skipping those not shown in the editor and
// invoiceType (which the header shows), and puts each in the next grid slot. The slot counter is
// shared by reference with the true-amount edit and the custom fields, so all of them continue one
// two-column flow. Returns the y of the last row placed.
int CDlgBillInputModifyEdit::LayoutTypeFields(const Metrics& m, const InvoiceTypeFields& type, int y)
{
    int slot = 0;
    for (const InvoiceFieldItem& definition : type.vecFields) {
        const QString& key = definition.CloudName;
        if (definition.bEditShow == 0 || key == QLatin1String("invoiceType"))
            continue;
        if (IsListKey(key)) {
            m_detailDefinition = definition;
            m_bHasDetailDefinition = true;
            continue;
        }
        // The input is created and listed even for companySeal, so snapshots and the save see its
        // value.
        QWidget* input = CreateFieldInput(definition);
        m_vecFieldEdits.append({key, input});
        if (key == QLatin1String("companySeal")) {
            // Kept out of sight so that the save sends the value back unchanged.
            input->hide();
            continue;
        }
        QLabel* label = nullptr;
        // PlaceSlot moves y down a row only when this slot opens a new left-column row.
        y = PlaceSlot(m, slot, y, definition.FieldName + u':', input, &label);
        m_vecFieldLabels.append({key, label});
        // A positive nImperSort marks the field as required: a red star goes after its input.
        if (definition.nImperSort > 0)
            AddRequiredMark(m, input->geometry());
        // amountTax is not a date key, so its input is always a Restrict_Edit and the cast below
        // holds.
        if (key == QLatin1String("amountTax")) {
            connect(static_cast<Restrict_Edit*>(input), &QLineEdit::textChanged, this,
                    &CDlgBillInputModifyEdit::OnEnChangeAmount);
            // In open mode 2, for any type but kInvoiceAttachment, a true-amount edit takes the
            // slot right after amountTax. Its maximum is the leading number of the snapshotted
            // amountTax. It is kept in its own lists, so it gets no required mark.
            if (m_nOpenMode == 2 && type.InvoiceTypeIndex != kInvoiceAttachment) {
                auto* trueAmount =
                    NewControl<Restrict_Edit>(m_nNextCtrlId, QStringLiteral("field:trueAmount"));
                trueAmount->m_bNumberOnly = true;
                trueAmount->m_bCheckMax = true;
                trueAmount->m_fMax = static_cast<float>(Restrict_Edit::LeadingNumber(SnapshotValue(key)));
                trueAmount->setText(SnapshotValue(QStringLiteral("trueAmount")));
                QLabel* trueLabel = nullptr;
                y = PlaceSlot(m, slot, y, QStringLiteral("实报金额:"), trueAmount, &trueLabel);
                m_vecTrueAmountEdit.append({QStringLiteral("trueAmount"), trueAmount});
                m_vecTrueAmountLabel.append({QStringLiteral("trueAmount"), trueLabel});
            }
        }
    }
    // Custom fields carry on from the current slot.
    return LayoutCustomFields(m, slot, y);
}

// amountTax always gets kAmountTaxId; any other input is given m_nNextCtrlId without advancing it,
// and PlaceSlot later gives it a fresh ctrlId.
QWidget* CDlgBillInputModifyEdit::CreateFieldInput(const InvoiceFieldItem& definition)
{
    const QString& key = definition.CloudName;
    const QString name = QStringLiteral("field:") + key;
    const int id = key == QLatin1String("amountTax") ? kAmountTaxId : m_nNextCtrlId;
    QWidget* input = nullptr;
    if (IsDateKey(key)) {
        auto* picker = NewControl<CDateTimeCtrlEX>(id, name);
        // A value that gives no valid date leaves the picker blank instead of showing a wrong day.
        if (const std::optional<QDate> date = FieldDateFromText(SnapshotValue(key)))
            picker->SetTime(*date);
        else
            picker->SetNoDate();
        input = picker;
    } else {
        auto* edit = NewControl<Restrict_Edit>(id, name);
        edit->m_bNumberOnly = IsNumericKey(key);
        edit->setText(SnapshotValue(key));
        // Cursor at the start so a long value shows its beginning.
        edit->setCursorPosition(0);
        input = edit;
    }
    input->setEnabled(InputEnabled(key));
    return input;
}

// Editable records enable every input. Otherwise only a type-21 invoice opens anything: a
// non-editable type 21 enables totalTax but not invoiceNumber, and a non-editable record of any
// other type enables nothing.
bool CDlgBillInputModifyEdit::InputEnabled(const QString& key) const
{
    if (m_bEditable)
        return true;
    return m_record.invoiceType == kBlockchainInvoice && !IsLockedBlockchainKey(key);
}

// Places a label and its input in the next slot of the two-column grid and returns the new y.
// A label wider than its column pushes the input's left edge right; the right edge stays.
int CDlgBillInputModifyEdit::PlaceSlot(const Metrics& m, int& slot, int y, const QString& labelText,
                                       QWidget* input, QLabel** labelOut)
{
    // Even slots are the left column and open a new row 1.5 row heights lower; odd slots share
    // that row. Worked: with W 800 a label 150 wide gives shift max(0, 150 - 120) = 30, so the
    // label ends at line + 30 and the input starts at line + 40 but still ends at line + C.
    const int column = slot++ % 2;
    if (column == 0)
        y += static_cast<int>(1.5 * m.rowH);
    const int line = column == 0 ? m.leftLine : m.rightLine;
    const int tw = TextWidth(labelText);
    const int shift = std::max(0, tw - static_cast<int>(0.15 * m.W));
    const int x = line + shift;
    // The label box is scaled by m.scale, but the shift uses the unscaled width.
    const int labelW = static_cast<int>(tw * m.scale);
    // The label name reuses the part of the input's name after its first colon, so
    // "field:amountTax" gives "label:amountTax".
    QLabel* label = NewLabel(m_nNextCtrlId++, QStringLiteral("label:") + input->objectName().section(u':', 1),
                             labelText, Qt::AlignRight | Qt::AlignVCenter);
    label->setGeometry(x - labelW, y, labelW, m.rowH);
    input->setGeometry(x + 10, y, line + m.C - (x + 10), m.rowH);
    // The amountTax input keeps its fixed id; every other input takes the next counter value after
    // its label's.
    if (input->property("ctrlId").toInt() != kAmountTaxId)
        input->setProperty("ctrlId", m_nNextCtrlId++);
    *labelOut = label;
    return y;
}

// The star uses its own id counter. It sits 5 pixels right of the input's right edge in a square
// of rowH. It is appended to m_vecFieldLabels with an empty key so that DestroyFieldControls
// deletes it with the labels.
void CDlgBillInputModifyEdit::AddRequiredMark(const Metrics& m, const QRect& input)
{
    QLabel* mark = NewLabel(m_nNextMarkId, QStringLiteral("mark:%1").arg(m_nNextMarkId), QStringLiteral("*"),
                            Qt::AlignLeft | Qt::AlignVCenter);
    ++m_nNextMarkId;
    QPalette palette = mark->palette();
    palette.setColor(QPalette::WindowText, QColor(255, 0, 0));
    mark->setPalette(palette);
    mark->setGeometry(input.right() + 1 + 5, input.top(), m.rowH, m.rowH);
    m_vecFieldLabels.append({QString(), mark});
}

// Nothing is added while openMome is 0. Otherwise each memo key becomes an edit prefilled from
// m_mapCustomSnapshot, and its label is read from labels at the same index.
int CDlgBillInputModifyEdit::LayoutCustomFields(const Metrics& m, int& slot, int y)
{
    if (g_SystemSetting.invoiceSetups.openMome == 0)
        return y;
    // The organisation's memo maps each custom field's key ("mome1", ...) to its name.
    QStringList labels;
    const QStringList keys = GetJsonMemberNames(g_SystemSetting.invoiceSetups.mome, labels);
    for (qsizetype i = 0; i < keys.size(); ++i) {
        auto* edit = NewControl<Restrict_Edit>(m_nNextCtrlId, QStringLiteral("custom:") + keys[i]);
        edit->setText(m_mapCustomSnapshot.value(keys[i]));
        edit->setCursorPosition(0);
        QLabel* label = nullptr;
        y = PlaceSlot(m, slot, y, labels[i] + u':', edit, &label);
        // PlaceSlot named the label after the input; the rename gives custom labels their own
        // prefix.
        label->setObjectName(QStringLiteral("customLabel:") + keys[i]);
        m_vecCustomEdits.append({keys[i], edit});
        m_vecCustomLabels.append({keys[i], label});
    }
    return y;
}

// The content ends below the last section; the view goes to the top, to the end of the detail
// section or to the end of the content, as the rebuild asked.
void CDlgBillInputModifyEdit::FinishScrolling(int contentEnd)
{
    const Metrics m = ComputeMetrics();
    const int buttonH = m_btnAddTrip->height();
    // One button height is left below the last section. Worked: contentEnd 900, button 30 and
    // client height 600 give a 930-tall content and a range of 0 to 330; with contentEnd 400 the
    // range is 0 to 0 and the content is stretched to fill the client.
    const int height = contentEnd + buttonH;
    m_content->resize(m.clientW, std::max(height, m.clientH));
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, std::max(0, height - m.clientH));
    bar->setPageStep(m.clientH);
    bar->setSingleStep(1);
    switch (m_nRebuildKind) {
    case RebuildKind::DetailEnd:
        // Puts the end of the detail section, plus one button height, at the bottom of the view;
        // QScrollBar clamps a value outside its range to the nearest end.
        bar->setValue(m_nDetailEndY + buttonH - m.clientH);
        break;
    case RebuildKind::ContentEnd:
        bar->setValue(bar->maximum());
        break;
    case RebuildKind::Top:
        bar->setValue(0);
        break;
    }
    m_content->update();
}

// Gathers the controls of every flat list and every row list, empties all the lists, and only then
// deletes what it gathered. The header widgets, the group boxes and the add buttons are in none of
// these lists, so they survive every rebuild.
void CDlgBillInputModifyEdit::DestroyFieldControls()
{
    QList<QWidget*> doomed;
    for (const QList<KeyedControl>* list : {&m_vecFieldLabels, &m_vecFieldEdits, &m_vecTrueAmountEdit,
                                            &m_vecTrueAmountLabel, &m_vecCustomEdits, &m_vecCustomLabels})
        for (const KeyedControl& entry : *list)
            doomed.append(entry.control);
    for (const QList<QList<KeyedControl>>* rows :
         {&m_vecDetailRowCtrls, &m_vecDetailRowEdits, &m_vecLegRowCtrls, &m_vecLegRowEdits})
        for (const QList<KeyedControl>& row : *rows)
            for (const KeyedControl& entry : row)
                doomed.append(entry.control);
    for (QList<KeyedControl>* list : {&m_vecFieldLabels, &m_vecFieldEdits, &m_vecTrueAmountEdit,
                                      &m_vecTrueAmountLabel, &m_vecCustomEdits, &m_vecCustomLabels})
        list->clear();
    for (QList<QList<KeyedControl>>* rows :
         {&m_vecDetailRowCtrls, &m_vecDetailRowEdits, &m_vecLegRowCtrls, &m_vecLegRowEdits})
        rows->clear();
    for (QWidget* control : doomed)
        delete control;
}

// Reads the snapshot taken before the rebuild, not the live controls, which by then have been
// deleted.
QString CDlgBillInputModifyEdit::SnapshotValue(const QString& key) const
{
    return FirstFieldValue(m_vecFieldSnapshot, key);
}
