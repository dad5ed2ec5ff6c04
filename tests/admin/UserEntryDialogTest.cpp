/*
 * Tests the add/modify user dialog. It covers the order in which entries are validated and the
 * prompt each failure shows, which roles and controls the role policy allows, and SMS confirmation
 * of a changed super-administrator mobile. It also covers the add request and the service's
 * refusal, opening while its lists load, and saving every seeded user through the user page.
 * NewModify sets the modify-mode fields that a caller fills before OnInitDialog, and OpenModify
 * also initialises and shows the dialog. PromptAfterOk presses OK and returns the prompt the
 * dialog then displays.
 */
#include "UserManageTest.h"

#include "admin/users/CDlgUserManageUserAdd.h"
#include "core/RolePolicy.h"
#include "shell/ScreenHooks.h"
#include "shell/controls/CListCtrlCl.h"
#include "standin/StandinState.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

class UserEntryDialogTest : public UserManageTest {
protected:
    // The dialog in modify mode for a seeded user, not filled yet.
    static std::unique_ptr<CDlgUserManageUserAdd> NewModify(int uid, const char* role, const char* mobile,
                                                            const char* department)
    {
        auto dialog = std::make_unique<CDlgUserManageUserAdd>();
        // A value of 0 selects modify mode.
        dialog->m_bAddMode = 0;
        dialog->m_strUid = QString::number(uid);
        dialog->m_strRole = QString::fromUtf8(role);
        dialog->m_strOrgId = QStringLiteral("1001");
        dialog->m_strDepartment = QString::fromUtf8(department);
        dialog->m_strName = QStringLiteral("赵会计");
        // The old mobile starts equal to the current one, so an untouched mobile counts as
        // unchanged and asks for no confirmation.
        dialog->m_strMobile = dialog->m_strOldMobile = QString::fromLatin1(mobile);
        return dialog;
    }
    // The same, filled and shown.
    static std::unique_ptr<CDlgUserManageUserAdd> OpenModify(int uid, const char* role, const char* mobile,
                                                             const char* department)
    {
        auto dialog = NewModify(uid, role, mobile, department);
        // EXPECT is used rather than ASSERT because gtest's fatal assertions can only be used in
        // functions returning void.
        EXPECT_TRUE(dialog->OnInitDialog());
        dialog->show();
        return dialog;
    }
    static void Set(CDlgUserManageUserAdd& dialog, const char* id, const QString& text)
    {
        dialog.findChild<QLineEdit*>(id)->setText(text);
    }
    static QString PromptAfterOk(CDlgUserManageUserAdd& dialog)
    {
        dialog.OnBnClickedOK();
        return dialog.PromptText();
    }
};

} // namespace

TEST_F(UserEntryDialogTest, ChecksTheEntriesInOrder)
{
    const struct {
        const char* name;
        const char* email;
        const char* prompt; // empty: accepted
    } cases[] = {
        {"赵", "", "用户名不得少于2位"},
        {"赵 六", "", ""}, // blanks do not count
        {"一二三四五六七八九十一二三四五六七八九十一二三四", "", ""},
        {"一二三四五六七八九十一二三四五六七八九十一二三四五", "", "用户名最长不得超过24位"},
        {"赵会计", "a@b.com.cn", ""},
        {"赵会计", "a_B.c-d@demo1.cn", ""},
        {"赵会计", "a@B.com", "邮箱格式不正确!"},
        {"赵会计", "a@b.info", "邮箱格式不正确!"},
        {"赵会计", "a@b.c.com", "邮箱格式不正确!"},
    };
    for (const auto& c : cases) {
        auto dialog = OpenModify(3, "财务权限", kFinance, "财务部");
        Set(*dialog, "1017", QString::fromUtf8(c.name));
        Set(*dialog, "1022", QString::fromUtf8(c.email));
        EXPECT_EQ(PromptAfterOk(*dialog), QString::fromUtf8(c.prompt)) << c.name << " " << c.email;
        // An empty prompt string is the marker for an accepted case.
        EXPECT_EQ(dialog->result() == QDialog::Accepted, *c.prompt == 0) << c.name << " " << c.email;
    }
    // An employee is not offered: no role chosen and no name, only the role is reported.
    auto dialog = OpenModify(4, "员工权限", kEmployee, "销售部");
    // Index -1 shows the employee role is not among the items offered.
    EXPECT_EQ(dialog->findChild<QComboBox*>("1015")->currentIndex(), -1);
    Set(*dialog, "1017", QString());
    EXPECT_EQ(PromptAfterOk(*dialog), QStringLiteral("请选择权限类型！"));
    dialog = OpenModify(3, "财务权限", kFinance, "财务部");
    // A 10-digit mobile fails the format check.
    Set(*dialog, "1018", QStringLiteral("1380000000"));
    EXPECT_EQ(PromptAfterOk(*dialog), QStringLiteral("手机号格式不正确"));
    EXPECT_EQ(Recorder().Count("/users/updateUser"), 0u); // modify mode sends nothing itself
}

TEST_F(UserEntryDialogTest, RolesAndLocksFollowThePolicy)
{
    // Signed in as a manager, the add dialog offers only the finance role.
    SignInAsUser(kManager);
    CDlgUserManageUserAdd add;
    ASSERT_TRUE(add.OnInitDialog());
    add.show();
    auto* roles = add.findChild<QComboBox*>("1015");
    ASSERT_EQ(roles->count(), 1);
    EXPECT_EQ(roles->itemText(0), UserRoleText(UserRole::Finance));
    EXPECT_EQ(add.findChild<QComboBox*>("1148")->currentText(), QStringLiteral("总经办"));

    StandinUser other;
    other.name = "周经理";
    other.mobile = "13900000007";
    other.userRole = "管理员权限";
    other.orgId = other.organisation = State().OrgId();
    other = State().AddUser(other);
    auto dialog = OpenModify(other.uid, "管理员权限", "13900000007", "总经办");
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("修改用户"));
    // For a manager editing an administrator, every listed control is disabled.
    for (const char* id : {"1015", "1147", "1148", "1017", "1018", "1022", "1019"})
        EXPECT_FALSE(dialog->findChild<QWidget*>(id)->isEnabled()) << id;
}

TEST_F(UserEntryDialogTest, ANewSuperAdministratorMobileIsConfirmedBySms)
{
    QStringList asked;
    SetMobileChangeConfirmer(
        [&](QWidget*, const QString& prompt, const QString& oldMobile, const QString& newMobile) {
            asked << prompt << oldMobile << newMobile;
            // Returning false declines the SMS confirmation.
            return false;
        });
    auto dialog = OpenModify(1, "超级管理员权限", kAdmin, "总经办");
    Set(*dialog, "1018", QStringLiteral("13900000008"));
    // A declined confirmation shows no prompt, but the dialog is not accepted.
    EXPECT_EQ(PromptAfterOk(*dialog), QString());
    EXPECT_EQ(asked, (QStringList{CDlgUserManageUserAdd::kSuperMobilePrompt, QString::fromLatin1(kAdmin),
                                  QStringLiteral("13900000008")}));
    EXPECT_NE(dialog->result(), QDialog::Accepted);

    asked.clear();
    dialog = OpenModify(1, "超级管理员权限", kAdmin, "总经办");
    // Only the name changes and the mobile still equals the old one, so no confirmation is asked.
    Set(*dialog, "1017", QStringLiteral("王大总"));
    dialog->OnBnClickedOK();
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->m_strName, QStringLiteral("王大总"));
}

TEST_F(UserEntryDialogTest, AddSendsTheUserAndShowsTheServicesRefusal)
{
    CDlgUserManageUserAdd dialog;
    ASSERT_TRUE(dialog.OnInitDialog());
    dialog.show();
    dialog.findChild<QComboBox*>("1015")->setCurrentIndex(1); // 财务权限
    // The typed department contains blanks; the stored "审计部" shows they are removed before
    // sending.
    dialog.findChild<QComboBox*>("1148")->setEditText(QStringLiteral(" 审计 部"));
    Set(dialog, "1017", QStringLiteral("新同事"));
    Set(dialog, "1018", QString::fromLatin1(kEmployee)); // already registered
    // The service's refusal becomes the prompt, and the dialog stays open so the mobile can be
    // changed.
    EXPECT_EQ(PromptAfterOk(dialog), QStringLiteral("该手机号已被注册"));
    Set(dialog, "1018", QStringLiteral("13900000009"));
    dialog.OnBnClickedOK();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const auto user = State().UserByMobile("13900000009");
    ASSERT_TRUE(user);
    EXPECT_EQ(user->department, "审计部");
    EXPECT_EQ(user->userRole, "财务权限");
}

TEST_F(UserEntryDialogTest, OpeningWaitsForItsListsWithoutHoldingTheWindow)
{
    for (const char* path : {"/users/getQuotakey", "/users/getDepartments"}) {
        auto dialog = NewModify(3, "财务权限", kFinance, "财务部");
        auto* departments = dialog->findChild<QComboBox*>("1148");
        bool filled = false;
        ReleasedWhileWaiting(
            path, [&] { filled = dialog->OnInitDialog(); },
            [&] { EXPECT_EQ(departments->count(), 0) << path; });
        EXPECT_TRUE(filled) << path;
        EXPECT_EQ(departments->currentText(), QStringLiteral("财务部")) << path;
        EXPECT_GT(dialog->findChild<CListCtrlCl*>("1380")->GetItemCount(), 0) << path; // the quota keys
    }
}

TEST_F(UserEntryDialogTest, EverySeededUserIsSavedUnchanged)
{
    auto page = OpenPage();
    ASSERT_EQ(page->UserList()->GetItemCount(), 3); // employees are not listed
    QStringList emails;
    for (int row = 0; row < 3; ++row) {
        const UserInfo user = *page->RowUser(row);
        emails << user.email;
        // The sentinel tells "no dialog was shown" apart from an accepted dialog's empty prompt.
        QString prompt = QStringLiteral("<no dialog>");
        WhenModalShows<CDlgUserManageUserAdd>([&prompt](CDlgUserManageUserAdd& dialog) {
            dialog.OnBnClickedOK();
            prompt = dialog.PromptText();
            if (dialog.isVisible())
                dialog.reject();
        });
        // ModifyUser opens the dialog modally. The hook presses OK without editing anything, so
        // the update carries the seeded values.
        page->ModifyUser(row);
        EXPECT_EQ(prompt, QString()) << user.name.toStdString();
        // The sent email equals the seeded one, including an empty value for the user without an
        // address.
        EXPECT_EQ(LastField("/users/updateUser", "email"), user.email.toStdString());
        EXPECT_EQ(page->UserList()->GetItemText(row, 5), user.email);
    }
    EXPECT_EQ(Recorder().Count("/users/updateUser"), 3u);
    EXPECT_EQ(emails.filter(QStringLiteral("@")).size(), 2) << "the seed gives two of them an address";
}
