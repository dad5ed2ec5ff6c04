/*
 * Edits, per invoice type, the ordered fields of the organisation's naming template, which is the
 * first entry of g_SystemSetting.vecExportTemplateByType. Choosing a type rebuilds the candidate
 * list from fixed extra fields plus that type's fields, and the selected list from the template's
 * item for that type. vecExportFieldByType mirrors the selected list, and every add, remove or
 * move copies it back into the template and publishes the settings. Save uploads the whole
 * template off the UI thread and closes on success; Cancel, Esc and the close box restore the
 * copies taken at construction and reload the stored templates.
 */
#include "manage/export/CCDlgBillManageExportField.h"

#include "cloud/CloudEndpoints.h"
#include "cloud/ExportTemplateForms.h"
#include "cloud/ExportTemplates.h"
#include "cloud/InternetState.h"
#include "cloud/UserInfo.h"
#include "cloud/requests/CTemplateRequests.h"
#include "core/Folders.h"
#include "core/config/SystemSettingInfo.h"
#include "core/widgets/MessageBox.h"
#include "manage/CloudReply.h"
#include "shell/controls/CListCtrlCl.h"
#include "shell/controls/DialogControls.h"
#include "shell/controls/OffUiCall.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Name given to a naming template created here when none exists.
constexpr const char* kNewTemplateName = "文件命名";

// Fields under these keys are offered through their sub-fields in details, not as themselves.
bool IsListField(const QString& key)
{
    return key == u"flights" || key == u"invoiceLists";
}

// Matches on CloudName, the key; used to keep a key from being offered twice.
bool HasKey(const QList<InvoiceFieldItem>& fields, const QString& key)
{
    return std::any_of(fields.begin(), fields.end(),
                       [&key](const InvoiceFieldItem& f) { return f.CloudName == key; });
}

// The naming template, made when the organisation has none yet.
ExportTemplateInfo& NamingTemplate()
{
    // Only the first entry is the naming template; an empty list gets one appended, so the
    // returned reference always points into the settings list.
    auto& list = g_SystemSetting.vecExportTemplateByType;
    if (list.isEmpty()) {
        ExportTemplateInfo fresh;
        fresh.isWhat = kNamingTemplate;
        fresh.name = QString::fromUtf8(kNewTemplateName);
        list.append(fresh);
    }
    return list.first();
}

// Matched by type name; null when the template has no item for the type.
ExportTemplateItem* ItemOfType(ExportTemplateInfo& naming, const QString& typeName)
{
    for (ExportTemplateItem& item : naming.items)
        if (item.name == typeName)
            return &item;
    return nullptr;
}

// A fresh item with no fields; invoiceType holds the type's index as decimal text.
ExportTemplateItem NewItem(const InvoiceTypeFields& type)
{
    ExportTemplateItem item;
    item.name = type.InvoiceTypeName;
    item.invoiceType = QString::number(type.InvoiceTypeIndex);
    return item;
}

} // namespace

CCDlgBillManageExportField::CCDlgBillManageExportField(QWidget* parent)
    : QDialog(parent), m_listCandidate(new CListCtrlCl(this)), m_listSelected(new CListCtrlCl(this)),
      m_comboType(new QComboBox(this))
{
    setWindowTitle(QStringLiteral("选择命名字段"));
    m_listCandidate->setObjectName(QString::number(kIdCandidate));
    m_listSelected->setObjectName(QString::number(kIdSelected));
    m_comboType->setObjectName(QString::number(kIdType));
    m_comboType->setMinimumWidth(200);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("票据类型"), this));
    top->addWidget(m_comboType);
    top->addStretch();

    auto* arrows = new QVBoxLayout;
    arrows->addStretch();
    // The connects below look these buttons up by their id as object name.
    const std::pair<int, const char*> arrowButtons[] = {
        {kIdAdd, "→"}, {kIdRemove, "←"}, {kIdUp, "↑"}, {kIdDown, "↓"}};
    for (const auto& [id, text] : arrowButtons) {
        arrows->addWidget(MakeIdButton(this, id, QString::fromUtf8(text)));
        arrows->addSpacing(24);
    }
    arrows->addStretch();

    auto* lists = new QGridLayout;
    lists->addWidget(new QLabel(QStringLiteral("候选字段:"), this), 0, 0);
    lists->addWidget(new QLabel(QStringLiteral("已选字段:"), this), 0, 2);
    lists->addWidget(m_listCandidate, 1, 0);
    lists->addLayout(arrows, 1, 1);
    lists->addWidget(m_listSelected, 1, 2);

    QPushButton* save = MakeIdButton(this, kIdSave, QStringLiteral("保存"));
    save->setDefault(true);
    QPushButton* cancel = MakeIdButton(this, kIdCancel, QStringLiteral("取消"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addSpacing(80);
    buttons->addWidget(cancel);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(lists, 1);
    layout->addLayout(buttons);
    resize(600, 480);

    connect(save, &QPushButton::clicked, this, &CCDlgBillManageExportField::OnBnClickedOk);
    connect(cancel, &QPushButton::clicked, this, &CCDlgBillManageExportField::OnBnClickedCancel);
    offui::MarkAsCloseControl(cancel); // pressed while a save waits, it cancels after it
    connect(findChild<QPushButton*>(QString::number(kIdAdd)), &QPushButton::clicked, this,
            &CCDlgBillManageExportField::OnBnClickedAdd);
    connect(findChild<QPushButton*>(QString::number(kIdRemove)), &QPushButton::clicked, this,
            &CCDlgBillManageExportField::OnBnClickedRemove);
    connect(findChild<QPushButton*>(QString::number(kIdUp)), &QPushButton::clicked, this,
            &CCDlgBillManageExportField::OnBnClickedUp);
    connect(findChild<QPushButton*>(QString::number(kIdDown)), &QPushButton::clicked, this,
            &CCDlgBillManageExportField::OnBnClickedDown);
    // A double-click adds the candidate row selected at that moment; the clicked cell's
    // coordinates are ignored.
    connect(m_listCandidate, &QTableWidget::cellDoubleClicked, this,
            &CCDlgBillManageExportField::OnBnClickedAdd);
    // Copies are taken before OnInitDialog because BuildSelectedFields clears and refills
    // vecExportFieldByType; Cancel restores from them.
    m_savedNaming = g_SystemSetting.vecExportTemplateByType;
    m_savedNamingFields = g_SystemSetting.vecExportFieldByType;
    OnInitDialog();
    // Connected after the first fill, so setting up does not rebuild the lists a second time.
    connect(m_comboType, &QComboBox::currentIndexChanged, this,
            &CCDlgBillManageExportField::OnCbnSelchangeType);
}

void CCDlgBillManageExportField::OnInitDialog()
{
    InitList(m_listCandidate);
    InitList(m_listSelected);
    m_listSelected->m_bShowSelAlways = true;
    // Offered first for every type; keys and labels pair up by position, so the two lists must
    // keep the same length.
    m_vecExtraKeys = {QStringLiteral("collectionType"), QStringLiteral("createTime"),
                      QStringLiteral("checkCode"), QStringLiteral("inputer")};
    m_vecExtraLabels = {QStringLiteral("录入方式"), QStringLiteral("录入日期"), QStringLiteral("校验码"),
                        QStringLiteral("录入人")};
    FillTypeCombo();
    BuildCandidateFields();
    BuildSelectedFields();
}

void CCDlgBillManageExportField::InitList(CListCtrlCl* list)
{
    list->SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    // k grows by 0.8 of the DPI scale's excess over 1: at 1.5, k is 1.4, header 26*1.4 = 36.4
    // gives 36, rows 22*1.4 = 30.8 gives 30, font 14*1.4 = 19.6 gives 19, each cut by the int
    // cast.
    const double k = 1 + (g_dDpiScale - 1) * 0.8;
    list->m_Header.m_fHeight = static_cast<float>(static_cast<int>(26 * k));
    list->m_Header.m_nTextHeight = static_cast<int>(14 * k);
    list->m_Header.m_nTextWidth = 0;
    list->m_nRowHeight = static_cast<int>(22 * k);
    list->m_nFontHeight = static_cast<int>(14 * k);
    list->m_nFontWidth = 0;
    list->ApplyMetrics();
    list->DeleteAllItems();
    while (list->GetColumnCount() > 0)
        list->DeleteColumn(0);
    list->InsertColumn(0, QString(), LVCFMT_LEFT, 0); // the key, never shown
    list->InsertColumn(1, QStringLiteral("字段名称"), LVCFMT_LEFT, 100);
    list->SetColumnWidth(1, LVSCW_AUTOSIZE_USEHEADER);
}

void CCDlgBillManageExportField::FillTypeCombo()
{
    // Blocks currentIndexChanged while the items are replaced.
    const QSignalBlocker blocker(m_comboType);
    m_comboType->clear();
    for (const InvoiceTypeFields& type : g_SystemSetting.vecInvoiceType)
        m_comboType->addItem(type.InvoiceTypeName);
    // -1 when there are no types, leaving the combo text empty, which makes WriteBack do nothing.
    m_comboType->setCurrentIndex(m_comboType->count() > 0 ? 0 : -1);
}

// Candidate order: the four extras, then the shown type's fields in their order, with each list
// field replaced by its sub-fields; the first entry with a key wins over later ones.
void CCDlgBillManageExportField::BuildCandidateFields()
{
    m_vecCandidateFields.clear();
    for (qsizetype i = 0; i < m_vecExtraKeys.size(); ++i) {
        InvoiceFieldItem own;
        own.FieldName = m_vecExtraLabels[i];
        own.CloudName = m_vecExtraKeys[i];
        m_vecCandidateFields.append(own);
    }
    const QString typeName = m_comboType->currentText();
    for (const InvoiceTypeFields& type : g_SystemSetting.vecInvoiceType) {
        if (type.InvoiceTypeName != typeName)
            continue;
        for (const InvoiceFieldItem& field : type.vecFields) {
            if (!IsListField(field.CloudName)) {
                if (!HasKey(m_vecCandidateFields, field.CloudName))
                    m_vecCandidateFields.append(field);
                continue;
            }
            for (const InvoiceFieldDetail& sub : field.details) {
                if (HasKey(m_vecCandidateFields, sub.CloudName))
                    continue;
                // A sub-field entry copies the parent field and then takes the sub-field's label
                // and key.
                InvoiceFieldItem offered = field;
                offered.FieldName = sub.FieldName;
                offered.CloudName = sub.CloudName;
                m_vecCandidateFields.append(offered);
            }
        }
    }
    FillList(m_listCandidate, m_vecCandidateFields);
}

// Rebuilds vecExportFieldByType from the template item named like the shown type, copying only
// label, key and sort value; no template or no such item gives an empty list.
void CCDlgBillManageExportField::BuildSelectedFields()
{
    QList<InvoiceFieldItem>& chosen = g_SystemSetting.vecExportFieldByType;
    chosen.clear();
    const QString typeName = m_comboType->currentText();
    if (!g_SystemSetting.vecExportTemplateByType.isEmpty()) {
        for (const ExportTemplateItem& item : g_SystemSetting.vecExportTemplateByType.first().items) {
            if (item.name != typeName)
                continue;
            for (const InvoiceFieldItem& f : item.fields) {
                InvoiceFieldItem entry;
                entry.FieldName = f.FieldName;
                entry.CloudName = f.CloudName;
                entry.nImperSort = f.nImperSort;
                chosen.append(entry);
            }
        }
    }
    PublishSystemSetting();
    FillList(m_listSelected, chosen);
}

// Rows follow the given list's order, with the key in column 0 and the label in column 1.
void CCDlgBillManageExportField::FillList(CListCtrlCl* list, const QList<InvoiceFieldItem>& fields)
{
    list->DeleteAllItems();
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const int row = list->InsertItem(static_cast<int>(i), fields[i].CloudName);
        list->SetItemText(row, 1, fields[i].FieldName);
    }
    list->SetColumnWidth(1, LVSCW_AUTOSIZE_USEHEADER);
}

void CCDlgBillManageExportField::WriteBack()
{
    const QString typeName = m_comboType->currentText();
    if (typeName.isEmpty())
        return;
    ExportTemplateInfo& naming = NamingTemplate();
    // Keep what the user chose even when the template had no entry for this type yet.
    if (!ItemOfType(naming, typeName))
        naming.items.append(NewItem(g_SystemSetting.vecInvoiceType[m_comboType->currentIndex()]));
    // Every item with this name gets the whole selected list.
    for (ExportTemplateItem& each : naming.items)
        if (each.name == typeName)
            each.fields = g_SystemSetting.vecExportFieldByType;
    PublishSystemSetting();
}

void CCDlgBillManageExportField::Select(CListCtrlCl* list, int row)
{
    list->setFocus();
    list->SelectItem(row);
}

// A key already chosen is not added twice; its row is selected instead.
void CCDlgBillManageExportField::OnBnClickedAdd()
{
    const int row = m_listCandidate->GetSelectedItem();
    if (row < 0)
        return;
    const QString key = m_listCandidate->GetItemText(row, 0);
    const QString label = m_listCandidate->GetItemText(row, 1);
    m_listSelected->clearSelection();
    QList<InvoiceFieldItem>& chosen = g_SystemSetting.vecExportFieldByType;
    for (qsizetype p = 0; p < chosen.size(); ++p) {
        if (chosen[p].CloudName == key) {
            Select(m_listSelected, static_cast<int>(p));
            return;
        }
    }
    InvoiceFieldItem entry;
    entry.FieldName = label;
    entry.CloudName = key;
    // The sort value is the position the entry takes: with two fields chosen, the new one gets 2.
    entry.nImperSort = static_cast<int>(chosen.size());
    chosen.append(entry);
    WriteBack();
    // The row is appended to the list directly, matching the append to vecExportFieldByType.
    const int added = m_listSelected->InsertItem(m_listSelected->GetItemCount(), key);
    m_listSelected->SetItemText(added, 1, label);
    Select(m_listSelected, added);
}

void CCDlgBillManageExportField::OnBnClickedRemove()
{
    const int row = m_listSelected->GetSelectedItem();
    if (row < 0) {
        // With nothing selected, the first row is selected instead of removing anything.
        Select(m_listSelected, 0);
        return;
    }
    // By key: two goods-line sub-fields may share a label.
    const QString key = m_listSelected->GetItemText(row, 0);
    QList<InvoiceFieldItem>& chosen = g_SystemSetting.vecExportFieldByType;
    for (qsizetype p = 0; p < chosen.size(); ++p) {
        if (chosen[p].CloudName == key) {
            chosen.removeAt(p);
            break;
        }
    }
    WriteBack();
    m_listSelected->DeleteItem(row);
    const int count = m_listSelected->GetItemCount();
    // Selection stays on the same row or, after removing the last one, moves up: removing row 2 of
    // 3 leaves 2 rows and selects row 1.
    if (count > 0)
        Select(m_listSelected, row < count ? row : count - 1);
}

// Swaps the selected row with the one a step away, then rebuilds vecExportFieldByType from the
// list with sort values 0, 1, 2 in row order; -1 at the top or +1 at the bottom does nothing.
void CCDlgBillManageExportField::MoveSelected(int step)
{
    const int row = m_listSelected->GetSelectedItem();
    const int target = row + step;
    if (row < 0 || target < 0 || target >= m_listSelected->GetItemCount())
        return;
    for (int column : {0, 1}) {
        const QString moving = m_listSelected->GetItemText(row, column);
        m_listSelected->SetItemText(row, column, m_listSelected->GetItemText(target, column));
        m_listSelected->SetItemText(target, column, moving);
    }
    Select(m_listSelected, target);
    QList<InvoiceFieldItem>& chosen = g_SystemSetting.vecExportFieldByType;
    chosen.clear();
    // Rebuilt entries carry only key, label and sort value.
    for (int r = 0; r < m_listSelected->GetItemCount(); ++r) {
        InvoiceFieldItem entry;
        entry.CloudName = m_listSelected->GetItemText(r, 0);
        entry.FieldName = m_listSelected->GetItemText(r, 1);
        entry.nImperSort = r;
        chosen.append(entry);
    }
    WriteBack();
}

void CCDlgBillManageExportField::OnBnClickedUp()
{
    MoveSelected(-1);
}

void CCDlgBillManageExportField::OnBnClickedDown()
{
    MoveSelected(1);
}

// The previous type's edits are already in the template through WriteBack, so switching type loses
// nothing.
void CCDlgBillManageExportField::OnCbnSelchangeType()
{
    BuildCandidateFields();
    BuildSelectedFields();
}

void CCDlgBillManageExportField::OnBnClickedOk()
{
    // Nothing is sent or changed while the cloud host is unreachable.
    if (!IsOnlineForHost(QUrl(GetCloudEndpoints().cloudBaseUrl).host())) {
        ShowMessageBox(this, QStringLiteral("网络异常,请检查当前网络！"), QMessageBox::Ok,
                       QMessageBox::Critical);
        return;
    }
    ExportTemplateInfo& naming = NamingTemplate();
    // Every type gets an item, possibly with no fields, so the uploaded template covers all types.
    for (const InvoiceTypeFields& type : g_SystemSetting.vecInvoiceType)
        if (!ItemOfType(naming, type.InvoiceTypeName))
            naming.items.append(NewItem(type));
    PublishSystemSetting();
    const std::optional<CloudReply> reply =
        WaitOffUi(this, [uid = QString::number(g_CurUser.uid), orgId = QString::number(g_CurUser.orgId),
                         id = naming.id == 0 ? QString() : QString::number(naming.id), name = naming.name,
                         json = BuildNamingTemplateJson(naming.items), mode = m_nNamingMode] {
            CloudReply answer;
            answer.code = CTemplateRequests::UpdateExpTemplate(uid, orgId, id, QStringLiteral("2"), name,
                                                               QString(), json, mode, QString(), answer.msg);
            return answer;
        });
    // With no reply the dialog stays open and nothing is shown.
    if (!reply)
        return;
    if (reply->code == 0) {
        accept();
        return;
    }
    // The server's message is shown when there is one, otherwise a fixed retry text.
    ShowMessageBox(this, reply->msg.isEmpty() ? QStringLiteral("新增或修改导出模版失败，请重试") : reply->msg,
                   QMessageBox::Ok, QMessageBox::Critical);
}

void CCDlgBillManageExportField::OnBnClickedCancel()
{
    // Forget the edits even when the reload cannot replace them.
    g_SystemSetting.vecExportTemplateByType = m_savedNaming;
    g_SystemSetting.vecExportFieldByType = m_savedNamingFields;
    PublishSystemSetting();
    // The reload works on a copy of the current settings off the UI thread; AdoptExportTemplates
    // then takes the result in back on the UI thread.
    const std::optional<SystemSettingInfo> reloaded =
        WaitOffUi(this, [settings = *SystemSettingSnapshot()]() mutable {
            LoadExportTemplates(settings);
            return settings;
        });
    // Without a result the dialog stays open, holding the restored copies.
    if (!reloaded)
        return;
    AdoptExportTemplates(*reloaded);
    QDialog::reject();
}

void CCDlgBillManageExportField::reject()
{
    // Esc and the close box throw the edits away as Cancel does.
    OnBnClickedCancel();
}
