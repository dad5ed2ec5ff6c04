#include "UserManageTest.h"

#include "admin/pages/UserManageLayout.h"
#include "admin/users/CDlgUserManageUserAdd.h"
#include "admin/users/OrgDirectory.h"
#include "cloud/InternetState.h"
#include "core/Folders.h"
#include "core/RolePolicy.h"
#include "core/config/SystemSettingInfo.h"
#include "core/widgets/FileDialogs.h"
#include "shell/CQuorvaneDoc.h"
#include "shell/CViewToolBar.h"
#include "shell/ScreenHooks.h"
#include "shell/controls/CListCtrlCl.h"
#include "standin/StandinState.h"
#include "support/Sandbox.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The role names as shown in list column 0 and in the role combo.
const QString kSuper = QStringLiteral("超级管理员权限");
const QString kAdminRole = QStringLiteral("管理员权限");
const QString kFinanceRole = QStringLiteral("财务权限");

class UserManagePageTest : public UserManageTest {
protected:
    // The texts of one list column, top to bottom, for comparing whole lists before and after an
    // action.
    static QStringList Column(const CViewUserManage& page, int column)
    {
        QStringList texts;
        for (int row = 0; row < page.UserList()->GetItemCount(); ++row)
            texts << page.UserList()->GetItemText(row, column);
        return texts;
    }
    // A further user of the demo organisation's first company.
    StandinUser AddStandinUser(const char* name, const char* mobile, const char* role)
    {
        StandinUser user;
        user.name = name;
        user.mobile = mobile;
        user.userRole = role;
        user.orgId = user.organisation = State().OrgId();
        user.orgName = State().OrgName();
        return State().AddUser(user);
    }
};

} // namespace

TEST_F(UserManagePageTest, RowsLeaveOutEmployeesAndStandForTheirLoadedUsers)
{
    // Users 2 and 3 are removed, which leaves the super administrator, two employees and the added
    // finance user.
    State().DeleteUser(2);
    State().DeleteUser(3);
    const StandinUser finance = AddStandinUser("钱会计", "13900000006", "财务权限");
    auto page = OpenPage();
    // Loaded: super administrator, two employees, the finance user.
    ASSERT_EQ(page->LoadedUsers().size(), 4);
    // The two employees are loaded but get no rows, so row indices do not match positions in
    // LoadedUsers.
    EXPECT_EQ(RowRoles(*page), (QStringList{kSuper, kFinanceRole}));
    EXPECT_EQ(page->UserList()->GetItemText(0, 1), QStringLiteral("演示科技有限公司"));
    EXPECT_EQ(page->UserList()->GetItemText(0, 2), QStringLiteral("总经办"));
    // No department of that id: an empty cell, not the row above's.
    EXPECT_EQ(page->UserList()->GetItemText(1, 2), QString());

    page->OnNMClickUserList(1);
    m_boxes->QueueAnswer(QMessageBox::Ok);
    page->OnBnClickedDeleteUser();
    EXPECT_EQ(LastField("/users/deleteUser", "uid"), std::to_string(finance.uid));
    EXPECT_TRUE(State().UserByUid(finance.uid)->deleted);
    EXPECT_EQ(RowRoles(*page), QStringList{kSuper});
}

TEST_F(UserManagePageTest, DeletingARowSendsItsOwnUserWhenAnotherSharesTheMobile)
{
    State().DeleteUser(2);
    State().DeleteUser(3);
    const StandinUser first = AddStandinUser("钱会计", "13900000006", "财务权限");
    // A second user with the same mobile, stored after the first.
    AddStandinUser("孙会计", "13900000006", "财务权限");
    auto page = OpenPage();
    ASSERT_EQ(page->UserList()->GetItemText(1, 3), QStringLiteral("钱会计"));
    page->OnNMClickUserList(1);
    m_boxes->QueueAnswer(QMessageBox::Ok);
    page->OnBnClickedDeleteUser();
    // The uid comes from the clicked row's user, not from a lookup by mobile, which would be
    // ambiguous here.
    EXPECT_EQ(LastField("/users/deleteUser", "uid"), std::to_string(first.uid));
    // After the delete, the other user moves up into row 1.
    EXPECT_EQ(page->UserList()->GetItemText(1, 3), QStringLiteral("孙会计"));
}

TEST_F(UserManagePageTest, AFailedDepartmentFetchKeepsTheStoredDepartments)
{
    const auto names = [] {
        QStringList list;
        for (const DepartmentInfo& d : g_SystemSetting.vecDepartment)
            list << d.department;
        return list;
    };
    const QStringList before = names();
    ASSERT_FALSE(before.isEmpty());
    // Every department fetch now fails with code -1.
    Standin().Router().Add(
        "/users/getDepartments", StandinAccess::Session,
        [](const StandinRequest&, StandinState&) { return StandinReply::Failure(-1, "服务器繁忙"); });
    // The refetch still returns true, and the settings keep the departments loaded in SetUp.
    ASSERT_TRUE(RefetchDepartments(qApp));
    EXPECT_EQ(names(), before);
    auto page = OpenPage();
    // The page still resolves the first row's department from the kept list.
    EXPECT_EQ(page->UserList()->GetItemText(0, 2), QStringLiteral("总经办"));
}

TEST_F(UserManagePageTest, QueriesSendTheRoleFilterOrTheSearchTextForEveryCompany)
{
    auto page = OpenPage();
    // Every company id in the settings is sent, each followed by a comma, so two companies give
    // 1001,1002,.
    EXPECT_EQ(LastField("/users/getUsers", "orgId"), "1001,1002,");
    auto* combo = page->findChild<QComboBox*>("1130");
    QStringList entries;
    for (int i = 0; i < combo->count(); ++i)
        entries << combo->itemText(i);
    EXPECT_EQ(entries, (QStringList{QStringLiteral("全部"), kSuper, kAdminRole, kFinanceRole}));

    // The name box is filled, but a role change sends only the role with an empty name; a search
    // sends only the name with an empty role. The two filters never go together.
    page->findChild<QLineEdit*>("1010")->setText(QStringLiteral("李"));
    page->OnCbnSelchangeRole(2);
    EXPECT_EQ(LastField("/users/getUsers", "userRole"), kAdminRole.toStdString());
    EXPECT_EQ(LastField("/users/getUsers", "name"), "");
    EXPECT_EQ(RowRoles(*page), QStringList{kAdminRole});
    page->OnCbnSelchangeRole(0);
    EXPECT_EQ(LastField("/users/getUsers", "userRole"), "");
    page->OnBnClickedSearch();
    EXPECT_EQ(LastField("/users/getUsers", "name"), "李");
    EXPECT_EQ(LastField("/users/getUsers", "userRole"), "");
    EXPECT_EQ(page->UserList()->GetItemText(0, 3), QStringLiteral("李经理"));

    // A remembered row would now stand for another user.
    page->OnNMClickUserList(0);
    // The search reloads the list, which clears the remembered row, so modify and delete ask for a
    // selection instead of acting on whatever row 0 now holds.
    page->OnBnClickedSearch();
    page->OnBnClickedModifyUser();
    EXPECT_EQ(m_boxes->Last(), QStringLiteral("请选择修改数据!"));
    page->OnBnClickedDeleteUser();
    EXPECT_EQ(m_boxes->Last(), QStringLiteral("请选择删除数据!"));

    // With no companies in the settings, a refresh sends no query and empties both the user and
    // company lists.
    g_SystemSetting.vecCompany.clear();
    const size_t queries = Recorder().Count("/users/getUsers");
    page->RefreshUserList();
    EXPECT_EQ(Recorder().Count("/users/getUsers"), queries);
    EXPECT_EQ(page->UserList()->GetItemCount(), 0);
    EXPECT_EQ(page->CompanyList()->GetItemCount(), 0);
}

TEST_F(UserManagePageTest, LayoutAndListMetricsFollowTheScale)
{
    // Worked layout for 1000 x 700 at scale 1.0. The frames sit at a margin of 20 and are 960
    // wide. The company list starts at 74, which is the 42 of the buttons plus their height of 22
    // plus a gap of 10; with its height of 180 the frame ends at 264. The user frame starts 20
    // lower, at 284, and reaches 680, which is 700 minus 20.
    const UserManageLayout l = ComputeUserManageLayout(QSize(1000, 700), 1.0, QSize(36, 12), 100, false);
    EXPECT_EQ(l.companyFrame, QRect(20, 20, 960, 244));
    EXPECT_EQ(l.addCompany, QRect(40, 42, 50, 22));
    EXPECT_EQ(l.modifyCompany.x(), 100);
    EXPECT_EQ(l.deleteCompany.x(), 160);
    EXPECT_EQ(l.companyList, QRect(40, 74, 920, 180));
    EXPECT_EQ(l.userFrame, QRect(20, 284, 960, 396));
    const QRect row[] = {l.download,  l.import,    l.addUser,   l.modifyUser, l.deleteUser,
                         l.roleLabel, l.roleCombo, l.nameLabel, l.nameEdit,   l.search};
    // In the button row, the role combo starts at 426, the label's 390 plus the given label width
    // of 36. The name label follows at 546, after the combo's width of 100 and a gap of 20, and
    // the search button at 692, after the edit's 100 and a gap of 10.
    const int xs[] = {40, 100, 185, 245, 305, 390, 426, 546, 582, 692};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(row[i].x(), xs[i]) << i;
        EXPECT_EQ(row[i].y(), 306) << i;
        EXPECT_EQ(row[i].height(), 22) << i;
    }
    EXPECT_EQ(l.roleCombo.width(), 100);
    EXPECT_EQ(l.nameEdit.width(), 100);
    // The user list starts at 338, the row's 306 plus 22 plus 10, and stops 20 above the frame's
    // bottom, giving a height of 322.
    EXPECT_EQ(l.userList, QRect(40, 338, 920, 322));

    // The scale is only in effect while the page is built and is restored before any check can
    // fail, so later tests see 1.0.
    g_dDpiScale = 1.5;
    auto page = OpenPage();
    g_dDpiScale = 1.0;
    for (CListCtrlCl* list : {page->UserList(), page->CompanyList()}) {
        // Both lists get the same scaled header height, row height and font heights at scale 1.5.
        EXPECT_FLOAT_EQ(list->m_Header.m_fHeight, 36.4f);
        EXPECT_EQ(list->m_nRowHeight, 33);
        EXPECT_EQ(list->m_nFontHeight, 19);
        EXPECT_EQ(list->m_Header.m_nTextHeight, 19);
    }
}

TEST_F(UserManagePageTest, FinanceMayModifyButNotAddDownloadOrImport)
{
    SignInAsUser(kFinance);
    auto page = OpenPage();
    // Finance still sees all four role filter entries.
    EXPECT_EQ(page->findChild<QComboBox*>("1130")->count(), 4);
    bool fileDialog = false;
    SetFileDialogHook([&](QFileDialog&) {
        fileDialog = true;
        return QStringList();
    });
    // Add, download and import each show the no-right box before any file dialog could open.
    page->OnBnClickedAddUser();
    page->OnBnClickedDownloadTemplate();
    page->OnBnClickedImport();
    EXPECT_EQ(m_boxes->Texts(), QStringList(3, kNoOperationRightText));
    EXPECT_FALSE(fileDialog);

    bool opened = false;
    // The hook rejects the dialog, so only its opening is checked.
    WhenModalShows<CDlgUserManageUserAdd>([&](CDlgUserManageUserAdd& dialog) {
        opened = true;
        dialog.reject();
    });
    page->OnNMClickUserList(0);
    page->OnBnClickedModifyUser();
    EXPECT_TRUE(opened);
}

TEST_F(UserManagePageTest, DeletionFollowsTheRoleTableAndMovesTheSelectionUp)
{
    AddStandinUser("钱会计", "13900000006", "财务权限");
    SignInAsUser(kManager);
    auto page = OpenPage();
    ASSERT_EQ(RowRoles(*page), (QStringList{kSuper, kAdminRole, kFinanceRole, kFinanceRole}));
    // Row 2 is a finance user, which the manager may delete; Cancel on the confirmation stops the
    // request.
    page->OnNMClickUserList(2);
    m_boxes->QueueAnswer(QMessageBox::Cancel);
    page->OnBnClickedDeleteUser();
    EXPECT_EQ(m_boxes->Last(), QStringLiteral("确认是否进行删除操作!"));
    page->OnNMClickUserList(1);
    // Row 1 is an administrator, which the role table does not let the manager delete.
    page->OnBnClickedDeleteUser();
    EXPECT_EQ(m_boxes->Last(), kNoDeleteRightText);
    EXPECT_EQ(Recorder().Count("/users/deleteUser"), 0u);

    SignInAsUser(kAdmin);
    page = OpenPage();
    // Even an administrator cannot delete the super administrator's row.
    page->OnNMClickUserList(0);
    page->OnBnClickedDeleteUser();
    EXPECT_EQ(m_boxes->Last(), kCannotDeleteSuperText);
    page->OnNMClickUserList(3);
    m_boxes->QueueAnswer(QMessageBox::Ok);
    page->OnBnClickedDeleteUser();
    // Deleting the last of the four rows moves the selection up to row 2, both in the page and in
    // the list control.
    EXPECT_EQ(page->m_nSelRow, 2);
    EXPECT_EQ(page->UserList()->GetSelectedItem(), 2);

    // Under the finance filter one row is left; deleting it leaves nothing to select, so the
    // selection becomes -1.
    page->OnCbnSelchangeRole(3); // 财务权限
    page->OnNMClickUserList(0);
    m_boxes->QueueAnswer(QMessageBox::Ok);
    page->OnBnClickedDeleteUser();
    EXPECT_EQ(page->m_nSelRow, -1);
    EXPECT_EQ(page->UserList()->GetSelectedItem(), -1);
    EXPECT_EQ(Recorder().Count("/users/deleteUser"), 2u);
}

TEST_F(UserManagePageTest, ModifyingOneselfRenamesTheToolbarAndNewDepartmentsAreFetchedOnce)
{
    // The page reaches the toolbar through the active document, so a document holding a toolbar
    // view is set as the override.
    CQuorvaneDoc doc;
    CViewToolBar toolbar(nullptr);
    toolbar.resize(1200, 120);
    doc.AddView(&toolbar);
    SetActiveDocumentOverride(&doc);
    auto page = OpenPage();

    // Queues one dialog edit. The field is found by object name, as a combo's edit text or else a
    // line edit. If the dialog is still visible after OK, it is rejected so that the modal loop
    // ends.
    const auto edit = [](const char* id, const QString& text) {
        WhenModalShows<CDlgUserManageUserAdd>([id, text](CDlgUserManageUserAdd& dialog) {
            if (auto* combo = dialog.findChild<QComboBox*>(id))
                combo->setEditText(text);
            else
                dialog.findChild<QLineEdit*>(id)->setText(text);
            dialog.OnBnClickedOK();
            if (dialog.isVisible())
                dialog.reject();
        });
    };
    const size_t fetches = Recorder().Count("/users/getDepartments");
    edit("1017", QStringLiteral("王大总"));
    // Row 0 is the signed-in super administrator. Renaming it updates g_CurUser, the toolbar label
    // 1139 and the list cell, and keeps the role.
    page->OnNMDblclkUserList(0);
    EXPECT_EQ(g_CurUser.name, QStringLiteral("王大总"));
    EXPECT_EQ(g_CurUser.userRole, kSuper);
    EXPECT_EQ(toolbar.findChild<QLabel*>("1139")->text(), QStringLiteral("王大总"));
    EXPECT_EQ(page->UserList()->GetItemText(0, 3), QStringLiteral("王大总"));
    // A known department needs no extra fetch, only the one the dialog makes for its own list.
    EXPECT_EQ(Recorder().Count("/users/getDepartments"), fetches + 1); // the dialog's own list only

    edit("1148", QStringLiteral("审计部"));
    page->OnNMDblclkUserList(2);
    EXPECT_EQ(LastField("/users/updateUser", "department"), "审计部");
    // The dialog's list, then one round over both companies.
    EXPECT_EQ(Recorder().Count("/users/getDepartments"), fetches + 1 + 1 + 2);
    EXPECT_TRUE(IsKnownDepartment(QStringLiteral("审计部")));
    EXPECT_EQ(page->UserList()->GetItemText(2, 2), QStringLiteral("审计部"));
}

TEST_F(UserManagePageTest, ModifyingAUserWaitsForTheServiceWithoutHoldingTheWindow)
{
    auto page = OpenPage();
    ASSERT_EQ(page->UserList()->GetItemText(2, 3), QStringLiteral("赵会计"));
    WhenModalShows<CDlgUserManageUserAdd>([](CDlgUserManageUserAdd& dialog) {
        dialog.findChild<QLineEdit*>("1017")->setText(QStringLiteral("赵总账"));
        dialog.OnBnClickedOK();
    });
    // The list still shows the old name while the update waits, and the new name only once the
    // reply is handled; the row's user object changes too.
    ReleasedWhileWaiting(
        "/users/updateUser", [&] { page->ModifyUser(2); },
        [&] { EXPECT_EQ(page->UserList()->GetItemText(2, 3), QStringLiteral("赵会计")); });
    EXPECT_EQ(page->UserList()->GetItemText(2, 3), QStringLiteral("赵总账"));
    EXPECT_EQ(page->RowUser(2)->name, QStringLiteral("赵总账"));
}

TEST_F(UserManagePageTest, ListActionsWaitForTheServiceWithoutHoldingTheWindow)
{
    // Each case names the request to hold, the action that sends it, and the user names and
    // company count expected afterwards.
    const struct {
        const char* path;
        std::function<void(CViewUserManage&)> act;
        QStringList names; // the user list afterwards
        int companies;     // the company list afterwards
    } cases[] = {
        {"/users/getUsers",
         [](CViewUserManage& page) {
             page.findChild<QLineEdit*>("1010")->setText(QStringLiteral("赵"));
             page.OnBnClickedSearch();
         },
         {QStringLiteral("赵会计")},
         2},
        {"/users/getUsers",
         [](CViewUserManage& page) { page.OnCbnSelchangeRole(2); }, // 管理员权限
         {QStringLiteral("李经理")},
         2},
        {"/users/deleteUser",
         [this](CViewUserManage& page) {
             page.OnNMClickUserList(2);
             m_boxes->QueueAnswer(QMessageBox::Ok);
             page.OnBnClickedDeleteUser();
         },
         {QStringLiteral("王总"), QStringLiteral("李经理")},
         2},
        {"/setups/delOrgSetups",
         [this](CViewUserManage& page) {
             page.CompanyList()->SelectItem(1);
             m_boxes->QueueAnswer(QMessageBox::Ok);
             page.OnBnClickedDeleteCompany();
         },
         {QStringLiteral("王总"), QStringLiteral("李经理")},
         1}, // 赵会计 went in the case above
    };
    for (const auto& c : cases) {
        auto page = OpenPage();
        const QStringList before = Column(*page, 3);
        // While the request is held the user column must stay as it was; the change appears only
        // after release.
        ReleasedWhileWaiting(
            c.path, [&] { c.act(*page); }, [&] { EXPECT_EQ(Column(*page, 3), before) << c.path; });
        EXPECT_EQ(Column(*page, 3), c.names) << c.path;
        EXPECT_EQ(page->CompanyList()->GetItemCount(), c.companies) << c.path;
    }
}

TEST_F(UserManagePageTest, TemplateDownloadNeedsTheNetworkAndReportsAFailedDownload)
{
    SignInAsUser(kFinance);
    auto page = OpenPage();
    // Forced offline, the download stops with the network box before any dialog.
    SetInternetConnectedOverride(false);
    page->OnBnClickedDownloadTemplate();
    EXPECT_EQ(m_boxes->Last(), QStringLiteral("网络异常,请检查当前网络！"));

    // Clearing the override restores the real connectivity check; the admin can then save the
    // template.
    SetInternetConnectedOverride(std::nullopt);
    SignInAsUser(kAdmin);
    const QString dir = qvtest::MakeTempFolder(QStringLiteral("template"));
    SetFileDialogHook([&](QFileDialog&) { return QStringList{dir + QStringLiteral("/员工录入模板.xlsx")}; });
    page->OnBnClickedDownloadTemplate();
    EXPECT_TRUE(QFile::exists(dir + QStringLiteral("/员工录入模板.xlsx")));
    // A target in a folder that does not exist makes the save fail and shows the download failure
    // box.
    SetFileDialogHook([&](QFileDialog&) { return QStringList{dir + QStringLiteral("/missing/模板.xlsx")}; });
    page->OnBnClickedDownloadTemplate();
    EXPECT_EQ(m_boxes->Last(), QStringLiteral("模板下载失败！"));
}
