#include "AdminTest.h"

#include "admin/CViewSystemSetting.h"
#include "admin/blacklist/CDlgEntBListEntAdd.h"
#include "admin/blacklist/CDlgGoodsBListGoodAdd.h"
#include "admin/pages/CPageSysManageBillCheckSet.h"
#include "cloud/ForcedLogout.h"
#include "core/CodeTables.h"
#include "core/config/SystemSettingInfo.h"
#include "shell/controls/CGdipButton.h"
#include "shell/controls/CListCtrlCl.h"
#include "standin/StandinState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

class AuditCheckPageTest : public AdminTest {
protected:
    // setCurrentIndex alone does not emit activated, so the signal is emitted by hand to mimic a
    // user's choice, which is what the page reacts to.
    static void Choose(QComboBox* combo, int index)
    {
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    // Replaces the route with a failure that carries the given code and a fixed message; later
    // tests expect that message in a box.
    void Refuse(const std::string& path, int code = -20002)
    {
        Standin().Router().Add(path, StandinAccess::Session, [code](const StandinRequest&, StandinState&) {
            return StandinReply::Failure(code, "该设置项无权限访问");
        });
    }
    // rfind with position 0 is a starts-with test; paths are kept in the order they were sent.
    std::vector<std::string> SettingsPathsSent()
    {
        std::vector<std::string> paths;
        for (const StandinRequest& r : Recorder().All())
            if (r.path.rfind("/setups/upd", 0) == 0)
                paths.push_back(r.path);
        return paths;
    }
};

class LeapYearAuditCheckPageTest : public AuditCheckPageTest {
protected:
    // 2024 is a leap year, so February has 29 days.
    std::int64_t FixedTimeMs() const override { return 1717200000000; } // 2024-06-01
};

// With the seed, the cross-year check is on at day 15. Unchecking 1652 sends an empty
// checkCrossYear, and unchecking 1629 sends openCheckLaw 0. The mirrored settings then hold the
// same values.
TEST_F(AuditCheckPageTest, SaveWithoutCrossYearSendsBothRequestsAndMirrorsThem)
{
    CPageSysManageBillCheckSet page;
    EXPECT_TRUE(page.findChild<QCheckBox*>("1652")->isChecked()); // the seed's "01-15"
    EXPECT_EQ(page.findChild<QComboBox*>("1659")->currentText(), QStringLiteral("15日"));
    page.findChild<QCheckBox*>("1652")->setChecked(false);
    page.findChild<QCheckBox*>("1629")->setChecked(false);
    page.OnBnClickedSave();

    EXPECT_EQ(SettingsPathsSent(),
              (std::vector<std::string>{"/setups/updVerInvoiceSetups", "/setups/updInputInvoiceSetups"}));
    const auto checks = Recorder().Last("/setups/updVerInvoiceSetups");
    EXPECT_EQ(checks->Field("checkCrossYear"), "");
    EXPECT_EQ(checks->Field("openCheckLaw"), "0");
    const auto input = Recorder().Last("/setups/updInputInvoiceSetups");
    EXPECT_EQ(input->Field("openVererrorAgain"), "1");
    EXPECT_EQ(input->Field("returnVoucher"), "1");
    EXPECT_EQ(m_boxes->Texts(), QStringList{QStringLiteral("更新已完成！")});
    const OrgInvoiceSetups& now = SystemSettingSnapshot()->invoiceSetups;
    EXPECT_EQ(now.bCheckCrossYear, 0);
    EXPECT_EQ(now.checkCrossYear, "");
    EXPECT_EQ(now.openCheckLaw, 0);
    EXPECT_EQ(now.subsidyTicket, 1);
    EXPECT_EQ(now.returnVoucher, 1);
}

// When the first request is refused, the second is never sent, the server's message is shown, and
// the settings stay as they were.
TEST_F(AuditCheckPageTest, ARefusedSaveMirrorsNothing)
{
    Refuse("/setups/updVerInvoiceSetups");
    const OrgInvoiceSetups before = g_SystemSetting.invoiceSetups;
    CPageSysManageBillCheckSet page;
    page.findChild<QCheckBox*>("1677")->setChecked(false);
    page.OnBnClickedSave();
    EXPECT_EQ(m_boxes->Texts(), QStringList{QStringLiteral("该设置项无权限访问")});
    EXPECT_EQ(g_SystemSetting.invoiceSetups, before);
    EXPECT_EQ(Recorder().Count("/setups/updInputInvoiceSetups"), 0u);
}

TEST_F(AuditCheckPageTest, AnEndedSessionSavesNothing)
{
    CPageSysManageBillCheckSet page;
    // While the forced code is set, the save shows only the forced-logout text and sends no
    // settings update; the code is cleared before the checks.
    State().SetForcedCode(-90016);
    page.OnBnClickedSave();
    State().SetForcedCode(0);
    ASSERT_EQ(m_boxes->Texts().size(), 1);
    EXPECT_EQ(m_boxes->Last(), ForcedLogoutText(-90016));
    EXPECT_TRUE(SettingsPathsSent().empty());
}

TEST_F(AuditCheckPageTest, EachSelectionOfTheTabProbesTheSessionOnce)
{
    CViewSystemSetting dialog;
    ASSERT_TRUE(dialog.OnInitDialog());
    // Probes sent while the dialog opens are counted first, so only the selections count. Two
    // selections of tab 2, with tab 0 between them, add exactly 2.
    const size_t opening = Recorder().Count("/major/checkLogin");
    dialog.TabControl()->setCurrentIndex(2); // 发票审核
    dialog.TabControl()->setCurrentIndex(0);
    dialog.TabControl()->setCurrentIndex(2);
    EXPECT_EQ(Recorder().Count("/major/checkLogin"), opening + 2);
}

TEST_F(AuditCheckPageTest, TheTabAndTheSaveWaitForTheServiceWithoutHoldingTheWindow)
{
    CViewSystemSetting dialog;
    ASSERT_TRUE(dialog.OnInitDialog());
    auto* law = dialog.CheckPage()->findChild<QCheckBox*>("1629");
    ASSERT_TRUE(law->isChecked());
    law->setChecked(false); // unsaved: the reload after the probe discards it
    // While the probe is held, the window keeps running and the box still shows the unsaved
    // change. Once the probe is answered, the page reloads and the box is checked again.
    ReleasedWhileWaiting(
        "/major/checkLogin", [&] { dialog.TabControl()->setCurrentIndex(2); },
        [&] { EXPECT_FALSE(law->isChecked()); });
    EXPECT_TRUE(law->isChecked());

    law->setChecked(false);
    ReleasedWhileWaiting(
        "/setups/updInputInvoiceSetups", [&] { dialog.CheckPage()->OnBnClickedSave(); },
        [&] {
            // While the second request is held, the answer to the first is already copied into the
            // settings and no box has appeared yet.
            EXPECT_EQ(g_SystemSetting.invoiceSetups.openCheckLaw, 0); // the first answer is mirrored
            EXPECT_TRUE(m_boxes->Texts().isEmpty());
        });
    EXPECT_EQ(SettingsPathsSent(),
              (std::vector<std::string>{"/setups/updVerInvoiceSetups", "/setups/updInputInvoiceSetups"}));
    EXPECT_EQ(m_boxes->Texts(), QStringList{QStringLiteral("更新已完成！")});
}

TEST_F(AuditCheckPageTest, FebruaryShortensTheDayList)
{
    CPageSysManageBillCheckSet page;
    auto* month = page.findChild<QComboBox*>("1658");
    auto* day = page.findChild<QComboBox*>("1659");
    // Day 31 (index 30) in a non-leap February clamps to 28 (index 27). Going back to March
    // restores 31 entries but keeps the 28th selected.
    ASSERT_EQ(day->count(), 31);
    day->setCurrentIndex(30);
    Choose(month, 1);
    EXPECT_EQ(day->count(), 28);
    EXPECT_EQ(day->currentIndex(), 27);
    Choose(month, 2);
    EXPECT_EQ(day->count(), 31);
    EXPECT_EQ(day->currentIndex(), 27);
}

TEST_F(LeapYearAuditCheckPageTest, FebruaryHasTwentyNineDaysInALeapYear)
{
    CPageSysManageBillCheckSet page;
    auto* day = page.findChild<QComboBox*>("1659");
    day->setCurrentIndex(30);
    Choose(page.findChild<QComboBox*>("1658"), 1);
    EXPECT_EQ(day->count(), 29);
    EXPECT_EQ(day->currentText(), QStringLiteral("29日"));
    page.OnBnClickedSave();
    EXPECT_EQ(Recorder().Last("/setups/updVerInvoiceSetups")->Field("checkCrossYear"), "02-29");
}

TEST_F(AuditCheckPageTest, AnUnselectedMonthOrDaySavesTheFirstEntry)
{
    // Each case builds a new page, because the page reads the stored value when it is built. A
    // missing month or day is saved as the first entry, so "-15" becomes "01-15", "03-" becomes
    // "03-01" and "" becomes "01-01".
    const std::pair<const char*, const char*> cases[] = {{"-15", "01-15"}, {"03-", "03-01"}, {"", "01-01"}};
    for (const auto& [stored, sent] : cases) {
        g_SystemSetting.invoiceSetups.checkCrossYear = QString::fromLatin1(stored);
        CPageSysManageBillCheckSet page;
        page.OnBnClickedSave();
        EXPECT_EQ(Recorder().Last("/setups/updVerInvoiceSetups")->Field("checkCrossYear"), sent) << stored;
        EXPECT_EQ(g_SystemSetting.invoiceSetups.checkCrossYear, QString::fromLatin1(sent)) << stored;
    }
}

TEST_F(AuditCheckPageTest, WithoutTheRightNothingCanBeChanged)
{
    // This role disables the save button, the 1071 check box and all six blacklist buttons.
    g_CurUser.userRole = QStringLiteral("员工权限");
    CPageSysManageBillCheckSet page;
    EXPECT_FALSE(page.findChild<CGdipButton*>("1137")->isEnabled());
    EXPECT_FALSE(page.findChild<QCheckBox*>("1071")->isEnabled());
    for (const char* id : {"1429", "1430", "1431", "1432", "1433", "1434"})
        EXPECT_FALSE(page.findChild<QPushButton*>(id)->isEnabled()) << id;
}

// The entry dialogs on their own.
TEST_F(AuditCheckPageTest, BlacklistEntryChecks)
{
    // Each case must leave the dialog unaccepted with the given status text. The case with a
    // previous name shows that trimmed text equal to the old name still counts as a duplicate.
    const struct {
        bool goods;
        QString prev, typed, status;
    } cases[] = {
        {false, "", "", "请输入企业名称!"},
        {false, "", QStringLiteral("南京某某科技有限公司"), "该企业已存在!"},
        {true, "", QStringLiteral("烟"), "该货物已添加!"},
        {true, QStringLiteral("酒"), QStringLiteral(" 酒 "), "该货物已添加!"}, // renamed to itself
        {false, "", "a,b", "名称中不能包含逗号!"},
    };
    for (const auto& c : cases) {
        std::unique_ptr<CDlgBlacklistEntry> dialog;
        if (c.goods)
            dialog = std::make_unique<CDlgGoodsBListGoodAdd>();
        else
            dialog = std::make_unique<CDlgEntBListEntAdd>();
        dialog->m_strPrevName = c.prev;
        dialog->findChild<QLineEdit*>(c.goods ? "1110" : "1114")->setText(c.typed);
        dialog->OnBnClickedOk();
        EXPECT_EQ(dialog->StatusText(), c.status) << c.typed.toStdString();
        EXPECT_EQ(dialog->result(), 0);
    }
    EXPECT_EQ(Recorder().Count("/setups/updorgBlacklist") + Recorder().Count("/setups/updgoodsBlacklist"),
              0u);

    // A name differing from "U盘" only in letter case counts as new and is appended at the end of
    // the comma-joined list that is sent.
    CDlgGoodsBListGoodAdd goods;
    goods.findChild<QLineEdit*>("1110")->setText(QStringLiteral("u盘")); // a case variant is new
    goods.OnBnClickedOk();
    EXPECT_EQ(goods.result(), QDialog::Accepted);
    EXPECT_EQ(Recorder().Last("/setups/updgoodsBlacklist")->Field("goodsBlacklist"), "U盘,烟,酒,u盘");
}

// The typed "A B" is sent and listed as "AB", without the space. The rename then replaces row 1
// both in the list and in the settings.
TEST_F(AuditCheckPageTest, AddingAndRenamingThroughThePage)
{
    CPageSysManageBillCheckSet page;
    WhenModalShows<CDlgEntBListEntAdd>([](CDlgEntBListEntAdd& dialog) {
        dialog.findChild<QLineEdit*>("1114")->setText("A B");
        dialog.OnBnClickedOk();
    });
    page.OnBnClickedEntAdd();
    EXPECT_EQ(Recorder().Last("/setups/updorgBlacklist")->Field("orgBlacklist"), "南京某某科技有限公司,AB");
    auto* list = page.findChild<CListCtrlCl*>("1427");
    ASSERT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(list->GetItemText(1, 0), "AB");
    EXPECT_EQ(SystemSettingSnapshot()->invoiceSetups.orgBlacklist.last(), "AB");

    list->SelectItem(1);
    WhenModalShows<CDlgEntBListEntAdd>([](CDlgEntBListEntAdd& dialog) {
        dialog.findChild<QLineEdit*>("1114")->setText("CD");
        dialog.OnBnClickedOk();
    });
    page.OnBnClickedEntModify();
    EXPECT_EQ(list->GetItemText(1, 0), "CD");
    EXPECT_EQ(g_SystemSetting.invoiceSetups.orgBlacklist,
              (QStringList{QStringLiteral("南京某某科技有限公司"), "CD"}));
}

TEST_F(AuditCheckPageTest, DeletingFromTheBlacklists)
{
    // The list holds "X" twice; deleting the selected "X" removes both rows.
    g_SystemSetting.invoiceSetups.orgBlacklist = {"X", "Y", "X"};
    CPageSysManageBillCheckSet page;
    auto* enterprises = page.findChild<CListCtrlCl*>("1427");
    // With nothing selected, the confirmation comes first and the selection warning second.
    page.OnBnClickedEntDelete(); // no row: asked first, then told
    EXPECT_EQ(m_boxes->Texts(), (QStringList{"确认是否进行删除操作!", "请选择一条企业信息!"}));

    enterprises->SelectItem(0);
    page.OnBnClickedEntDelete();
    EXPECT_EQ(Recorder().Last("/setups/updorgBlacklist")->Field("orgBlacklist"), "Y");
    EXPECT_EQ(enterprises->GetItemCount(), 1); // both rows of "X" went
    EXPECT_EQ(g_SystemSetting.invoiceSetups.orgBlacklist, QStringList{"Y"});

    // Both refusals use -20002, yet the enterprise delete shows its fixed failure text while the
    // goods delete shows GetServerErrorText for the code. Neither list changes.
    Refuse("/setups/updorgBlacklist");
    enterprises->SelectItem(0);
    page.OnBnClickedEntDelete();
    EXPECT_EQ(m_boxes->Last(), QStringLiteral("删除操作失败，请重试！"));
    EXPECT_EQ(enterprises->GetItemCount(), 1);

    Refuse("/setups/updgoodsBlacklist", -20002);
    auto* goods = page.findChild<CListCtrlCl*>("1428");
    goods->SelectItem(0);
    page.OnBnClickedGoodsDelete();
    EXPECT_EQ(m_boxes->Last(), GetServerErrorText(-20002));
    EXPECT_EQ(goods->GetItemCount(), 3);
    EXPECT_EQ(g_SystemSetting.invoiceSetups.goodsBlacklist.size(), 3);
}

} // namespace
