#pragma once

#include <QString>
#include <QStringList>
#include <string>

// The roles a user of the organisation can hold, parsed from the cloud service's role text.
enum class UserRole {
    SuperAdministrator, // "超级管理员权限"
    Administrator,      // "管理员权限"
    Finance,            // "财务权限"
    Employee,           // "员工权限"
    Unknown,            // any other text
};

// Exact comparison with the four role texts: a blank or any other difference gives Unknown.
UserRole ParseUserRole(const QString& text);
UserRole ParseUserRole(const std::string& utf8Text);
// The role's text; empty for Unknown.
QString UserRoleText(UserRole role);

// The refusals the administration pages show.
inline const QString kNoOperationRightText = QStringLiteral("当前[登录用户]无操作权限！");
inline const QString kNoDeleteRightText = QStringLiteral("当前[登录用户]无删除权限！");
inline const QString kCannotDeleteSuperText = QStringLiteral("当前[登录用户]不能删除[超级管理员权限用户]！");

// What the user entry dialog offers and locks for one signed-in role and one edited user.
struct UserEntryRights {
    QStringList offeredRoles;      // entries of the role list, in order
    bool selectEditedRole = false; // modify: select the entry equal to the edited role (else the first)
    bool roleListDisabled = false;
    bool quotaListDisabled = false;
    // Company and department lists, the name, mobile and e-mail edits and the OK button.
    bool detailsDisabled = false;
};

// Every right of the program, decided by the signed-in role in one place. The client and the
// stand-in run the same table. Anything not granted here is refused: employees and unknown roles
// get no administration right at all.
class RolePolicy {
public:
    explicit RolePolicy(UserRole role) : m_role(role) {}
    explicit RolePolicy(const QString& roleText) : m_role(ParseUserRole(roleText)) {}
    explicit RolePolicy(const std::string& utf8RoleText) : m_role(ParseUserRole(utf8RoleText)) {}

    UserRole Role() const { return m_role; }

    // Audit checks, blacklists, input switches, fee types, export templates, file naming, custom
    // fields and data push.
    bool CanChangeOrgSettings() const;
    // Review the organisation's reimbursement forms: pass, reject and reverse approvals.
    bool CanApprove() const;
    // Add, modify and delete companies, by button or double click.
    bool CanManageCompanies() const;
    // See the user list with its role filter.
    bool CanListUsers() const;
    // Reach every invoice, purchase invoice and attachment of the organisation; everybody else
    // reaches only the ones they entered.
    bool CanHandleOthersInvoices() const;
    // Add users, download the import template, import users.
    bool CanAddUsers() const;
    // Delete a user of the given role; `refusal` gets the text to show when not.
    bool CanDeleteUser(UserRole target, QString* refusal = nullptr) const;

    // The user entry dialog, adding (editedRole and self unused) or modifying a user.
    UserEntryRights UserEntry(bool addMode, UserRole editedRole = UserRole::Unknown, bool self = false) const;
    // Whether the dialog lets a save through: an add with `newRole`, or a change of a user of
    // `editedRole` to `newRole`.
    bool AllowsUserSave(bool addMode, UserRole editedRole, bool self, UserRole newRole) const;

private:
    bool IsStaffRole() const;

    UserRole m_role;
};
