/*
 * Lets the organisation turn custom fields on and keep up to kMaxFields names, each tied to a
 * "mome<N>" key that the cloud hands out. The list shows the name as item text and keeps the key
 * number as item data. FillList loads both from the JSON in invoiceSetups.mome; add asks the cloud
 * for a new key, while modify and delete change only the list. OnBnClickedSave checks the names,
 * rebuilds the JSON from the rows and sends it with the switch. Only after the cloud accepts does
 * it update invoiceSetups, the custom list columns and their XML file. ApplyRights runs after each
 * state change, so a user without the right stays locked out.
 */
#include "admin/pages/CPageSysManageCustomField.h"

#include "cloud/CHttpsCommon.h"
#include "cloud/CloudReply.h"
#include "core/CodeTables.h"
#include "core/FlatJson.h"
#include "core/Folders.h"
#include "core/config/FieldDefinitionFiles.h"
#include "core/config/SystemSettingInfo.h"
#include "core/widgets/MessageBox.h"
#include "shell/controls/CGdipButton.h"
#include "shell/controls/CListCtrlCl.h"
#include "shell/controls/OffUiCall.h"
#include "shell/controls/Restrict_Edit.h"

#include <QCheckBox>
#include <QCursor>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The reverse of KeyNumber: 7 gives "mome7". Save uses it to rebuild keys from the item data.
QString KeyOf(int number)
{
    return QStringLiteral("mome%1").arg(number);
}

// The first `length` UTF-16 units, one fewer when that would split a surrogate pair.
QString CutToLength(const QString& text, int length)
{
    if (text.size() <= length)
        return text;
    // Example: with a length of 10 and an 11-unit text whose tenth unit is a high surrogate, 9
    // units are kept and the pair stays whole.
    return text.left(text.at(length - 1).isHighSurrogate() ? length - 1 : length);
}

} // namespace

CPageSysManageCustomField::CPageSysManageCustomField(QWidget* parent)
    : CSettingsPage(parent), m_checkSwitch(MakeCheck(1721, QStringLiteral("开启自定义字段"))),
      m_labelTemplate(new QLabel(QStringLiteral("自定义字段模板:"), this)),
      m_editNew(new Restrict_Edit(this)), m_btnAdd(new QPushButton(QStringLiteral("新增"), this)),
      m_btnModify(new QPushButton(QStringLiteral("修改"), this)),
      m_btnDelete(new QPushButton(QStringLiteral("删除"), this)), m_listFields(new CListCtrlCl(this)),
      m_editName(new Restrict_Edit(m_listFields)), m_btnSave(MakeSaveButton(1728))
{
    BuildControls();
    // Only openMome == 1 shows the switch on; any other value shows it off.
    m_checkSwitch->setChecked(g_SystemSetting.invoiceSetups.openMome == 1);
    FillList();
    SetControlStates(m_checkSwitch->isChecked());
    ApplyRights();
}

void CPageSysManageCustomField::BuildControls()
{
    m_labelTemplate->setObjectName(Id(1722));
    m_editNew->setObjectName(Id(1726));
    m_editName->setObjectName(Id(1729));
    m_listFields->setObjectName(Id(1727));
    for (Restrict_Edit* edit : {m_editNew, m_editName}) {
        edit->m_bChineseOrLetter = true;
        // textEdited fires only for user typing, not for setText, so the truncation in
        // OnEnChangeEdit does not call itself again. The slot uses sender() to tell the two edits
        // apart.
        connect(edit, &QLineEdit::textEdited, this, &CPageSysManageCustomField::OnEnChangeEdit);
    }
    // The cell editor is a child of the list and stays hidden until EditCell. The filter ends the
    // edit on Enter or when focus leaves it.
    m_editName->hide();
    m_editName->installEventFilter(this);
    const std::pair<QPushButton*, int> buttons[] = {
        {m_btnAdd, 1723}, {m_btnModify, 1724}, {m_btnDelete, 1725}};
    for (const auto& [button, id] : buttons) {
        button->setObjectName(Id(id));
        // No button becomes the default, so Enter in the edits is handled only by the connections
        // below.
        button->setAutoDefault(false);
    }
    connect(m_checkSwitch, &QCheckBox::clicked, this, &CPageSysManageCustomField::OnBnClickedSwitch);
    connect(m_btnAdd, &QPushButton::clicked, this, &CPageSysManageCustomField::OnBnClickedAdd);
    // Enter in the new-name box adds the field just as the 新增 button does.
    connect(m_editNew, &QLineEdit::returnPressed, this, &CPageSysManageCustomField::OnBnClickedAdd);
    connect(m_btnModify, &QPushButton::clicked, this, &CPageSysManageCustomField::OnBnClickedModify);
    connect(m_btnDelete, &QPushButton::clicked, this, &CPageSysManageCustomField::OnBnClickedDelete);
    connect(m_btnSave, &CGdipButton::clicked, this, &CPageSysManageCustomField::OnBnClickedSave);
    connect(m_listFields, &QTableWidget::cellDoubleClicked, this, &CPageSysManageCustomField::OnNMDblclkList);

    m_listFields->SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    // Example: a DPI scale of 1.5 gives 1.4, a row height of 30 and a font height of 19.
    const double scale = 1 + 0.8 * (g_dDpiScale - 1);
    m_listFields->m_nRowHeight = int(22 * scale);
    m_listFields->m_nFontHeight = int(14 * scale);
    m_listFields->InsertColumn(0, QStringLiteral("自定义字段值"), LVCFMT_LEFT, 400);
    m_listFields->ApplyMetrics();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 10);
    auto* group = new QGroupBox(QStringLiteral("自定义字段"), this);
    auto* rows = new QVBoxLayout(group);
    rows->addWidget(m_checkSwitch);
    auto* addRow = new QHBoxLayout;
    addRow->addWidget(m_labelTemplate);
    addRow->addWidget(m_editNew);
    for (QPushButton* button : {m_btnAdd, m_btnModify, m_btnDelete})
        addRow->addWidget(button);
    addRow->addStretch();
    rows->addLayout(addRow);
    rows->addWidget(m_listFields, 1);
    layout->addWidget(group, 1);
    layout->addLayout(BottomRightRow({m_btnSave}));
}

int CPageSysManageCustomField::KeyNumber(const QString& key)
{
    // Example: "mome12" gives 12. A key without "mome", or with no number after its first four
    // characters, gives 0, which OnBnClickedAdd treats as a failed key.
    return key.contains(QStringLiteral("mome")) ? key.mid(4).toInt() : 0;
}

TitleFieldInfo CPageSysManageCustomField::NewCustomColumn(const QString& key, const QString& name)
{
    // Each new custom column gets the same fixed category, visibility and order values with bShow
    // 0; only the key and the name vary.
    TitleFieldInfo column;
    column.FieldNameEN = key;
    column.FieldNameCN = name;
    column.CategoryID = 11;
    column.CategoryCN = QStringLiteral("自定义字段");
    column.bShow = 0;
    column.bVisible = 31;
    column.strVisible = QStringLiteral("11110");
    column.OrderIndex = QStringLiteral("999999999999");
    return column;
}

int CPageSysManageCustomField::SetIdOfOrganisation() const
{
    // Every company carries the organisation's settings record.
    const QList<CompanyInfo>& companies = g_SystemSetting.vecCompany;
    // With no companies, the set id of the invoice setups is used instead.
    return companies.isEmpty() ? g_SystemSetting.invoiceSetups.setId : companies.first().setId;
}

void CPageSysManageCustomField::ApplyRights()
{
    // This only disables and never enables, so callers enable first and call it last.
    if (MayChangeOrgSettings())
        return;
    for (QWidget* control : std::initializer_list<QWidget*>{m_checkSwitch, m_editNew, m_btnAdd, m_btnModify,
                                                            m_btnDelete, m_editName})
        control->setEnabled(false);
    EnablePictureButton(m_btnSave, false);
}

// Modify and Delete are not touched here; OnBnClickedAdd enables them after a new field arrives.
// The cell editor is hidden whenever the switch changes.
void CPageSysManageCustomField::SetControlStates(bool on)
{
    for (QWidget* control : std::initializer_list<QWidget*>{m_labelTemplate, m_editNew, m_btnAdd})
        control->setEnabled(on);
    m_listFields->EnableWindow(on);
    m_editName->hide();
    if (on)
        m_listFields->setFocus();
    // Run last so the switch cannot re-enable controls for a user without the right.
    ApplyRights();
}

void CPageSysManageCustomField::FillList()
{
    m_listFields->DeleteAllItems();
    // Rows appear in the text order of the keys, so "mome10" comes before "mome2".
    const QMap<QString, QString> fields = ParseJsonObject(g_SystemSetting.invoiceSetups.mome); // by key text
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        const int row = m_listFields->InsertItem(m_listFields->GetItemCount(), it.value());
        // The key number rides along as item data, so a rename keeps the field's key.
        m_listFields->SetItemData(row, KeyNumber(it.key()));
    }
}

void CPageSysManageCustomField::ReloadPage()
{
    const int openMome = g_SystemSetting.invoiceSetups.openMome;
    m_checkSwitch->setChecked(openMome == 1);
    // An openMome other than 0 or 1 shows the switch off but leaves the control states as they
    // were.
    if (openMome == 0 || openMome == 1)
        SetControlStates(openMome == 1);
    m_editNew->clear();
    FillList();
    m_listFields->setFocus();
}

void CPageSysManageCustomField::OnBnClickedSwitch()
{
    SetControlStates(m_checkSwitch->isChecked());
}

void CPageSysManageCustomField::OnBnClickedAdd()
{
    // Checks run in order: the right, the cap of kMaxFields rows, an empty name, and a name
    // already in the list. Only then is the cloud asked for a key.
    if (!MayChangeOrgSettings())
        return;
    if (m_listFields->GetItemCount() >= kMaxFields)
        return ShowErrorBox(this, QStringLiteral("自定义字段已达上限！"));
    const QString name = m_editNew->text();
    if (name.isEmpty())
        return ShowErrorBox(this, QStringLiteral("新增加字段不能为空！"));
    for (int row = 0; row < m_listFields->GetItemCount(); ++row)
        if (m_listFields->GetItemText(row, 0) == name) {
            ShowErrorBox(this, QStringLiteral("字段已存在！"));
            // The cursor goes to the end of the typed name so it can be corrected in place.
            m_editNew->end(false);
            return;
        }
    const auto answer = WaitOffUi(this, [setId = SetIdOfOrganisation()] {
        QString key;
        const int result = CHttpsCommon::GetMomeNum(setId, key);
        return std::pair{result, key};
    });
    if (!answer)
        return;
    const auto& [result, key] = *answer;
    // A nonzero result is shown as it is; a result of 0 with an unusable key is shown as the text
    // for -1.
    if (result != 0 || KeyNumber(key) == 0)
        return ShowErrorBox(this, GetServerErrorText(result != 0 ? result : -1));
    m_editNew->clear();
    // The field exists only on the page until OnBnClickedSave sends it.
    const int row = m_listFields->InsertItem(m_listFields->GetItemCount(), name);
    m_listFields->SetItemData(row, KeyNumber(key));
    m_listFields->SelectItem(row);
    m_listFields->setFocus();
    m_btnModify->setEnabled(true);
    m_btnDelete->setEnabled(true);
}

// Example: pasting 11 characters shows the message and keeps the first 10, cut by CutToLength so a
// surrogate pair is not split.
void CPageSysManageCustomField::OnEnChangeEdit()
{
    auto* edit = qobject_cast<QLineEdit*>(sender());
    if (!edit || edit->text().size() <= kMaxNameLength)
        return;
    ShowErrorBox(this, QStringLiteral("自定义字段长度最长为10位"));
    edit->setText(CutToLength(edit->text(), kMaxNameLength));
    edit->end(false);
}

void CPageSysManageCustomField::OnBnClickedModify()
{
    const int row = m_listFields->GetSelectedItem();
    if (row < 0)
        return (void)ShowMessageBox(this, QStringLiteral("请选择需要修改的字段！"));
    // The rename happens in the floating editor; the list cell changes only when EndEdit accepts
    // the text.
    EditCell(row);
}

void CPageSysManageCustomField::OnNMDblclkList(int row, int)
{
    if (row >= 0 && row < m_listFields->GetItemCount() && MayChangeOrgSettings())
        EditCell(row);
}

void CPageSysManageCustomField::EditCell(int row)
{
    // Set first, because eventFilter acts only while m_nEditRow is 0 or more.
    m_nEditRow = row;
    m_editName->setEnabled(true);
    m_editName->setText(m_listFields->GetItemText(row, 0));
    m_editName->end(false);
    // The editor covers exactly the cell of column 0 in the edited row.
    m_editName->setGeometry(m_listFields->GetSubItemRect(row, 0));
    m_editName->show();
    m_editName->raise();
    m_editName->setFocus();
}

// With Enter, a rejected name keeps the editor open with a message. When focus leaves, a rejected
// name closes the editor and the cell keeps its old text. An accepted name is written into the
// cell.
void CPageSysManageCustomField::EndEdit(bool byEnter)
{
    const int row = m_nEditRow;
    if (row < 0)
        return;
    const QString text = m_editName->text();
    QString failure;
    if (text.isEmpty())
        failure = QStringLiteral("修改后字段不能为空！");
    // The edited row itself is skipped, so keeping the same name passes.
    for (int other = 0; failure.isEmpty() && other < m_listFields->GetItemCount(); ++other)
        if (other != row && m_listFields->GetItemText(other, 0) == text)
            failure = QStringLiteral("修改后的字段已存在！");
    if (byEnter && !failure.isEmpty()) {
        ShowErrorBox(this, failure);
        m_editName->setFocus();
        return;
    }
    m_nEditRow = -1; // before any message box, which takes the focus again
    m_editName->hide();
    m_editName->clear();
    if (!failure.isEmpty())
        return ShowErrorBox(this, failure);
    m_listFields->SetItemText(row, 0, text);
}

bool CPageSysManageCustomField::eventFilter(QObject* watched, QEvent* event)
{
    // Events are handled only for the cell editor and only while an edit is active.
    if (watched == m_editName && m_nEditRow >= 0) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                EndEdit(true);
                // Enter is consumed so it goes no further than the end of the edit.
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // A click inside the edited cell keeps the edit going.
            const QPoint at = m_listFields->mapFromGlobal(QCursor::pos());
            if (!m_listFields->GetSubItemRect(m_nEditRow, 0).contains(at))
                EndEdit(false);
        }
    }
    return CSettingsPage::eventFilter(watched, event);
}

void CPageSysManageCustomField::OnBnClickedDelete()
{
    const int row = m_listFields->GetSelectedItem();
    if (row < 0)
        return (void)ShowMessageBox(this, QStringLiteral("请选择需要删除的字段！"));
    // Only the list changes; the field's key is just missing from the JSON at the next save.
    m_listFields->DeleteItem(row);
    m_listFields->clearSelection();
    // Clears the current cell as well as the selection, so no row stays marked after the delete.
    m_listFields->setCurrentCell(-1, -1);
}

QString CPageSysManageCustomField::NameCheckFailure(bool checkNames) const
{
    // With the switch off, no names are checked.
    if (!checkNames)
        return {};
    // Each row is checked in order for length, a repeat of an earlier row, the name of a default
    // column in vecTitleField, and then emptiness, and the first failure is returned. Example:
    // rows "A", "B", "A" fail on the third row with the repeat message. The row number in the
    // default-column message counts from 1.
    QStringList earlier;
    for (int row = 0; row < m_listFields->GetItemCount(); ++row) {
        const QString name = m_listFields->GetItemText(row, 0);
        if (name.size() > kMaxNameLength)
            return QStringLiteral("自定义字段长度最长为10位");
        if (earlier.contains(name))
            return QStringLiteral("列表中自定义字段重复");
        for (const TitleFieldInfo& column : g_SystemSetting.vecTitleField)
            if (column.FieldNameCN == name)
                return QStringLiteral("第%1条自定义字段与默认字段重复").arg(row + 1);
        if (name.isEmpty())
            return QStringLiteral("列表中自定义字段不可为空");
        earlier.append(name);
    }
    return {};
}

void CPageSysManageCustomField::OnBnClickedSave()
{
    if (!MayChangeOrgSettings())
        return;
    const int count = m_listFields->GetItemCount();
    bool on = m_checkSwitch->isChecked();
    // Switching on with no fields is turned into off, and the page is disabled to match, before
    // anything is checked or sent.
    if (on && count == 0) {
        on = false;
        m_checkSwitch->setChecked(false);
        for (QWidget* control :
             std::initializer_list<QWidget*>{m_labelTemplate, m_editNew, m_btnAdd, m_btnModify, m_btnDelete})
            control->setEnabled(false);
        m_listFields->EnableWindow(false);
    }
    if (const QString failure = NameCheckFailure(on); !failure.isEmpty())
        return ShowErrorBox(this, failure);
    // Keys come from the item data and names from the cells, in row order; the two lists pair up
    // by position.
    QStringList keys, names;
    for (int row = 0; row < count; ++row) {
        keys.append(KeyOf(int(m_listFields->GetItemData(row))));
        names.append(m_listFields->GetItemText(row, 0));
    }
    // Built from the same names and keys that FillList later reads back from invoiceSetups.mome.
    const QString json = BuildJsonObject(names, keys);
    const auto answer = WaitOffUi(this, [setId = SetIdOfOrganisation(), on, json] {
        CloudReply reply;
        reply.code = CHttpsCommon::SetMome(setId, on ? 1 : 0, json, reply.message);
        return reply;
    });
    if (!answer)
        return;
    if (!answer->Succeeded())
        return ShowErrorBox(this, answer->message);

    // The custom list columns follow the fields, once the cloud holds them.
    QList<TitleFieldInfo>& columns = g_SystemSetting.vecCustomTitleField;
    // Example: with keys {mome1, mome3} and columns {mome1, mome2}, mome2 is removed, mome1 takes
    // its new name and a column for mome3 is appended.
    columns.removeIf([&](const TitleFieldInfo& c) { return !keys.contains(c.FieldNameEN); });
    for (int i = 0; i < keys.size(); ++i) {
        bool found = false;
        for (TitleFieldInfo& column : columns)
            if (column.FieldNameEN == keys[i]) {
                column.FieldNameCN = names[i];
                found = true;
            }
        if (!found)
            columns.append(NewCustomColumn(keys[i], names[i]));
    }
    // The local settings change only after the cloud has accepted the save.
    g_SystemSetting.invoiceSetups.openMome = on ? 1 : 0;
    g_SystemSetting.invoiceSetups.mome = json;
    PublishSystemSetting();
    // The XML is written from the same list that was just published.
    SaveCustomTitleFieldXml(columns);
    ShowMessageBox(this, QStringLiteral("更新已完成！"));
}
