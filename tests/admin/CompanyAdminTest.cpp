/*
 * Tests company administration. It checks the entry rules for taxpayer numbers, telephones and
 * account numbers, and that the company entry dialog reports problems in its prompt. It also
 * covers adding, renaming and deleting companies through the user-management page, including when
 * the user list is queried again, and a settings page that hides its buttons from other roles.
 * WhenEntryShows scripts the modal entry dialog for whichever page action opens it.
 */
#include "UserManageTest.h"

#include "admin/pages/CPageSysManageCompanySet.h"
#include "admin/users/CDlgCompanySetCompanyAdd.h"
#include "admin/users/EntryRules.h"
#include "core/config/SystemSettingInfo.h"
#include "shell/controls/CListCtrlCl.h"
#include "standin/StandinState.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

class CompanyAdminTest : public UserManageTest {
protected:
    // The company entry dialog, once it shows: the given name (and a valid taxpayer number), then OK.
    static void WhenEntryShows(const QString& name, bool* opened = nullptr, QString* caption = nullptr)
    {
        // The lambda captures the pointers by value. A taxpayer number is filled in only when the
        // field is empty, so a modify keeps the existing one. The dialog is rejected if OK left it
        // open, so a failed check cannot leave a modal waiting.
        WhenModalShows<CDlgCompanySetCompanyAdd>([=](CDlgCompanySetCompanyAdd& dialog) {
            if (opened)
                *opened = true;
            if (caption)
                *caption = dialog.windowTitle();
            dialog.findChild<QLineEdit*>("1096")->setText(name);
            if (dialog.findChild<QLineEdit*>("1097")->text().isEmpty())
                dialog.findChild<QLineEdit*>("1097")->setText(QStringLiteral("91320500MA1NEW001X"));
            dialog.findChild<QLineEdit*>("1101")->clear(); // the seed's account numbers hold blanks
            dialog.OnBnClickedOK();
            if (dialog.isVisible())
                dialog.reject();
        });
    }
};

} // namespace

TEST(EntryRulesTest, TaxpayerNumbersAndTelephones)
{
    const struct {
        const char* text;
        bool dutyNo;
    } dutyNos[] = {{"123456789012345", true},     {"12345678901234567", true},
                   {"91320500MA1DEMO01X", true},  {"1234567890abcdefghij", true},
                   {"1234567890123456", false},   {"1234567890123456789", false},
                   {"91320500-A1DEMO01X", false}, {"91320500ＭA1DEMO01X", false}};
    for (const auto& c : dutyNos)
        EXPECT_EQ(IsValidDutyNo(QString::fromUtf8(c.text)), c.dutyNo) << c.text;
    const struct {
        const char* text;
        bool phone;
    } phones[] = {{"12345678", true}, {"0755-1234567", true}, {"123456", false}, {"13800000001", false}};
    for (const auto& c : phones)
        EXPECT_EQ(IsValidCompanyPhone(QString::fromUtf8(c.text)), c.phone) << c.text;
    EXPECT_TRUE(IsValidAccountNo(QString()));
    EXPECT_FALSE(IsValidAccountNo(QStringLiteral("6222 0001")));
}

TEST_F(CompanyAdminTest, EntryDialogReportsInItsPromptAndKeepsTheCaption)
{
    CDlgCompanySetCompanyAdd dialog;
    // A preset malformed taxpayer number fails first. The fixed number then passes, so the next
    // failure is the 6-digit telephone. The title stays the same throughout and nothing is saved.
    dialog.m_strDutyNo = QStringLiteral("123");
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("新增企业信息"));
    dialog.findChild<QLineEdit*>("1096")->setText(QStringLiteral("新公司"));
    dialog.OnBnClickedOK();
    EXPECT_EQ(dialog.PromptText(), QStringLiteral("纳税人识别号格式不正确!"));
    dialog.findChild<QLineEdit*>("1097")->setText(QStringLiteral("123456789012345"));
    dialog.findChild<QLineEdit*>("1099")->setText(QStringLiteral("123456"));
    dialog.OnBnClickedOK();
    EXPECT_EQ(dialog.PromptText(), QStringLiteral("联系电话格式不正确！"));
    EXPECT_EQ(Recorder().Count("/setups/saveOrgSetups"), 0u);
}

TEST_F(CompanyAdminTest, PageAddsModifiesAndDeletesCompanies)
{
    auto page = OpenPage();
    // Adding a company sends no user query. The new company gets an id other than the seeds' 1001
    // and 1002, and setId 11.
    const size_t queries = Recorder().Count("/users/getUsers");
    WhenEntryShows(QStringLiteral("新公司"));
    page->OnBnClickedAddCompany();
    ASSERT_EQ(g_SystemSetting.vecCompany.size(), 3);
    const CompanyInfo& added = g_SystemSetting.vecCompany.last();
    EXPECT_EQ(added.orgName, QStringLiteral("新公司"));
    EXPECT_NE(added.orgId, 1001);
    EXPECT_NE(added.orgId, 1002);
    EXPECT_EQ(added.setId, 11);
    EXPECT_EQ(page->CompanyList()->GetItemText(2, 0), QStringLiteral("新公司"));
    EXPECT_EQ(Recorder().Count("/users/getUsers"), queries);

    QString caption;
    page->CompanyList()->SelectItem(0);
    WhenEntryShows(QStringLiteral("演示科技股份公司"), nullptr, &caption);
    // Double-clicking opens the dialog with the modify title. A rename queries the users again,
    // and column 1 of the user list then shows the new name.
    page->OnNMDblclkCompanyList(0);
    EXPECT_EQ(caption, QStringLiteral("修改企业信息"));
    EXPECT_EQ(g_SystemSetting.vecCompany[0].orgName, QStringLiteral("演示科技股份公司"));
    EXPECT_EQ(Recorder().Count("/users/getUsers"), queries + 1);
    EXPECT_EQ(page->UserList()->GetItemText(0, 1), QStringLiteral("演示科技股份公司"));

    // Each of the three deletions is confirmed by a queued Ok and shows the same warning; the size
    // drops by one each time.
    for (int left = 2; left >= 0; --left) {
        page->CompanyList()->SelectItem(0);
        m_boxes->QueueAnswer(QMessageBox::Ok);
        page->OnBnClickedDeleteCompany();
        EXPECT_EQ(m_boxes->Last(), QStringLiteral("该企业员工信息将一起删除,确认是否进行删除操作!"));
        EXPECT_EQ(g_SystemSetting.vecCompany.size(), left);
    }
    // With the last company gone both lists are empty and no user query is sent.
    EXPECT_EQ(Recorder().Count("/users/getUsers"), queries + 3);
    EXPECT_EQ(page->CompanyList()->GetItemCount(), 0);
    EXPECT_EQ(page->UserList()->GetItemCount(), 0);
    EXPECT_TRUE(State().UserByUid(2)->deleted); // the company's users went with it
    EXPECT_FALSE(State().UserByUid(1)->deleted);
}

TEST_F(CompanyAdminTest, CompanySettingsPageHidesItsButtonsFromOtherRoles)
{
    // OnInitDialog fills the list, whose second row shows "1002" in its first column.
    CPageSysManageCompanySet page;
    page.resize(900, 600);
    page.OnInitDialog();
    EXPECT_EQ(page.CompanyList()->GetItemCount(), 2);
    EXPECT_EQ(page.CompanyList()->GetItemText(1, 0), QStringLiteral("1002"));
    EXPECT_TRUE(page.findChild<QPushButton*>("1070")->isVisibleTo(&page));
    m_boxes->QueueAnswer(QMessageBox::Ok);
    // Modify with no row selected only shows the selection message.
    page.OnBnClickedModify();
    EXPECT_EQ(m_boxes->Last(), QStringLiteral("请选择一条公司数据!"));

    // After re-initialising with this role, the three buttons are hidden, and a double-click no
    // longer opens the entry dialog.
    g_CurUser.userRole = QStringLiteral("访客");
    page.OnInitDialog();
    for (const char* id : {"1070", "1060", "1083"})
        EXPECT_FALSE(page.findChild<QPushButton*>(id)->isVisibleTo(&page)) << id;
    bool opened = false;
    WhenEntryShows(QStringLiteral("不该打开"), &opened);
    page.CompanyList()->SelectItem(0);
    page.OnNMDblclkList(0);
    EXPECT_FALSE(opened);
}
