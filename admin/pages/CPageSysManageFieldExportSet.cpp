/*
 * Edits the organisation's export column templates and its file-naming mode. A template combines
 * checked invoice types, an ordered list of selected fields (cloud key in hidden column 0, label
 * in column 1) and goods-name words. The candidate list is rebuilt whenever the checks change,
 * from fixed extra fields, any enabled custom fields and the fields of each checked type. m_state
 * tells whether the page is editing a shown template (Edit), building a New one, or empty after a
 * delete. m_nCurTemplateIndex and m_nCurTemplateId tie the combo to
 * g_SystemSetting.vecExportTemplate. Save and delete go to the cloud off the UI thread and reload
 * the template lists before the combo is refilled; the naming radios are saved as soon as they are
 * clicked.
 */
#include "admin/pages/CPageSysManageFieldExportSet.h"

#include "cloud/CloudReply.h"
#include "cloud/ExportTemplateForms.h"
#include "cloud/ExportTemplates.h"
#include "cloud/UserInfo.h"
#include "cloud/requests/CTemplateRequests.h"
#include "core/FlatJson.h"
#include "core/Folders.h"
#include "core/TextUtils.h"
#include "core/config/SystemSettingInfo.h"
#include "core/widgets/MessageBox.h"
#include "shell/SectionFactory.h"
#include "shell/controls/CDlgListCellEdit.h"
#include "shell/controls/CGdipButton.h"
#include "shell/controls/CListCtrlCl.h"
#include "shell/controls/OffUiCall.h"

#include <QComboBox>
#include <QCursor>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

#include <algorithm>

namespace {

// Offered before the invoice types' own fields.
constexpr std::pair<const char*, const char*> kFixedExtraFields[] = {
    {"examineState", "审核状态"},  {"collectionType", "录入方式"}, {"createTime", "录入日期"},
    {"checkCode", "校验码"},       {"inputer", "录入人"},          {"ReasonErr", "审核失败原因"},
    {"ImagePath", "图片存储路径"},
};

// The name given to the default naming template when the organisation has none stored.
constexpr const char* kNamingTemplateName = "文件命名";

void ShowWarning(QWidget* parent, const QString& text)
{
    ShowMessageBox(parent, text, QMessageBox::Ok, QMessageBox::Warning);
}

// These two keys carry sub-fields; BuildCandidates offers each sub-field as a candidate of its own
// instead of the field itself.
bool IsListField(const QString& key)
{
    return key == u"flights" || key == u"invoiceLists";
}

// The template requests take ids as decimal text.
QString UserIdText()
{
    return QString::number(g_CurUser.uid);
}

QString OrgIdText()
{
    return QString::number(g_CurUser.orgId);
}

// An export column with the goods-line sub-fields an "invoiceLists" column carries.
InvoiceFieldItem ExportColumn(const QString& key, const QString& label, const QString& second)
{
    InvoiceFieldItem field;
    field.CloudName = key;
    field.FieldName = label;
    field.auxText = second;
    // Only "invoiceLists" gets details; "flights" and all other keys carry none here.
    if (key == u"invoiceLists")
        field.details = GoodsLineDetails(g_SystemSetting.vecInvoiceType);
    return field;
}

// The organisation's naming template; an organisation without one gets an unsaved default one.
ExportTemplateInfo NamingTemplate()
{
    // The first stored naming template is taken as the organisation's one.
    if (!g_SystemSetting.vecExportTemplateByType.isEmpty())
        return g_SystemSetting.vecExportTemplateByType.first();
    ExportTemplateInfo fresh;
    fresh.isWhat = kNamingTemplate;
    fresh.name = QString::fromUtf8(kNamingTemplateName);
    // For a naming template, isByGoodsExport true means the default naming; InitNamingRadios reads
    // it that way.
    fresh.isByGoodsExport = true;
    return fresh;
}

void SetUpList(CListCtrlCl* list, unsigned style)
{
    list->SetExtendedStyle(style);
    // Example: a DPI scale of 1.25 gives 1.2, a header of 31, header text of 16, rows of 28 and a
    // font of 16.
    const double k = 1 + 0.8 * (g_dDpiScale - 1);
    list->m_Header.m_fHeight = static_cast<float>(int(26 * k));
    list->m_Header.m_nTextHeight = int(14 * k);
    list->m_nRowHeight = int(24 * k);
    list->m_nFontHeight = int(14 * k);
    list->ApplyMetrics();
    // Rows and columns are both cleared, so ReloadPage can call this again without stacking
    // columns.
    list->DeleteAllItems();
    while (list->GetColumnCount() > 0)
        list->DeleteColumn(0);
}

// Key hidden in column 0, label in column 1.
void SetUpFieldList(CListCtrlCl* list)
{
    SetUpList(list, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    list->InsertColumn(0, QString(), LVCFMT_LEFT, 0);
    list->InsertColumn(1, QStringLiteral("字段"), LVCFMT_LEFT, 100);
    list->SetColumnWidth(1, LVSCW_AUTOSIZE_USEHEADER);
    // Header clicks on the field lists have no effect.
    list->horizontalHeader()->setEnabled(false);
}

void AppendFieldRow(CListCtrlCl* list, const QString& key, const QString& label)
{
    // The key is the item text of column 0; the label goes into column 1.
    const int row = list->InsertItem(list->GetItemCount(), key);
    list->SetItemText(row, 1, label);
}

} // namespace

CPageSysManageFieldExportSet::CPageSysManageFieldExportSet(QWidget* parent)
    : CSettingsPage(parent), m_groupNaming(new QGroupBox(QStringLiteral("文件命名"), this)),
      m_radioDefault(new QRadioButton(QStringLiteral("默认"), m_groupNaming)),
      m_radioCustom(new QRadioButton(QStringLiteral("自定义"), m_groupNaming)),
      m_btnEditNaming(new QPushButton(QStringLiteral("编辑"), m_groupNaming)),
      m_groupTemplate(new QGroupBox(QStringLiteral("模板信息"), this)),
      m_labelName(new QLabel(QStringLiteral("模板名称:"), m_groupTemplate)),
      m_comboTemplate(new QComboBox(m_groupTemplate)),
      m_btnNew(new QPushButton(QStringLiteral("新增"), m_groupTemplate)),
      m_btnEdit(new QPushButton(QStringLiteral("编辑"), m_groupTemplate)),
      m_btnDelete(new QPushButton(QStringLiteral("删除"), m_groupTemplate)),
      m_labelTypes(new QLabel(QStringLiteral("发票类型:"), m_groupTemplate)),
      m_listTypes(new CListCtrlCl(m_groupTemplate)),
      m_labelCandidates(new QLabel(QStringLiteral("候选字段:"), m_groupTemplate)),
      m_listCandidates(new CListCtrlCl(m_groupTemplate)),
      m_labelSelected(new QLabel(QStringLiteral("已选字段:"), m_groupTemplate)),
      m_listSelected(new CListCtrlCl(m_groupTemplate)),
      m_labelGoods(new QLabel(QStringLiteral("货物名称筛选:"), m_groupTemplate)),
      m_listGoods(new CListCtrlCl(m_groupTemplate)),
      m_radioByGoods(new QRadioButton(QStringLiteral("按货物明细导出"), m_groupTemplate)),
      m_radioByInvoice(new QRadioButton(QStringLiteral("按发票导出"), m_groupTemplate)),
      m_btnSave(MakeSaveButton(1133))
{
    BuildControls();
    ConnectControls();
    InitNamingRadios();
    SetUpLists();
    FillTemplateCombo();
    // Extra fields and the first template are loaded only when a template exists. LoadExtraFields
    // appends, and this is the one place that calls it.
    if (m_comboTemplate->count() > 0) {
        LoadExtraFields();
        ShowFirstTemplate();
    }
    ApplyRights();
}

void CPageSysManageFieldExportSet::BuildControls()
{
    const std::pair<QWidget*, int> ids[] = {
        {m_groupNaming, 1720},     {m_radioDefault, 1719},   {m_radioCustom, 1718},
        {m_btnEditNaming, 1698},   {m_groupTemplate, 1562},  {m_labelName, 1563},
        {m_comboTemplate, 1498},   {m_btnNew, 1501},         {m_btnEdit, 1502},
        {m_btnDelete, 1503},       {m_labelTypes, 1565},     {m_listTypes, 1500},
        {m_labelCandidates, 1566}, {m_listCandidates, 1081}, {m_labelSelected, 1567},
        {m_listSelected, 1076},    {m_labelGoods, 1569},     {m_listGoods, 1568},
        {m_radioByGoods, 1559},    {m_radioByInvoice, 1560},
    };
    for (const auto& [widget, id] : ids)
        widget->setObjectName(Id(id));
    // m_btnMoves keeps this order: add, remove, up, down. ConnectControls and LayoutControls index
    // it by position.
    const std::pair<int, const char*> moves[] = {{1066, "→"}, {1067, "←"}, {1068, "↑"}, {1069, "↓"}};
    for (const auto& [id, text] : moves) {
        auto* button = new QPushButton(QString::fromUtf8(text), m_groupTemplate);
        button->setObjectName(Id(id));
        m_btnMoves.append(button);
    }
    // This covers the move buttons made just above as well, so Enter presses none of them.
    for (QPushButton* button : findChildren<QPushButton*>())
        button->setAutoDefault(false);
    m_comboTemplate->setMinimumWidth(200);
    // A typed name is read by 保存; Enter must not add it to the list as a template of its own.
    m_comboTemplate->setInsertPolicy(QComboBox::NoInsert);
    m_listTypes->m_bToggleChecksItself = false; // the page decides what a click toggles
    m_listSelected->m_bShowSelAlways = true;
    // The goods list asks for its menu through customContextMenuRequested, which the connection
    // below answers.
    m_listGoods->setContextMenuPolicy(Qt::CustomContextMenu);
}

void CPageSysManageFieldExportSet::ConnectControls()
{
    connect(m_btnMoves[0], &QPushButton::clicked, this, &CPageSysManageFieldExportSet::OnBnClickedAddField);
    connect(m_btnMoves[1], &QPushButton::clicked, this,
            &CPageSysManageFieldExportSet::OnBnClickedRemoveField);
    connect(m_btnMoves[2], &QPushButton::clicked, this, &CPageSysManageFieldExportSet::OnBnClickedMoveUp);
    connect(m_btnMoves[3], &QPushButton::clicked, this, &CPageSysManageFieldExportSet::OnBnClickedMoveDown);
    // A double-click on a candidate adds it, as → does.
    connect(m_listCandidates, &QTableWidget::cellDoubleClicked, this,
            &CPageSysManageFieldExportSet::OnBnClickedAddField);
    // Clicks on the type list go through OnNMClickTypeList, which decides whether a row is
    // toggled.
    connect(m_listTypes, &QTableWidget::cellClicked, this, &CPageSysManageFieldExportSet::OnNMClickTypeList);
    connect(m_listTypes->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &CPageSysManageFieldExportSet::OnHdnItemclickTypeList);
    connect(m_btnNew, &QPushButton::clicked, this, &CPageSysManageFieldExportSet::OnBnClickedNew);
    connect(m_btnEdit, &QPushButton::clicked, this, &CPageSysManageFieldExportSet::OnBnClickedEdit);
    connect(m_btnDelete, &QPushButton::clicked, this, &CPageSysManageFieldExportSet::OnBnClickedDelete);
    // activated fires only on a user's choice, so the page's own setCurrentIndex calls never come
    // back here.
    connect(m_comboTemplate, &QComboBox::activated, this,
            &CPageSysManageFieldExportSet::OnCbnSelchangeTemplate);
    connect(m_btnSave, &CGdipButton::clicked, this, &CPageSysManageFieldExportSet::OnBnClickedSave);
    // The handler returns null when the goods words may not be changed; otherwise the menu is
    // shown at the click and deleted later.
    connect(m_listGoods, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (QMenu* menu = OnNMRClickGoodsList(pos)) {
            menu->exec(m_listGoods->viewport()->mapToGlobal(pos));
            menu->deleteLater();
        }
    });
    connect(m_btnEditNaming, &QPushButton::clicked, this,
            &CPageSysManageFieldExportSet::OnBnClickedEditNaming);
    connect(m_radioCustom, &QRadioButton::clicked, this,
            &CPageSysManageFieldExportSet::OnBnClickedNamingCustom);
    connect(m_radioDefault, &QRadioButton::clicked, this,
            &CPageSysManageFieldExportSet::OnBnClickedNamingDefault);
}

void CPageSysManageFieldExportSet::resizeEvent(QResizeEvent* event)
{
    CSettingsPage::resizeEvent(event);
    LayoutControls();
}

void CPageSysManageFieldExportSet::LayoutControls()
{
    const QRect inner = rect().adjusted(20, 10, -20, -10);
    // Too small a page is left as it was, so no geometry goes negative.
    if (inner.width() <= 0 || inner.height() <= 0)
        return;
    // Example: an inner height of 600 and a radio hint of 20 give max(60, 44) = 60, and the radio
    // row then sits at (60 - 20) / 2 + 6 = 26.
    const int namingHeight = std::max(inner.height() / 10, m_radioDefault->sizeHint().height() + 24);
    m_groupNaming->setGeometry(inner.x(), inner.y(), inner.width(), namingHeight);
    const int rowY = (namingHeight - m_radioDefault->sizeHint().height()) / 2 + 6;
    int x = 30;
    for (QWidget* w : std::initializer_list<QWidget*>{m_radioDefault, m_radioCustom, m_btnEditNaming}) {
        const QSize size = w->sizeHint();
        w->setGeometry(x, rowY + (m_radioDefault->sizeHint().height() - size.height()) / 2, size.width(),
                       size.height());
        x += size.width() + (w == m_radioDefault ? 30 : 10);
    }

    const QRect group(inner.x(), inner.y() + namingHeight + 10, inner.width(),
                      inner.height() - namingHeight - 10);
    m_groupTemplate->setGeometry(group);
    // 30 pixels of margin on each side of the group.
    const int groupWidth = group.width() - 60;
    const QSize labelSize = m_labelName->sizeHint();
    const int comboHeight = m_comboTemplate->sizeHint().height();
    m_labelName->setGeometry(30, 30 + (comboHeight - labelSize.height()) / 2, labelSize.width(),
                             labelSize.height());
    x = 30 + labelSize.width() + 4;
    // The combo is a fifth of the group width, but never under 200.
    m_comboTemplate->setGeometry(x, 30, std::max(200, groupWidth / 5), comboHeight);
    x += m_comboTemplate->width() + 30;
    for (QPushButton* button : {m_btnNew, m_btnEdit, m_btnDelete}) {
        button->setGeometry(x, 30, button->sizeHint().width(), comboHeight);
        x += button->width() + 5;
    }

    const int labelTop = 30 + comboHeight + 15;
    const int listTop = labelTop + m_labelTypes->sizeHint().height() + 5;
    const int radioHeight = m_radioByGoods->sizeHint().height();
    const int saveHeight = m_btnSave->height();
    // From the bottom the group keeps 10 pixels, the save button, 10, the radio row and 10 again.
    // The lists take what is left, but never less than 40.
    const int listBottom = group.height() - 10 - saveHeight - 10 - radioHeight - 10;
    const int listHeight = std::max(40, listBottom - listTop);
    const std::pair<QLabel*, CListCtrlCl*> columns[] = {
        {m_labelTypes, m_listTypes},
        {m_labelCandidates, m_listCandidates},
        {m_labelSelected, m_listSelected},
        {m_labelGoods, m_listGoods},
    };
    // Example: a groupWidth of 1000 puts the four lists at x 30, 280, 530 and 780, each 200 wide.
    for (int i = 0; i < 4; ++i) {
        const int left = 30 + groupWidth * 25 * i / 100;
        QLabel* label = columns[i].first;
        label->setGeometry(left, labelTop, label->sizeHint().width(), label->sizeHint().height());
        columns[i].second->setGeometry(left, listTop, groupWidth / 5, listHeight);
    }
    // At 46 percent the move buttons fall in the gap between the candidate and selected lists (x
    // 490 in the example above). They are spread down at 30, 40, 50 and 60 percent of the list
    // height.
    const int moveLeft = 30 + groupWidth * 46 / 100;
    const int moveWidth = std::max(groupWidth * 3 / 100, m_btnMoves[0]->sizeHint().height());
    for (int i = 0; i < m_btnMoves.size(); ++i)
        m_btnMoves[i]->setGeometry(moveLeft, listTop + listHeight * (30 + 10 * i) / 100, moveWidth,
                                   m_btnMoves[i]->sizeHint().height());
    const int radioTop = listTop + listHeight + 10;
    x = 30;
    for (QRadioButton* radio : {m_radioByGoods, m_radioByInvoice}) {
        radio->setGeometry(x, radioTop, radio->sizeHint().width(), radioHeight);
        x += radio->width() + 10;
    }
    // The bottom-right corner of the group is mapped to page coordinates, and the button is raised
    // so the group box does not cover it.
    const QPoint saveAt = m_groupTemplate->mapTo(
        this, QPoint(group.width() - 10 - m_btnSave->width(), group.height() - 10 - saveHeight));
    m_btnSave->move(saveAt);
    m_btnSave->raise();
}

void CPageSysManageFieldExportSet::SetUpLists()
{
    SetUpList(m_listTypes,
              LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES | LVS_EX_HEADERDRAGDROP | LVS_EX_FULLROWSELECT);
    // Column 0 is the check box, as wide as a row is high. Column 1 is the hidden type code that
    // the click handlers and Save read, and column 2 shows the name.
    m_listTypes->InsertColumn(0, QString(), LVCFMT_LEFT, m_listTypes->m_nRowHeight);
    m_listTypes->InsertColumn(1, QString(), LVCFMT_LEFT, 0);
    m_listTypes->InsertColumn(2, QStringLiteral("发票类型"), LVCFMT_LEFT, 100);
    m_listTypes->SetColumnWidth(2, LVSCW_AUTOSIZE_USEHEADER);
    SetUpFieldList(m_listCandidates);
    SetUpFieldList(m_listSelected);
    SetUpList(m_listGoods, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    m_listGoods->InsertColumn(0, QStringLiteral("字段"), LVCFMT_LEFT, 100);
    m_listGoods->SetColumnWidth(0, LVSCW_AUTOSIZE_USEHEADER);
    m_listGoods->horizontalHeader()->setEnabled(false);
    for (CListCtrlCl* list : {m_listTypes, m_listCandidates, m_listSelected, m_listGoods})
        list->horizontalHeader()->setStretchLastSection(true);
}

void CPageSysManageFieldExportSet::FillTemplateCombo()
{
    // Signals stay blocked while the combo is rebuilt. Its items follow vecExportTemplate in
    // order, so combo index equals vector index, which TemplateAtIndex relies on.
    const QSignalBlocker blocker(m_comboTemplate);
    m_comboTemplate->clear();
    for (const ExportTemplateInfo& t : g_SystemSetting.vecExportTemplate)
        m_comboTemplate->addItem(t.name);
}

QString CPageSysManageFieldExportSet::WithoutSpaces(const QString& text)
{
    QString name = text;
    // Every plain space is removed, so "Tpl 1" becomes "Tpl1" before any name is compared or sent.
    return name.remove(u' ');
}

const ExportTemplateInfo* CPageSysManageFieldExportSet::TemplateAtIndex() const
{
    const auto& list = g_SystemSetting.vecExportTemplate;
    // Null when no template sits at the index, for example after the last one was deleted.
    return m_nCurTemplateIndex >= 0 && m_nCurTemplateIndex < list.size() ? &list[m_nCurTemplateIndex]
                                                                         : nullptr;
}

const ExportTemplateInfo* CPageSysManageFieldExportSet::TemplateNamed(const QString& name) const
{
    // The first exact match wins. The pointer is into the settings vector and lasts only until
    // that vector changes.
    for (const ExportTemplateInfo& t : g_SystemSetting.vecExportTemplate)
        if (t.name == name)
            return &t;
    return nullptr;
}

// Shows the first template: the state of a shown template is Edit, with its id.
void CPageSysManageFieldExportSet::ShowFirstTemplate()
{
    m_nCurTemplateIndex = 0;
    {
        const QSignalBlocker blocker(m_comboTemplate);
        m_comboTemplate->setCurrentIndex(0);
    }
    // The id is looked up by the shown name, not by index.
    const ExportTemplateInfo* shown = TemplateNamed(WithoutSpaces(m_comboTemplate->currentText()));
    m_nCurTemplateId = shown ? shown->id : 0;
    m_state = Edit;
    ShowTemplateContent();
    SetExportRadios(TemplateAtIndex());
    ApplyEditingRule();
}

// The lists of the current template: types, candidates, selected fields and goods-name words.
void CPageSysManageFieldExportSet::ShowTemplateContent()
{
    // Types come first because the candidates are built from the checked types. vecExportField is
    // emptied and rebuilt from the template's columns before it is published.
    LoadTemplateTypes();
    RebuildCandidateFields();
    g_SystemSetting.vecExportField.clear();
    m_listSelected->DeleteAllItems();
    FillSelectedFields();
    m_listGoods->DeleteAllItems();
    FillGoodsNameList();
    PublishSystemSetting();
}

void CPageSysManageFieldExportSet::ReloadPage()
{
    // Lists and combo are rebuilt from the settings; when no template remains, nothing is shown
    // and only the rights are applied.
    SetUpLists();
    FillTemplateCombo();
    if (m_comboTemplate->count() == 0) {
        ApplyRights();
        return;
    }
    SetComboEditable(false);
    ShowFirstTemplate();
    UpdateCheckAllBox();
    ApplyRights();
}

void CPageSysManageFieldExportSet::SetExportRadios(const ExportTemplateInfo* shown)
{
    // With no template, the radios show export by invoice.
    const bool byGoods = shown && shown->isByGoodsExport;
    m_radioByGoods->setChecked(byGoods);
    m_radioByInvoice->setChecked(!byGoods);
}

void CPageSysManageFieldExportSet::SetComboEditable(bool editable)
{
    // Items, their data and the shown text survive the change of style.
    const QSignalBlocker blocker(m_comboTemplate);
    const QString text = m_comboTemplate->currentText();
    m_comboTemplate->setEditable(editable);
    if (editable) {
        m_comboTemplate->setEditText(text);
        // Qt creates a new line edit each time the combo becomes editable, so the filter is
        // installed again every time.
        m_comboTemplate->lineEdit()->installEventFilter(this);
    }
}

bool CPageSysManageFieldExportSet::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the name box chooses nothing and adds nothing: the name is taken by 保存.
    if (event->type() == QEvent::KeyPress && m_comboTemplate->lineEdit() == watched) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true;
    }
    return CSettingsPage::eventFilter(watched, event);
}

// The template being edited keeps its id while its name is retyped.
int CPageSysManageFieldExportSet::ShownTemplateId() const
{
    // Example: while template 7 is being edited and the user types the name of template 9, the
    // result stays 7. Outside Edit, or with no id held, a typed stored name gives that template's
    // id. An unknown name gives 0 outside Edit.
    if (const ExportTemplateInfo* named = TemplateNamed(WithoutSpaces(m_comboTemplate->currentText())))
        if (m_state != Edit || m_nCurTemplateId == 0)
            return named->id;
    return m_state == Edit ? m_nCurTemplateId : 0;
}

void CPageSysManageFieldExportSet::ApplyEditingRule()
{
    const ExportTemplateInfo* shown = TemplateAtIndex();
    if (!shown)
        return;
    // A template whose orgId is 0 is shown read-only, with its edit and delete buttons off. With
    // no template shown, nothing changes.
    SetEditingEnabled(shown->orgId != 0);
    m_btnEdit->setEnabled(shown->orgId != 0);
    m_btnDelete->setEnabled(shown->orgId != 0);
}

void CPageSysManageFieldExportSet::SetEditingEnabled(bool enabled)
{
    // New, Edit and Delete are left alone; ApplyEditingRule and ApplyRights set those.
    EnablePictureButton(m_btnSave, enabled);
    for (CListCtrlCl* list : {m_listTypes, m_listCandidates, m_listSelected, m_listGoods})
        list->EnableWindow(enabled);
    for (QWidget* w : std::initializer_list<QWidget*>{m_radioByGoods, m_radioByInvoice})
        w->setEnabled(enabled);
    for (QPushButton* button : m_btnMoves)
        button->setEnabled(enabled);
}

void CPageSysManageFieldExportSet::ApplyRights()
{
    if (MayChangeOrgSettings())
        return;
    // Without the right the templates and the naming can be looked at, not changed.
    SetEditingEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{m_btnNew, m_btnEdit, m_btnDelete, m_radioDefault,
                                                      m_radioCustom, m_btnEditNaming})
        w->setEnabled(false);
}

// ---- invoice types and fields

void CPageSysManageFieldExportSet::LoadExtraFields()
{
    // The fixed fields come first. Custom fields are added only when openMome is nonzero, in the
    // text order of their keys.
    for (const auto& [key, label] : kFixedExtraFields) {
        m_vecExtraKeys << QString::fromUtf8(key);
        m_vecExtraLabels << QString::fromUtf8(label);
    }
    if (g_SystemSetting.invoiceSetups.openMome == 0)
        return;
    m_mapCustomFields = ParseJsonObject(g_SystemSetting.invoiceSetups.mome);
    for (auto it = m_mapCustomFields.cbegin(); it != m_mapCustomFields.cend(); ++it) {
        m_vecExtraKeys << it.key();
        m_vecExtraLabels << it.value();
    }
}

void CPageSysManageFieldExportSet::FillInvoiceTypeList()
{
    m_listTypes->DeleteAllItems();
    // One row per entry of vecInvoiceType, in order, so a row number is an index into that vector.
    for (const InvoiceTypeFields& type : g_SystemSetting.vecInvoiceType) {
        const int row = m_listTypes->InsertItem(m_listTypes->GetItemCount(), QString());
        m_listTypes->SetItemText(row, 1, QString::number(type.InvoiceTypeIndex));
        m_listTypes->SetItemText(row, 2, type.InvoiceTypeName);
    }
}

void CPageSysManageFieldExportSet::LoadTemplateTypes()
{
    m_vecCheckedTypes.clear();
    FillInvoiceTypeList();
    QString codes;
    for (const ExportTemplateInfo& t : g_SystemSetting.vecExportTemplate)
        if (t.id == m_nCurTemplateId) {
            codes = t.invTypeList;
            break;
        }
    // A text that begins with "," is one piece as a whole, and so matches no type.
    const QStringList pieces = codes.startsWith(u',') ? QStringList{codes} : codes.split(u',');
    for (const QString& piece : pieces)
        for (int row = 0; row < g_SystemSetting.vecInvoiceType.size(); ++row) {
            const InvoiceTypeFields& type = g_SystemSetting.vecInvoiceType[row];
            // Codes are matched as decimal text: "3,10" checks the rows of types 3 and 10.
            if (QString::number(type.InvoiceTypeIndex) != piece)
                continue;
            m_listTypes->SetCheck(row, true);
            m_vecCheckedTypes.append(type);
        }
}

QList<InvoiceFieldItem>
CPageSysManageFieldExportSet::BuildCandidates(const QList<InvoiceFieldItem>& extras,
                                              const QList<InvoiceTypeFields>& checkedTypes)
{
    // Extras come first. List fields add one candidate per sub-field, skipped when both key and
    // label are already present. Other fields except "companySeal" are skipped when their key
    // alone is present. Example: two checked types that both have a field with the same key yield
    // one candidate.
    QList<InvoiceFieldItem> candidates = extras;
    // A null label matches by key alone.
    const auto hasKey = [&candidates](const QString& key, const QString* label) {
        return std::any_of(candidates.begin(), candidates.end(), [&](const InvoiceFieldItem& c) {
            return c.CloudName == key && (!label || c.FieldName == *label);
        });
    };
    bool taxed = false;
    for (const InvoiceTypeFields& type : checkedTypes) {
        for (const InvoiceFieldItem& field : type.vecFields) {
            if (IsListField(field.CloudName)) {
                for (const InvoiceFieldDetail& sub : field.details) {
                    if (hasKey(sub.CloudName, &sub.FieldName))
                        continue;
                    // The copy keeps the other attributes of its parent field and takes the
                    // sub-field's key and label.
                    InvoiceFieldItem copy = field;
                    copy.CloudName = sub.CloudName;
                    copy.FieldName = sub.FieldName;
                    candidates.append(copy);
                }
            } else if (field.CloudName != u"companySeal" && !hasKey(field.CloudName, nullptr)) {
                candidates.append(field);
            }
        }
        // Tax fields are appended once, after all types, if any checked type's index appears as a
        // value in vecTaxRate.
        for (const TaxRateInfo& rate : g_SystemSetting.vecTaxRate)
            taxed = taxed || rate.value == type.InvoiceTypeIndex;
    }
    if (taxed)
        candidates.append(g_SystemSetting.vecTaxField);
    return candidates;
}

void CPageSysManageFieldExportSet::RebuildCandidateFields()
{
    m_listCandidates->DeleteAllItems();
    QList<InvoiceFieldItem> extras;
    for (qsizetype i = 0; i < m_vecExtraKeys.size(); ++i)
        extras.append(ExportColumn(m_vecExtraKeys[i], m_vecExtraLabels[i], QString()));
    m_vecCandidateFields = BuildCandidates(extras, m_vecCheckedTypes);
    // Row i of the candidate list is m_vecCandidateFields[i], which OnBnClickedAddField relies on.
    for (const InvoiceFieldItem& field : m_vecCandidateFields)
        AppendFieldRow(m_listCandidates, field.CloudName, field.FieldName);
}

void CPageSysManageFieldExportSet::FillSelectedFields()
{
    if (m_comboTemplate->count() == 0)
        return;
    // Found by the combo text at m_nCurTemplateIndex. The list shows each column's auxText as its
    // label, and "companySeal" is left out as it is from the candidates.
    const ExportTemplateInfo* shown = TemplateNamed(m_comboTemplate->itemText(m_nCurTemplateIndex));
    if (!shown)
        return;
    for (const InvoiceFieldItem& column : shown->columns) {
        if (column.CloudName == u"companySeal")
            continue;
        AppendFieldRow(m_listSelected, column.CloudName, column.auxText);
        g_SystemSetting.vecExportField.append(
            ExportColumn(column.CloudName, column.FieldName, column.auxText));
    }
}

void CPageSysManageFieldExportSet::UpdateCheckAllBox()
{
    // The header box is checked only when rows exist and every row is checked; an empty list
    // leaves it unchecked.
    bool all = m_listTypes->GetItemCount() > 0;
    for (int row = 0; all && row < m_listTypes->GetItemCount(); ++row)
        all = m_listTypes->GetCheck(row) == 1;
    m_listTypes->SetHeaderCheckState(all);
}

void CPageSysManageFieldExportSet::OnNMClickTypeList(int row, int column)
{
    // Only the check column toggles a row.
    if (column == 0 && row >= 0 && row < m_listTypes->GetItemCount() && m_listTypes->isEnabled()) {
        // A row not checked (GetCheck other than 1) becomes checked.
        const bool checked = m_listTypes->GetCheck(row) != 1;
        m_listTypes->SetCheck(row, checked);
        const QString code = m_listTypes->GetItemText(row, 1);
        if (checked) {
            for (const InvoiceTypeFields& type : g_SystemSetting.vecInvoiceType)
                if (QString::number(type.InvoiceTypeIndex) == code)
                    m_vecCheckedTypes.append(type);
        } else {
            // Every entry with that code is removed, not just one.
            m_vecCheckedTypes.removeIf([&code](const InvoiceTypeFields& type) {
                return QString::number(type.InvoiceTypeIndex) == code;
            });
        }
        // Only the candidates are rebuilt; fields already selected stay, even those of a type just
        // unchecked.
        RebuildCandidateFields();
    }
    UpdateCheckAllBox();
}

void CPageSysManageFieldExportSet::OnHdnItemclickTypeList(int column)
{
    if (column != 0 || !m_listTypes->isEnabled())
        return;
    // The header state flips, every row follows it, and the checked types become all types or
    // none.
    const bool checked = !m_listTypes->m_Header.m_bChecked;
    m_listTypes->SetHeaderCheckState(checked);
    for (int row = 0; row < m_listTypes->GetItemCount(); ++row)
        m_listTypes->SetCheck(row, checked);
    m_vecCheckedTypes.clear();
    if (checked)
        m_vecCheckedTypes = g_SystemSetting.vecInvoiceType;
    RebuildCandidateFields();
}

void CPageSysManageFieldExportSet::SelectSelectedRow(int row)
{
    m_listSelected->setFocus();
    m_listSelected->SelectItem(row);
}

void CPageSysManageFieldExportSet::OnBnClickedAddField()
{
    const int row = m_listCandidates->GetSelectedItem();
    // The candidate row maps straight to m_vecCandidateFields by index.
    if (row < 0 || row >= m_vecCandidateFields.size())
        return;
    m_listSelected->clearSelection();
    const InvoiceFieldItem& candidate = m_vecCandidateFields[row];
    // When the same key and label are already selected, that row is selected instead of adding it
    // again.
    for (int r = 0; r < m_listSelected->GetItemCount(); ++r)
        if (m_listSelected->GetItemText(r, 0) == candidate.CloudName &&
            m_listSelected->GetItemText(r, 1) == candidate.FieldName)
            return SelectSelectedRow(r);
    AppendFieldRow(m_listSelected, candidate.CloudName, candidate.FieldName);
    g_SystemSetting.vecExportField.append(
        ExportColumn(candidate.CloudName, candidate.FieldName, candidate.auxText));
    PublishSystemSetting();
    SelectSelectedRow(m_listSelected->GetItemCount() - 1);
}

void CPageSysManageFieldExportSet::OnBnClickedRemoveField()
{
    const int row = m_listSelected->GetSelectedItem();
    // With nothing selected, the first row is selected and nothing is removed.
    if (row < 0) {
        SelectSelectedRow(0);
        return;
    }
    const QString key = m_listSelected->GetItemText(row, 0);
    m_listSelected->DeleteItem(row);
    // Every export field with that key is removed.
    g_SystemSetting.vecExportField.removeIf([&key](const InvoiceFieldItem& f) { return f.CloudName == key; });
    PublishSystemSetting();
    // The row that took its place, or the new last row.
    SelectSelectedRow(std::min(row, m_listSelected->GetItemCount() - 1));
}

void CPageSysManageFieldExportSet::MoveSelectedField(int step)
{
    const int row = m_listSelected->GetSelectedItem();
    // Example: row 1 with step -1 moves to row 0; a move past either end does nothing.
    const int target = row + step;
    if (row < 0 || target < 0 || target >= m_listSelected->GetItemCount())
        return;
    const QString key = m_listSelected->GetItemText(row, 0);
    const QString label = m_listSelected->GetItemText(row, 1);
    // Only the list order changes; Save reads the columns back from the list in row order.
    m_listSelected->DeleteItem(row);
    m_listSelected->InsertItem(target, key);
    m_listSelected->SetItemText(target, 1, label);
    SelectSelectedRow(target);
}

void CPageSysManageFieldExportSet::OnBnClickedMoveUp()
{
    MoveSelectedField(-1);
}

void CPageSysManageFieldExportSet::OnBnClickedMoveDown()
{
    MoveSelectedField(1);
}

// ---- templates

void CPageSysManageFieldExportSet::OnCbnSelchangeTemplate(int index)
{
    // Indexes outside the combo are ignored.
    if (index < 0 || index >= m_comboTemplate->count())
        return;
    {
        const QSignalBlocker blocker(m_comboTemplate);
        m_comboTemplate->setCurrentIndex(index);
    }
    const ExportTemplateInfo* chosen = TemplateNamed(m_comboTemplate->itemText(index));
    // The id comes from the item's name; the content below is shown for that id.
    m_nCurTemplateId = chosen ? chosen->id : 0;
    m_nCurTemplateIndex = index;
    ShowTemplateContent();
    m_state = Edit;
    ApplyEditingRule();
    SetExportRadios(TemplateAtIndex());
    // Leaving the editable mode drops any half-typed new name or rename.
    SetComboEditable(false);
    UpdateCheckAllBox();
    ApplyRights();
}

void CPageSysManageFieldExportSet::OnBnClickedNew()
{
    if (!MayChangeOrgSettings())
        return;
    // Editing is turned on for the blank template, while Edit and Delete stay off because nothing
    // stored is shown.
    SetEditingEnabled(true);
    m_btnEdit->setEnabled(false);
    m_btnDelete->setEnabled(false);
    m_state = New;
    // Type checks, candidates, selected fields and goods words all start empty, and vecExportField
    // is emptied and published.
    FillInvoiceTypeList();
    m_vecCheckedTypes.clear();
    for (CListCtrlCl* list : {m_listCandidates, m_listSelected, m_listGoods})
        list->DeleteAllItems();
    m_vecCandidateFields.clear();
    g_SystemSetting.vecExportField.clear();
    PublishSystemSetting();
    SetComboEditable(true);
    // The combo becomes an empty text box for the new name that OnBnClickedSave reads.
    m_comboTemplate->setEditText(QString());
    m_listTypes->SetHeaderCheckState(false);
    m_comboTemplate->setFocus();
}

void CPageSysManageFieldExportSet::OnBnClickedEdit()
{
    SetComboEditable(true);
    // The id is fixed now, so retyping the name changes which name is sent, not which template is
    // saved.
    m_nCurTemplateId = ShownTemplateId();
    m_state = Edit;
}

void CPageSysManageFieldExportSet::OnBnClickedSave()
{
    if (!MayChangeOrgSettings())
        return;
    const QString name = WithoutSpaces(m_comboTemplate->currentText());
    // Without a template shown, a save makes a new one, with the checks of a new one.
    const bool fresh = m_state != Edit;
    // Name checks apply only outside Edit: the name may not be empty or already taken.
    if (fresh && name.isEmpty())
        return ShowWarning(this, QStringLiteral("模板名称不能为空!"));
    if (fresh && TemplateNamed(name)) {
        ShowWarning(this, QStringLiteral("模板已存在!"));
        m_comboTemplate->setFocus();
        return;
    }
    // vecExportField is replaced from the selected list and published before the type check, so it
    // is renewed even when the save stops there.
    g_SystemSetting.vecExportField.clear();
    if (m_listSelected->GetItemCount() == 0) {
        PublishSystemSetting();
        return ShowWarning(this, QStringLiteral("请选择导出字段!"));
    }
    QStringList columns;
    for (int row = 0; row < m_listSelected->GetItemCount(); ++row) {
        const QString key = m_listSelected->GetItemText(row, 0);
        const QString label = m_listSelected->GetItemText(row, 1);
        // Example: keys "a" and "b" with labels "A" and "B" are sent as "a#A,b#B".
        columns << key + u'#' + label;
        g_SystemSetting.vecExportField.append(ExportColumn(key, QString(), label));
    }
    PublishSystemSetting();
    QStringList codes;
    for (int row = 0; row < m_listTypes->GetItemCount(); ++row)
        if (m_listTypes->GetCheck(row) == 1)
            codes << m_listTypes->GetItemText(row, 1);
    if (codes.isEmpty())
        return ShowWarning(this, QStringLiteral("请选择发票类型!"));
    QStringList words;
    for (int row = 0; row < m_listGoods->GetItemCount(); ++row)
        words << m_listGoods->GetItemText(row, 0);

    // Only the Edit state sends an id; New and AfterDelete send an empty one.
    const QString id = m_state == Edit ? QString::number(m_nCurTemplateId) : QString();
    const auto saved =
        WaitOffUi(this, [uid = UserIdText(), orgId = OrgIdText(), id, name, codes = codes.join(u','),
                         columns = columns.join(u','), byGoods = m_radioByGoods->isChecked() ? 1 : 0,
                         words = words.join(u'#')] {
            CloudReply reply;
            reply.code = CTemplateRequests::UpdateExpTemplate(uid, orgId, id, QStringLiteral("1"), name,
                                                              codes, columns, byGoods, words, reply.message);
            return reply;
        });
    if (!saved)
        return;
    if (!saved->Succeeded())
        return ShowErrorBox(this, saved->message);

    {
        const QSignalBlocker blocker(m_comboTemplate);
        m_comboTemplate->clear();
    }
    struct Templates {
        int code = -1;
        QList<ExportTemplateInfo> columns, naming;
    };
    // Both template lists are fetched again, so the combo is refilled from what the cloud returns.
    const auto fetched = WaitOffUi(this, [orgId = OrgIdText()] {
        Templates t;
        QString msg;
        t.code = CTemplateRequests::GetTemplate(orgId, QStringLiteral("0"), t.columns, t.naming, msg);
        return t;
    });
    if (!fetched)
        return;
    if (fetched->code == 0) {
        const QList<ExportTemplateInfo>& columnTemplates = fetched->columns;
        g_SystemSetting.vecExportTemplate = columnTemplates;
        g_SystemSetting.vecExportTemplateByType = fetched->naming;
        PublishSystemSetting();
        if (!columnTemplates.isEmpty()) {
            FillTemplateCombo();
            // After New, the saved template is found by name, or index 0 if it is not found. Edit
            // keeps its index, and any other state starts at 0. The index is capped at the last
            // item.
            if (m_state == New) // the saved template, wherever the service lists it
                m_nCurTemplateIndex = std::max(0, m_comboTemplate->findText(name));
            else if (m_state != Edit)
                m_nCurTemplateIndex = 0;
            const QSignalBlocker blocker(m_comboTemplate);
            m_comboTemplate->setCurrentIndex(std::min(m_nCurTemplateIndex, m_comboTemplate->count() - 1));
        }
    }
    SetComboEditable(false);
    ApplyEditingRule();
    ApplyRights();
    ShowMessageBox(this, QStringLiteral("更新已完成！"));
}

void CPageSysManageFieldExportSet::OnBnClickedDelete()
{
    // Nothing happens without the right or without a template id to delete.
    if (!MayChangeOrgSettings() || ShownTemplateId() == 0)
        return;
    if (ShowMessageBox(this, QStringLiteral("确认是否进行删除操作!"), QMessageBox::Ok | QMessageBox::Cancel,
                       QMessageBox::Question) != QMessageBox::Ok)
        return;
    m_nCurTemplateId = ShownTemplateId();
    const auto deleted =
        WaitOffUi(this, [uid = UserIdText(), orgId = OrgIdText(), id = QString::number(m_nCurTemplateId)] {
            CloudReply reply;
            reply.code = CTemplateRequests::DelTemplate(uid, orgId, id, reply.message);
            return reply;
        });
    if (!deleted)
        return;
    if (!deleted->Succeeded())
        return ShowErrorBox(this, deleted->message);
    // Both loads work on a copy: the settings object takes their outcome on this thread.
    const auto reloaded = WaitOffUi(this, [settings = SystemSettingInfo(g_SystemSetting)]() mutable {
        LoadExportTemplates(settings);
        ReloadExportTemplates(settings);
        return settings;
    });
    if (!reloaded)
        return;
    AdoptExportTemplates(*reloaded);
    // The names of the reloaded list: the deleted one is gone, and nothing else is offered.
    FillTemplateCombo();
    if (m_comboTemplate->count() > 0) {
        SetComboEditable(false);
        ShowFirstTemplate();
        ApplyRights();
        return;
    }
    // With no template left, the page shows nothing. The AfterDelete state makes the next save
    // create a template with the checks of a new one.
    m_nCurTemplateIndex = 0;
    m_nCurTemplateId = 0;
    ShowTemplateContent();
    SetExportRadios(nullptr);
    m_state = AfterDelete;
    ApplyEditingRule();
    ApplyRights();
}

// ---- goods-name words

void CPageSysManageFieldExportSet::FillGoodsNameList()
{
    if (m_comboTemplate->count() == 0)
        return;
    const ExportTemplateInfo* shown = TemplateNamed(m_comboTemplate->itemText(m_nCurTemplateIndex));
    if (!shown)
        return;
    m_listGoods->DeleteAllItems();
    // The words are the template's exportRules split at "#".
    for (const QString& word : SplitString(QStringLiteral("#"), shown->exportRules))
        m_listGoods->InsertItem(m_listGoods->GetItemCount(), word);
}

QMenu* CPageSysManageFieldExportSet::OnNMRClickGoodsList(const QPoint& pos)
{
    const ExportTemplateInfo* shown = TemplateAtIndex();
    // No menu without the right, or for a stored template whose orgId is 0, unless a New template
    // is being built.
    if (!MayChangeOrgSettings() || (m_state != New && shown && shown->orgId == 0))
        return nullptr;
    const bool onRow = m_listGoods->indexAt(pos).isValid();
    auto* menu = new QMenu(onRow ? QStringLiteral("列表操作") : QStringLiteral("列表操作2"), this);
    // Each action gets its command id as object name and calls a page slot.
    const auto add = [this, menu](int id, const char* text, void (CPageSysManageFieldExportSet::*slot)()) {
        QAction* action = menu->addAction(QString::fromUtf8(text));
        action->setObjectName(Id(id));
        connect(action, &QAction::triggered, this, slot);
    };
    add(kCmdGoodsAdd, "添加", &CPageSysManageFieldExportSet::OnGoodsNameAdd);
    // Add is always offered; Modify and Delete only when the click lands on a row.
    if (onRow) {
        add(kCmdGoodsModify, "修改", &CPageSysManageFieldExportSet::OnGoodsNameModify);
        add(kCmdGoodsDelete, "删除", &CPageSysManageFieldExportSet::OnGoodsNameDelete);
    }
    return menu;
}

// Asks for a word; the words travel joined by "#", so a word holding one is refused.
bool CPageSysManageFieldExportSet::ReadGoodsWord(QString& word, const QString& start)
{
    CDlgListCellEdit dialog(this);
    dialog.m_strText = start;
    if (dialog.DoModal() != QDialog::Accepted)
        return false;
    word = dialog.GetEditText();
    if (!word.contains(u'#'))
        return true;
    ShowWarning(this, QStringLiteral("货物名称不能包含#！"));
    return false;
}

void CPageSysManageFieldExportSet::OnGoodsNameAdd()
{
    QString word;
    if (ReadGoodsWord(word, QString()))
        m_listGoods->InsertItem(m_listGoods->GetItemCount(), word);
}

void CPageSysManageFieldExportSet::OnGoodsNameModify()
{
    const int row = m_listGoods->GetSelectedItem();
    if (row < 0)
        return ShowErrorBox(this, QStringLiteral("请选择数据！"));
    QString word;
    if (ReadGoodsWord(word, m_listGoods->GetItemText(row, 0)))
        m_listGoods->SetItemText(row, 0, word);
}

void CPageSysManageFieldExportSet::OnGoodsNameDelete()
{
    const int row = m_listGoods->GetSelectedItem();
    if (row < 0)
        return ShowErrorBox(this, QStringLiteral("请选择数据！"));
    m_listGoods->DeleteItem(row);
}

// ---- file naming

void CPageSysManageFieldExportSet::InitNamingRadios()
{
    // A naming template with isByGoodsExport true shows Default, and only Custom enables its edit
    // button. The choice is mirrored into g_SystemSetting.isByGoodsExport. This also restores the
    // radios after a failed save.
    const bool byDefault = NamingTemplate().isByGoodsExport;
    m_radioDefault->setChecked(byDefault);
    m_radioCustom->setChecked(!byDefault);
    m_btnEditNaming->setEnabled(!byDefault);
    g_SystemSetting.isByGoodsExport = byDefault ? 1 : 0;
    PublishSystemSetting();
}

bool CPageSysManageFieldExportSet::SaveNamingMode(int flag)
{
    const ExportTemplateInfo naming = NamingTemplate();
    struct Answer {
        CloudReply reply;
        QList<ExportTemplateInfo> stored;
    };
    // The flag is 1 for default and 0 for custom naming. An unsaved default template sends an
    // empty id, and the naming template's items go along as JSON.
    const auto answer =
        WaitOffUi(this, [uid = UserIdText(), orgId = OrgIdText(),
                         id = naming.id ? QString::number(naming.id) : QString(), name = naming.name,
                         json = BuildNamingTemplateJson(naming.items), flag] {
            Answer a;
            a.reply.code =
                CTemplateRequests::UpdateExpTemplate(uid, orgId, id, QStringLiteral("2"), name, QString(),
                                                     json, flag, QString(), a.reply.message, &a.stored);
            return a;
        });
    if (!answer)
        return false;
    if (answer->reply.Succeeded()) {
        // The stored naming templates replace the local ones, so NamingTemplate reads the saved
        // choice from here on.
        g_SystemSetting.vecExportTemplateByType = answer->stored;
        PublishSystemSetting();
        return true;
    }
    ShowErrorBox(this, answer->reply.message);
    return false;
}

void CPageSysManageFieldExportSet::OnBnClickedNamingDefault()
{
    if (!SaveNamingMode(1))
        return InitNamingRadios(); // the stored choice stays, and so do the radios
    m_btnEditNaming->setEnabled(false);
    g_SystemSetting.isByGoodsExport = 1;
    PublishSystemSetting();
}

void CPageSysManageFieldExportSet::OnBnClickedNamingCustom()
{
    // By the time this runs the click has already moved the radios; on failure they are set back
    // from the stored template.
    if (!SaveNamingMode(0))
        return InitNamingRadios();
    m_btnEditNaming->setEnabled(true);
    g_SystemSetting.isByGoodsExport = 0;
    PublishSystemSetting();
}

void CPageSysManageFieldExportSet::OnBnClickedEditNaming()
{
    // 0 is passed when Custom is checked and 1 otherwise.
    SectionFactory::Instance().RunNamingFieldDialog(this, m_radioCustom->isChecked() ? 0 : 1);
}
