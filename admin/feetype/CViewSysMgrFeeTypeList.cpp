/*
 * Shows and edits the rules of one fee type in a scroll area whose content widget is positioned by
 * hand. LoadFeeType clears the rows and builds one group per rule with AddRuleRow, stacking them
 * down from m_nRowTop. LayoutEditStrip then places the add/delete strip and the apply button below
 * the rows, and UpdateScrollSizes sizes the content to m_nContentBottom. Add and delete change the
 * local m_feeType copy; only Apply reads the controls back into a copy and hands it to the tree,
 * which saves. The buttons are enabled only for roles that may change organisation settings.
 */
#include "admin/feetype/CViewSysMgrFeeTypeList.h"

#include "admin/feetype/CViewSysMgrFeeTypeTree.h"
#include "admin/pages/CSettingsPage.h"
#include "cloud/UserInfo.h"
#include "core/Folders.h"
#include "core/RolePolicy.h"
#include "core/TextUtils.h"
#include "core/config/SystemSettingInfo.h"
#include "core/widgets/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

const QString kTypeRule = QStringLiteral("发票类型");
const QString kFieldLabel = QStringLiteral("字段名:");

} // namespace

CViewSysMgrFeeTypeList::CViewSysMgrFeeTypeList(QWidget* parent)
    : QScrollArea(parent), m_content(new QWidget),
      m_btnApply(new QPushButton(QStringLiteral("应用"), m_content)),
      m_groupStrip(new QGroupBox(QStringLiteral("添加或删除"), m_content)),
      m_labelField(new QLabel(kFieldLabel, m_content)), m_comboField(new QComboBox(m_content)),
      m_btnAdd(new QPushButton(QStringLiteral("添加"), m_content)),
      m_btnDelete(new QPushButton(QStringLiteral("删除"), m_content))
{
    FillWhite(m_content);
    setWidget(m_content);
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The strip controls are named 1416 to 1421 in StripControls' order and stay hidden until a
    // fee type with a name is laid out.
    int id = 1416;
    for (QWidget* control : StripControls()) {
        control->setObjectName(QString::number(id++));
        control->hide();
    }
    // Lowered so the label, combo and buttons placed over the group box stay visible.
    m_groupStrip->lower();
    // Only title fields with "1" at index 4 of strVisible enter the combo. A shorter string yields
    // an empty mid and leaves the field out.
    for (const TitleFieldInfo& column : g_SystemSetting.vecTitleField)
        if (column.strVisible.mid(4, 1) == QLatin1String("1"))
            m_comboField->addItem(column.FieldNameCN);
    connect(m_btnAdd, &QPushButton::clicked, this, &CViewSysMgrFeeTypeList::OnBnClickedAdd);
    connect(m_btnDelete, &QPushButton::clicked, this, &CViewSysMgrFeeTypeList::OnBnClickedDelete);
    connect(m_btnApply, &QPushButton::clicked, this, &CViewSysMgrFeeTypeList::OnBnClickedApply);
    ApplyRights();
}

QList<QWidget*> CViewSysMgrFeeTypeList::StripControls() const
{
    return {m_btnApply, m_groupStrip, m_labelField, m_comboField, m_btnAdd, m_btnDelete}; // 1416-1421
}

void CViewSysMgrFeeTypeList::ApplyRights()
{
    const bool mayChange = RolePolicy(g_CurUser.userRole).CanChangeOrgSettings();
    for (QPushButton* button : {m_btnApply, m_btnAdd, m_btnDelete})
        button->setEnabled(mayChange);
}

void CViewSysMgrFeeTypeList::ClearRuleRows()
{
    for (RuleRow& row : m_rows)
        qDeleteAll(row.controls);
    m_rows.clear();
    // The next row starts 20 pixels below the top of the content.
    m_nRowTop = 20;
}

void CViewSysMgrFeeTypeList::LoadFeeType(FeeTypeInfo feeType)
{
    ClearRuleRows();
    m_feeType = std::move(feeType);
    // The counters restart, so the ids of a fresh load again begin at kFirstRowId and at
    // kFirstRowId + 500.
    m_nRowCounter = 0;
    m_nCheckCounter = kFirstCheckCounter;
    // An empty key builds no rows and does not lay out the strip again.
    if (!m_feeType.key.isEmpty()) {
        for (const FeeTypeRule& rule : m_feeType.value)
            AddRuleRow(rule);
        LayoutEditStrip();
        UpdateScrollSizes();
    }
    m_content->update();
}

QWidget* CViewSysMgrFeeTypeList::NextRowControl(QWidget* control)
{
    // Row-control ids count up from 17024 across all rows. Check boxes use a separate counter
    // starting at 17524, so the two ranges meet only after 500 row controls.
    control->setObjectName(QString::number(kFirstRowId + m_nRowCounter++));
    m_rows.last().controls.append(control);
    control->show();
    return control;
}

void CViewSysMgrFeeTypeList::AddRuleRow(const FeeTypeRule& rule)
{
    m_rows.append(RuleRow());
    const double s = g_dDpiScale;
    const QFontMetrics metrics(m_content->font());
    const int lw = metrics.horizontalAdvance(kFieldLabel), lh = metrics.height();
    const int left = 20, right = viewport()->width() - 20;
    const bool types = rule.name == kTypeRule;
    const int top = m_nRowTop;
    // The invoice-type rule gets 200 scaled pixels and any other rule 120; at a scale of 1.5 that
    // is 300 and 180.
    const int height = int((types ? 200 : 120) * s);
    const int bottom = top + height;
    m_nRowTop += height;

    auto* orLabel = new QLabel(QStringLiteral("或"), m_content);
    orLabel->setAlignment(Qt::AlignCenter);
    // The "或" label fills the last 1.4 line heights of the row, under the rule's group.
    NextRowControl(orLabel)->setGeometry(left, bottom - int(1.4 * lh), right - left, int(1.4 * lh));
    auto* group = new QGroupBox(QStringLiteral("规则"), m_content);
    NextRowControl(group)->setGeometry(left, top, right - left, bottom - lh - 2 - top);
    // Lowered so the controls placed over the group are drawn on top of it.
    group->lower();
    // A 10-pixel margin on every side, plus one text line at the top for the group's title.
    const QRect inner = group->geometry().adjusted(10, lh + 10, -10, -10);
    auto* nameLabel = new QLabel(kFieldLabel, m_content);
    nameLabel->setAlignment(Qt::AlignCenter);
    NextRowControl(nameLabel)->setGeometry(inner.left(), inner.top(), lw, int(1.4 * lh));
    auto* nameBox = new QComboBox(m_content);
    nameBox->addItem(rule.name);
    nameBox->setEnabled(false);
    NextRowControl(nameBox)->setGeometry(inner.left() + lw + 10, inner.top(), int(160 * s) - 10,
                                         nameBox->sizeHint().height());

    const int gridTop = inner.top() + lh + 20;
    if (!types) {
        auto* edit = new QLineEdit(rule.fieldValue.join(u','), m_content);
        NextRowControl(edit)->setGeometry(inner.left(), gridTop, inner.width(), inner.bottom() - gridTop);
        // Apply reads the rule's values from this edit. Invoice-type rows leave the pointer null.
        m_rows.last().values = edit;
        return;
    }
    const QList<InvoiceTypeFields>& table = g_SystemSetting.vecInvoiceType;
    // Five columns. With 12 types there are 12/5 + 1 = 3 rows; with 10 types there are also 3, and
    // the last one stays empty.
    const int gridRows = TypeGridRows(table.size());
    const int columnWidth = inner.width() / 5;
    const int rowHeight = (inner.bottom() - gridTop) / gridRows;
    for (int i = 0; i < table.size(); ++i) {
        auto* box = new QCheckBox(table[i].InvoiceTypeName, m_content);
        box->setObjectName(QString::number(kFirstRowId + m_nCheckCounter++));
        // A box is checked when any stored value converts to this type's index; a value that is
        // not a number converts to 0.
        box->setChecked(std::any_of(rule.fieldValue.begin(), rule.fieldValue.end(), [&](const QString& v) {
            return v.toInt() == table[i].InvoiceTypeIndex;
        }));
        box->setGeometry(inner.left() + (i % 5) * columnWidth, gridTop + (i / 5) * rowHeight, columnWidth,
                         rowHeight);
        box->show();
        m_rows.last().controls.append(box);
        m_rows.last().typeChecks.append(box);
    }
}

// Uses m_nRowTop, so it must run after all rows are added.
void CViewSysMgrFeeTypeList::LayoutEditStrip()
{
    const double s = g_dDpiScale;
    const QFontMetrics metrics(font());
    const int lw = int(metrics.horizontalAdvance(kFieldLabel) * s), lh = int(metrics.height() * s);
    const int clientHeight = viewport()->height();
    // For a viewport 500 pixels high: bh = 20 and bw = (500 * 80 / 35) / 25 = 1142 / 25 = 45.
    const int bh = clientHeight / 25, bw = (clientHeight * 80 / 35) / 25;
    const int left = 20, right = viewport()->width() - 20;
    const int groupTop = m_nRowTop;
    m_groupStrip->setGeometry(left, groupTop, right - left, bh + lh + 20);
    const int y0 = groupTop + lh + 10;
    m_labelField->setGeometry(left + 10, y0 + (bh - lh) / 2, lw, lh);
    const int comboLeft = left + 10 + lw + 5;
    m_comboField->setGeometry(comboLeft, y0, int(160 * s), bh);
    m_btnAdd->setGeometry(comboLeft + int(170 * s), y0, bw, bh);
    m_btnDelete->setGeometry(m_btnAdd->x() + bw + 10, y0, bw, bh);
    const int groupBottom = m_groupStrip->geometry().bottom() + 1;
    const int scroll = verticalScrollBar()->value();
    // The apply button keeps to the bottom of a short page and follows the strip on a long one.
    const int applyTop = groupBottom - scroll < clientHeight ? clientHeight - 20 + scroll - bh : groupBottom;
    m_btnApply->setGeometry(right - bw, std::max(applyTop, groupBottom), bw, bh);
    m_nContentBottom = m_btnApply->geometry().bottom() + 1;
    for (QWidget* control : StripControls())
        control->show();
}

void CViewSysMgrFeeTypeList::UpdateScrollSizes()
{
    // The width follows the viewport, since the horizontal scroll bar is always off. The height is
    // the content bottom plus 20.
    m_content->resize(std::max(0, viewport()->width()), m_nContentBottom + 20);
}

void CViewSysMgrFeeTypeList::OnBnClickedAdd()
{
    // An empty name, or one that is already a rule, adds nothing.
    const QString name = m_comboField->currentText();
    if (name.isEmpty())
        return;
    for (const FeeTypeRule& rule : m_feeType.value)
        if (rule.name == name)
            return;
    FeeTypeRule rule;
    rule.name = name;
    // fieldKey takes the CloudName of the last matching field across all invoice types; when no
    // field matches it keeps its default.
    for (const InvoiceTypeFields& type : g_SystemSetting.vecInvoiceType)
        for (const InvoiceFieldItem& field : type.vecFields)
            if (field.FieldName == name)
                rule.fieldKey = field.CloudName;
    m_feeType.value.append(rule);
    // Only the new row is appended, so edits in the existing rows survive.
    AddRuleRow(rule);
    LayoutEditStrip();
    UpdateScrollSizes();
}

void CViewSysMgrFeeTypeList::OnBnClickedDelete()
{
    const QString name = m_comboField->currentText();
    if (name.isEmpty())
        return;
    if (ShowMessageBox(this, QStringLiteral("确认是否进行删除操作!"),
                       QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    const auto found = std::find_if(m_feeType.value.begin(), m_feeType.value.end(),
                                    [&](const FeeTypeRule& rule) { return rule.name == name; });
    if (found == m_feeType.value.end())
        return;
    // Every row is rebuilt from m_feeType, so text and check edits not yet applied are lost. The
    // id counters are not reset here.
    ClearRuleRows();
    m_feeType.value.erase(found);
    for (const FeeTypeRule& rule : m_feeType.value)
        AddRuleRow(rule);
    LayoutEditStrip();
    UpdateScrollSizes();
}

void CViewSysMgrFeeTypeList::OnBnClickedApply()
{
    FeeTypeInfo edited = m_feeType;
    const QList<InvoiceTypeFields>& table = g_SystemSetting.vecInvoiceType;
    // Rules and rows are paired by index; the loop stops at the shorter of the two lists.
    for (int r = 0; r < edited.value.size() && r < m_rows.size(); ++r) {
        FeeTypeRule& rule = edited.value[r];
        rule.fieldValue.clear();
        if (m_rows[r].values) {
            rule.fieldValue = SplitString(QStringLiteral(","), m_rows[r].values->text());
            continue;
        }
        // Boxes map to vecInvoiceType by position, so the table must be unchanged since the rows
        // were built.
        for (int k = 0; k < m_rows[r].typeChecks.size() && k < table.size(); ++k)
            if (m_rows[r].typeChecks[k]->isChecked())
                rule.fieldValue.append(QString::number(table[k].InvoiceTypeIndex));
    }
    // The tree saves; m_feeType itself is not updated here.
    if (m_pTree)
        m_pTree->ApplyFeeTypeRules(edited);
}

// Every wheel event is accepted, so it never reaches a parent. Each 120-unit notch moves the bar
// 10 pixels, and a partial notch moves nothing. A move that would pass the minimum or maximum is
// dropped whole: at value 5, one notch up would give -5 and is ignored.
void CViewSysMgrFeeTypeList::wheelEvent(QWheelEvent* event)
{
    QScrollBar* bar = verticalScrollBar();
    event->accept();
    if (!bar->isVisible())
        return;
    const int steps = event->angleDelta().y() / 120;
    const int target = bar->value() - steps * 10;
    if (target >= bar->minimum() && target <= bar->maximum())
        bar->setValue(target);
}
