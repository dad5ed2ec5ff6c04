/*
 * Builds and runs the invoice-audit settings tab. Two switch tables tie each check box id to a
 * member of the organisation's invoice setups, so SetSwitches loads the boxes from the global
 * settings and OnBnClickedSave reads them back through the same tables. A save makes two cloud
 * calls in order, first the audit checks and then the input switches, and mirrors each accepted
 * part into g_SystemSetting before publishing it. The two blacklists share one row builder and one
 * set of add, modify and delete paths chosen by Side, and both edit the name lists held in the
 * global settings.
 */
#include "admin/pages/CPageSysManageBillCheckSet.h"

#include "admin/blacklist/CDlgEntBListEntAdd.h"
#include "admin/blacklist/CDlgGoodsBListGoodAdd.h"
#include "cloud/CHttpsCommon.h"
#include "cloud/CloudReply.h"
#include "cloud/ForcedLogout.h"
#include "core/CodeTables.h"
#include "core/Folders.h"
#include "core/ServerClock.h"
#include "core/config/SystemSettingInfo.h"
#include "core/widgets/MessageBox.h"
#include "shell/account/AccountRules.h"
#include "shell/account/SessionCheck.h"
#include "shell/controls/CGdipButton.h"
#include "shell/controls/CListCtrlCl.h"
#include "shell/controls/OffUiCall.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace {

// The check boxes of the organisation's switches.
struct Switch {
    // Object-name id of the check box, turned into a name by CSettingsPage::Id and used by every
    // later lookup.
    int id;
    const char* text;
    // Member of OrgInvoiceSetups holding the switch, reached as setups.*field; saves write it as 1
    // or 0 and loads treat any non-zero value as checked.
    int OrgInvoiceSetups::*field;
};
// Audit checks sent with updVerInvoiceSetups (1058 and 1074 hidden).
const Switch kCheckSwitches[] = {
    {1071, "购方抬头及税号检测", &OrgInvoiceSetups::disHead},
    {1732, "允许跨组织录入", &OrgInvoiceSetups::crossOrgInput},
    {1058, "重复录入检测", &OrgInvoiceSetups::repeatEntry},
    {1629, "税收违法失信企业", &OrgInvoiceSetups::openCheckLaw},
    {1677, "增值税发票套打检测", &OrgInvoiceSetups::falsePrint},
    {1072, "企业黑名单检测", &OrgInvoiceSetups::openOrgBlacklist},
    {1075, "货物黑名单检测", &OrgInvoiceSetups::openGoodsBlacklist},
    {1074, "红章检测", &OrgInvoiceSetups::redChapterDetection},
};
// The hidden input switches sent with updInputInvoiceSetups.
const Switch kInputSwitches[] = {
    {1522, "采购发票审核成功自动入库", &OrgInvoiceSetups::openVersuccessClear},
    {1523, "收款账户信息带入报销单", &OrgInvoiceSetups::payeeSwitch},
    {1524, "出差补贴是否需要票", &OrgInvoiceSetups::subsidyTicket},
    {1607, "生成查验凭证", &OrgInvoiceSetups::returnVoucher},
};

// Pads one-digit numbers with a leading zero before the unit: 5 gives "05" plus the unit and 12
// gives "12" plus it. DaysOfMonth matches these exact texts and Deadline relies on the two digits.
QString NumberedEntry(int n, const char* unit)
{
    return (n < 10 ? QStringLiteral("0%1") : QStringLiteral("%1")).arg(n) + QString::fromUtf8(unit);
}

// Gregorian rule: 2024 and 2000 are leap years, 1900 is not.
bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Reads the box found by its object name as 1 or 0; the id must name an existing check box, as the
// switch tables' ids do once BuildControls has run.
int SwitchValue(const QWidget* page, int id)
{
    return page->findChild<QCheckBox*>(CSettingsPage::Id(id))->isChecked() ? 1 : 0;
}

void ShowStop(QWidget* parent, const QString& text)
{
    ShowMessageBox(parent, text, QMessageBox::Ok, QMessageBox::Critical);
}

} // namespace

// Order matters: BuildControls makes every box the later steps look up, the combos are filled
// before SetDeadline selects indexes in them, and ApplyRights runs last so a missing right
// disables month and day boxes that SetDeadline may have enabled.
CPageSysManageBillCheckSet::CPageSysManageBillCheckSet(QWidget* parent) : CSettingsPage(parent)
{
    BuildControls();
    // The month box holds 12 entries and the day box starts with 31; AdjustDayBox later trims the
    // day box to the chosen month.
    for (int month = 1; month <= 12; ++month)
        m_comboMonth->addItem(NumberedEntry(month, "月"));
    for (int day = 1; day <= 31; ++day)
        m_comboDay->addItem(NumberedEntry(day, "日"));
    m_comboMonth->setCurrentIndex(0);
    m_comboDay->setCurrentIndex(0);
    SetSwitches();
    SetDeadline(false);
    FillList(kEnterprise);
    FillList(kGoods);
    EnableBlacklists();
    ApplyRights();
}

// Matches the box text itself, so only the zero-padded forms made by NumberedEntry are known; any
// other text, such as the empty text of an unselected box, gives 0.
int CPageSysManageBillCheckSet::DaysOfMonth(const QString& monthText, int year)
{
    static const QStringList longMonths = {"01月", "03月", "05月", "07月", "08月", "10月", "12月"};
    static const QStringList shortMonths = {"04月", "06月", "09月", "11月"};
    if (longMonths.contains(monthText))
        return 31;
    if (shortMonths.contains(monthText))
        return 30;
    if (monthText == QStringLiteral("02月"))
        return IsLeapYear(year) ? 29 : 28;
    return 0;
}

void CPageSysManageBillCheckSet::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 10);
    auto* columns = new QHBoxLayout;
    layout->addLayout(columns, 1);

    auto* checks = new QGroupBox(QStringLiteral("自动审核项"), this);
    checks->setObjectName(Id(1520));
    auto* rows = new QVBoxLayout(checks);
    rows->setSpacing(14);
    // Every audit check box is created before the rows are laid out, because the rows and
    // MakeBlacklistRow fetch them by id.
    for (const Switch& s : kCheckSwitches)
        MakeCheck(s.id, QString::fromUtf8(s.text));
    auto* headRow = new QHBoxLayout;
    headRow->addWidget(findChild<QCheckBox*>(Id(1071)));
    headRow->addSpacing(20);
    headRow->addWidget(findChild<QCheckBox*>(Id(1732)));
    headRow->addStretch();
    rows->addLayout(headRow);
    connect(findChild<QCheckBox*>(Id(1071)), &QCheckBox::clicked, this,
            &CPageSysManageBillCheckSet::OnBnClickedDisHead);
    rows->addWidget(findChild<QCheckBox*>(Id(1629)));

    auto* yearRow = new QHBoxLayout;
    m_checkCrossYear = MakeCheck(1652, QStringLiteral("跨年发票检测"));
    connect(m_checkCrossYear, &QCheckBox::clicked, this, &CPageSysManageBillCheckSet::OnBnClickedCrossYear);
    m_comboMonth = new QComboBox(this);
    m_comboMonth->setObjectName(Id(1658));
    connect(m_comboMonth, &QComboBox::activated, this, &CPageSysManageBillCheckSet::OnCbnSelchangeMonth);
    m_comboDay = new QComboBox(this);
    m_comboDay->setObjectName(Id(1659));
    yearRow->addWidget(m_checkCrossYear);
    yearRow->addSpacing(20);
    yearRow->addWidget(new QLabel(QStringLiteral("截止日期："), this));
    yearRow->addWidget(m_comboMonth);
    yearRow->addWidget(new QLabel(QStringLiteral("---"), this));
    yearRow->addWidget(m_comboDay);
    yearRow->addStretch();
    rows->addLayout(yearRow);
    rows->addWidget(findChild<QCheckBox*>(Id(1677)));
    rows->addWidget(findChild<QCheckBox*>(Id(1058)));
    rows->addWidget(findChild<QCheckBox*>(Id(1074)));
    // Boxes 1058 and 1074 stay hidden yet still load and save through kCheckSwitches.
    findChild<QCheckBox*>(Id(1058))->hide();
    findChild<QCheckBox*>(Id(1074))->hide();
    // The blacklist switch boxes 1072 and 1075 move into their frames here; stretch 1 lets the two
    // lists share the remaining height.
    rows->addWidget(MakeBlacklistRow(kEnterprise, 1425, 1072, 1427, QStringLiteral("企业名称"), 1429), 1);
    rows->addWidget(MakeBlacklistRow(kGoods, 1426, 1075, 1428, QStringLiteral("货物名称"), 1432), 1);
    columns->addWidget(checks, 2);

    auto* input = new QGroupBox(QStringLiteral("发票设置"), this);
    input->setObjectName(Id(1521));
    auto* inputRows = new QVBoxLayout(input);
    for (const Switch& s : kInputSwitches)
        inputRows->addWidget(MakeCheck(s.id, QString::fromUtf8(s.text)));
    // Although the group is hidden, SetSwitches checks its boxes and OnBnClickedSave reads them.
    input->hide();
    columns->addWidget(input);
    columns->addStretch(3);

    m_btnSave = MakeSaveButton(1137);
    m_btnReset = MakeResetButton(1138);
    connect(m_btnSave, &CGdipButton::clicked, this, &CPageSysManageBillCheckSet::OnBnClickedSave);
    // Reset re-reads the stored settings through ReloadPage, after the session probe.
    connect(m_btnReset, &CGdipButton::clicked, this, &CPageSysManageBillCheckSet::ReloadPage);
    layout->addLayout(BottomRightRow({m_btnSave, m_btnReset}));
}

// Builds one blacklist frame and fills m_blacklists[side]. The switch box with switchId must
// already exist, and the three buttons take the consecutive ids firstButtonId to firstButtonId + 2
// in the order add, modify, delete.
QWidget* CPageSysManageBillCheckSet::MakeBlacklistRow(Side side, int frameId, int switchId, int listId,
                                                      const QString& column, int firstButtonId)
{
    auto* frame = new QWidget(this);
    frame->setObjectName(Id(frameId));
    auto* rows = new QVBoxLayout(frame);
    rows->setContentsMargins(0, 0, 0, 0);
    Blacklist& blacklist = m_blacklists[side];
    blacklist.onSwitch = findChild<QCheckBox*>(Id(switchId));
    connect(blacklist.onSwitch, &QCheckBox::clicked, this, &CPageSysManageBillCheckSet::EnableBlacklists);
    rows->addWidget(blacklist.onSwitch);
    auto* body = new QHBoxLayout;
    auto* buttons = new QVBoxLayout;
    const char* texts[] = {"新增", "修改", "删除"};
    for (int i = 0; i < 3; ++i) {
        auto* button = new QPushButton(QString::fromUtf8(texts[i]), frame);
        button->setObjectName(Id(firstButtonId + i));
        button->setAutoDefault(false);
        buttons->addWidget(button);
        blacklist.buttons[i] = button;
    }
    buttons->addStretch();
    const bool enterprise = side == kEnterprise;
    connect(blacklist.buttons[0], &QPushButton::clicked, this,
            enterprise ? &CPageSysManageBillCheckSet::OnBnClickedEntAdd
                       : &CPageSysManageBillCheckSet::OnBnClickedGoodsAdd);
    connect(blacklist.buttons[1], &QPushButton::clicked, this,
            enterprise ? &CPageSysManageBillCheckSet::OnBnClickedEntModify
                       : &CPageSysManageBillCheckSet::OnBnClickedGoodsModify);
    connect(blacklist.buttons[2], &QPushButton::clicked, this,
            enterprise ? &CPageSysManageBillCheckSet::OnBnClickedEntDelete
                       : &CPageSysManageBillCheckSet::OnBnClickedGoodsDelete);
    blacklist.list = new CListCtrlCl(frame);
    blacklist.list->setObjectName(Id(listId));
    blacklist.list->SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
    const double s = g_dDpiScale;
    // Scales from the base sizes by the dpi factor: at a scale of 1.5 the row height is 24 + 9.6,
    // truncated to 33, and the font height is 14 + 5.6, truncated to 19.
    blacklist.list->m_nRowHeight = int(24 + 19.2 * (s - 1));
    blacklist.list->m_nFontHeight = int(14 + 11.2 * (s - 1));
    blacklist.list->InsertColumn(0, column, LVCFMT_CENTER, 300);
    blacklist.list->ApplyMetrics();
    // The one column spans the list, as the last column sized by its header does on Windows.
    blacklist.list->horizontalHeader()->setStretchLastSection(true);
    body->addLayout(buttons);
    body->addWidget(blacklist.list, 1);
    rows->addLayout(body, 1);
    return frame;
}

// Box 1732 is shown only while the head check is stored as on, matching what OnBnClickedDisHead
// does on clicks.
void CPageSysManageBillCheckSet::SetSwitches()
{
    const OrgInvoiceSetups& setups = g_SystemSetting.invoiceSetups;
    for (const Switch& s : kCheckSwitches)
        findChild<QCheckBox*>(Id(s.id))->setChecked(setups.*s.field != 0);
    m_checkCrossYear->setChecked(setups.bCheckCrossYear != 0);
    findChild<QCheckBox*>(Id(1732))->setVisible(setups.disHead != 0);
    for (const Switch& s : kInputSwitches)
        findChild<QCheckBox*>(Id(s.id))->setChecked(setups.*s.field != 0);
}

// Parses the stored deadline "MM-DD": "03-15" selects month index 2 and day index 14. A missing
// part gives toInt() 0 and so index -1, which leaves that box unselected unless reload asks for
// the first entry. AdjustDayBox runs between the two steps so the day box has the chosen month's
// length before its index is set. With the cross-year box off, selections stay untouched.
void CPageSysManageBillCheckSet::SetDeadline(bool reload)
{
    const bool on = m_checkCrossYear->isChecked();
    m_comboMonth->setEnabled(on);
    m_comboDay->setEnabled(on);
    if (!on)
        return;
    const QString deadline = g_SystemSetting.invoiceSetups.checkCrossYear;
    const QString month = deadline.section(u'-', 0, 0);
    const QString day = deadline.contains(u'-') ? deadline.section(u'-', 1) : QString();
    m_comboMonth->setCurrentIndex(month.isEmpty() && reload ? 0 : month.toInt() - 1);
    AdjustDayBox();
    m_comboDay->setCurrentIndex(day.isEmpty() && reload ? 0 : day.toInt() - 1);
}

// Trims or grows the day box to the month's length in the server clock's year while keeping the
// selection where it still exists. Going from 31 entries to February of a non-leap year removes
// indexes 30 to 28 and moves a selected 31st to the 28th; going back to March appends 29 to 31. An
// unknown month text leaves the box unchanged, and an empty box gets its first entry selected.
void CPageSysManageBillCheckSet::AdjustDayBox()
{
    const int days = DaysOfMonth(m_comboMonth->currentText(), GetServerSystemTime().wYear);
    if (days == 0)
        return;
    const int count = m_comboDay->count();
    if (count > days) {
        const int selected = m_comboDay->currentIndex();
        for (int i = count - 1; i >= days; --i)
            m_comboDay->removeItem(i);
        if (selected > days - 1)
            m_comboDay->setCurrentIndex(days - 1);
    }
    for (int day = count + 1; day <= days; ++day)
        m_comboDay->addItem(NumberedEntry(day, "日"));
    if (count == 0)
        m_comboDay->setCurrentIndex(0);
}

// A list's buttons need both its switch and the org-settings right, while the list itself follows
// only its switch.
void CPageSysManageBillCheckSet::EnableBlacklists()
{
    const bool mayChange = MayChangeOrgSettings();
    for (const Blacklist& blacklist : m_blacklists) {
        const bool on = blacklist.onSwitch->isChecked();
        for (QPushButton* button : blacklist.buttons)
            button->setEnabled(on && mayChange);
        blacklist.list->EnableWindow(on);
    }
}

// Rebuilds the rows from the stored names in their stored order, then sizes the column to fit both
// contents and header.
void CPageSysManageBillCheckSet::FillList(Side side)
{
    CListCtrlCl* list = m_blacklists[side].list;
    list->DeleteAllItems();
    for (const QString& name : StoredNames(side))
        list->InsertItem(list->GetItemCount(), name);
    list->SetColumnWidth(0, LVSCW_AUTOSIZE_USEHEADER);
}

void CPageSysManageBillCheckSet::ApplyRights()
{
    // Without the right the page shows the organisation's values and changes nothing.
    const bool mayChange = MayChangeOrgSettings();
    for (const Switch& s : kCheckSwitches)
        findChild<QCheckBox*>(Id(s.id))->setEnabled(mayChange);
    m_checkCrossYear->setEnabled(mayChange);
    // This only disables: with the right, the combos keep the state SetDeadline derived from the
    // cross-year box.
    if (!mayChange) {
        m_comboMonth->setEnabled(false);
        m_comboDay->setEnabled(false);
    }
    EnablePictureButton(m_btnSave, mayChange);
}

// Stops when the session probe fails. Otherwise it reloads switches and deadline, passing reload
// true so a deadline missing a part selects first entries, then reapplies the enable states.
void CPageSysManageBillCheckSet::ReloadPage()
{
    if (!ProbeOrRestart())
        return;
    SetSwitches();
    SetDeadline(true);
    EnableBlacklists();
    ApplyRights();
}

bool CPageSysManageBillCheckSet::ProbeOrRestart()
{
    return ProbeSessionOrRestart(this);
}

// The cross-org box keeps its checked state while hidden, and that state is still saved.
void CPageSysManageBillCheckSet::OnBnClickedDisHead()
{
    findChild<QCheckBox*>(Id(1732))->setVisible(findChild<QCheckBox*>(Id(1071))->isChecked());
}

// This only enables or disables; the boxes keep any earlier selection, and
// SelectUnsetDeadlineEntries fills unselected ones at save.
void CPageSysManageBillCheckSet::OnBnClickedCrossYear()
{
    m_comboMonth->setEnabled(m_checkCrossYear->isChecked());
    m_comboDay->setEnabled(m_checkCrossYear->isChecked());
}

void CPageSysManageBillCheckSet::OnCbnSelchangeMonth()
{
    AdjustDayBox();
}

// A stored deadline without a month or day leaves its box unselected: the save takes the
// first entry there, so a deadline is always "MM-DD".
void CPageSysManageBillCheckSet::SelectUnsetDeadlineEntries()
{
    if (!m_checkCrossYear->isChecked())
        return;
    // Selecting the month first lets AdjustDayBox size the day box before a day is picked.
    if (m_comboMonth->currentIndex() < 0) {
        m_comboMonth->setCurrentIndex(0);
        AdjustDayBox();
    }
    if (m_comboDay->currentIndex() < 0)
        m_comboDay->setCurrentIndex(0);
}

// Cuts the unit character off each entry: "03月" and "15日" give "03-15". An unticked cross-year box
// gives an empty string.
QString CPageSysManageBillCheckSet::Deadline() const
{
    if (!m_checkCrossYear->isChecked())
        return {};
    return m_comboMonth->currentText().chopped(1) + u'-' + m_comboDay->currentText().chopped(1);
}

// Both calls start from a copy of the stored setups, so the global object changes only after the
// cloud accepts each part. A refused second call leaves the audit checks already stored and
// published.
void CPageSysManageBillCheckSet::OnBnClickedSave()
{
    if (!MayChangeOrgSettings() || !ProbeOrRestart())
        return;
    OrgInvoiceSetups& setups = g_SystemSetting.invoiceSetups;
    OrgInvoiceSetups checked = setups;
    for (const Switch& s : kCheckSwitches)
        checked.*s.field = SwitchValue(this, s.id);
    SelectUnsetDeadlineEntries();
    checked.checkCrossYear = Deadline();
    checked.bCheckCrossYear = m_checkCrossYear->isChecked() ? 1 : 0;
    // The lambda runs off the UI thread on its own copy of the values and the current uid; an
    // empty result ends the save with no message.
    const auto checks = WaitOffUi(this, [checked, uid = g_CurUser.uid] {
        CloudReply reply;
        reply.code = CHttpsCommon::UpdVerInvoiceSetups(
            checked.crossOrgInput, checked.openOrgBlacklist, checked.setId, uid, checked.disHead,
            checked.openGoodsBlacklist, checked.redChapterDetection, checked.repeatEntry,
            checked.openCheckLaw, checked.checkCrossYear, checked.falsePrint, reply.message);
        return reply;
    });
    if (!checks)
        return;
    if (!checks->Succeeded())
        return ShowStop(this, checks->message);
    // Mirrors the accepted checks, including the deadline and its switch, before the second call.
    setups = checked;
    PublishSystemSetting();

    // checked still carries the accepted checks, so the second mirror keeps them and adds the
    // input switches.
    for (const Switch& s : kInputSwitches)
        checked.*s.field = SwitchValue(this, s.id);
    // The re-audit switch is not on this page: the stored value travels unchanged.
    const auto inputs = WaitOffUi(this, [checked, uid = g_CurUser.uid] {
        CloudReply reply;
        reply.code = CHttpsCommon::UpdInputInvoiceSetups(
            checked.openVererrorAgain, checked.payeeSwitch, checked.setId, uid, checked.openVersuccessClear,
            checked.subsidyTicket, checked.returnVoucher, reply.message);
        return reply;
    });
    if (!inputs)
        return;
    if (!inputs->Succeeded())
        return ShowStop(this, inputs->message);
    setups = checked;
    PublishSystemSetting();
    // Shown only after both parts were accepted.
    ShowMessageBox(this, QStringLiteral("更新已完成！"));
}

// Returns a reference into the global settings, so callers edit the stored list in place.
QStringList& CPageSysManageBillCheckSet::StoredNames(Side side)
{
    return side == kEnterprise ? g_SystemSetting.invoiceSetups.orgBlacklist
                               : g_SystemSetting.invoiceSetups.goodsBlacklist;
}

// Picks the cloud call that replaces a side's whole blacklist, given the uid, set id and full name
// list.
CDlgBlacklistEntry::ListSaver CPageSysManageBillCheckSet::SaverOf(Side side)
{
    return side == kEnterprise ? &CHttpsCommon::UpdOrgBlacklist : &CHttpsCommon::UpdGoodsBlacklist;
}

CDlgBlacklistEntry* CPageSysManageBillCheckSet::MakeEntryDialog(Side side)
{
    if (side == kEnterprise)
        return new CDlgEntBListEntAdd(this);
    return new CDlgGoodsBListGoodAdd(this);
}

// Only an accepted dialog changes anything: its name is appended to the stored list, published and
// added as the last row.
void CPageSysManageBillCheckSet::AddName(Side side)
{
    std::unique_ptr<CDlgBlacklistEntry> dialog(MakeEntryDialog(side));
    if (dialog->DoModal() != QDialog::Accepted)
        return;
    StoredNames(side).append(dialog->m_strName);
    PublishSystemSetting();
    CListCtrlCl* list = m_blacklists[side].list;
    list->InsertItem(list->GetItemCount(), dialog->m_strName);
}

// Blanks are removed from the row text before it becomes the dialog's current and previous name.
// Every stored entry equal to that name takes the new one, but only the selected row is updated.
void CPageSysManageBillCheckSet::ModifyName(Side side)
{
    CListCtrlCl* list = m_blacklists[side].list;
    const int row = list->GetSelectedItem();
    if (row < 0)
        return (void)ShowMessageBox(this, side == kEnterprise ? QStringLiteral("请选择一条企业信息!")
                                                              : QStringLiteral("请选择一条货物信息!"));
    const QString previous = RemoveBlanks(list->GetItemText(row, 0));
    std::unique_ptr<CDlgBlacklistEntry> dialog(MakeEntryDialog(side));
    dialog->m_strName = previous;
    dialog->m_strPrevName = previous;
    if (dialog->DoModal() != QDialog::Accepted)
        return;
    for (QString& name : StoredNames(side))
        if (name == previous)
            name = dialog->m_strName;
    PublishSystemSetting();
    list->SetItemText(row, 0, dialog->m_strName);
}

// Confirmation is asked before the selection is checked. The list sent is the stored names without
// every entry equal to the selected row's text, and the stored list changes only when the saver
// returns 0. A non-zero result shows a fixed text for enterprises and the server's text for goods.
void CPageSysManageBillCheckSet::DeleteName(Side side)
{
    if (ShowMessageBox(this, QStringLiteral("确认是否进行删除操作!"),
                       QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    CListCtrlCl* list = m_blacklists[side].list;
    const int row = list->GetSelectedItem();
    if (row < 0)
        return (void)ShowMessageBox(this, side == kEnterprise ? QStringLiteral("请选择一条企业信息!")
                                                              : QStringLiteral("请选择一条货物信息!"));
    const QString selected = list->GetItemText(row, 0);
    QStringList kept;
    for (const QString& name : StoredNames(side))
        if (name != selected)
            kept.append(name);
    const auto sent = WaitOffUi(this, [save = SaverOf(side), uid = g_CurUser.uid,
                                       setId = g_SystemSetting.invoiceSetups.setId,
                                       kept] { return save(uid, setId, kept); });
    if (!sent)
        return;
    if (const int result = *sent; result != 0)
        return ShowStop(this, side == kEnterprise ? QStringLiteral("删除操作失败，请重试！")
                                                  : GetServerErrorText(result));
    StoredNames(side) = kept;
    PublishSystemSetting();
    // Every row of the deleted name goes, as every stored entry of it went.
    FillList(side);
}
