/*
 * Converts the Chinese role names to UserRole and back, and decides what a signed-in role may do.
 * The simple rights all reduce to IsStaffRole or to the two administrator roles. CanDeleteUser
 * never lets a staff role delete its own role or one above it. UserEntry chooses the roles offered
 * and the controls locked in the user dialog, and AllowsUserSave rechecks a save against those
 * same rights, so the dialog and the save agree.
 */
#include "core/RolePolicy.h"

namespace {

// ParseUserRole compares against these exactly, and UserRoleText and the dialog's role list hand
// them out.
const QString kSuperText = QStringLiteral("超级管理员权限");
const QString kAdminText = QStringLiteral("管理员权限");
const QString kFinanceText = QStringLiteral("财务权限");
const QString kEmployeeText = QStringLiteral("员工权限");

// The dialog with every control locked, the quota list included.
UserEntryRights AllLocked(QStringList offered)
{
    // Details, role list and quota list are all disabled, and the edited user's role stays
    // selected.
    UserEntryRights rights;
    rights.offeredRoles = std::move(offered);
    rights.selectEditedRole = true;
    rights.roleListDisabled = rights.quotaListDisabled = rights.detailsDisabled = true;
    return rights;
}

UserEntryRights Offering(QStringList offered, bool lockRoleList = false, bool lockQuota = false)
{
    UserEntryRights rights;
    rights.offeredRoles = std::move(offered);
    rights.selectEditedRole = true;
    rights.roleListDisabled = lockRoleList;
    rights.quotaListDisabled = lockQuota;
    return rights;
}

UserEntryRights ModifyBySuper(UserRole edited, bool self)
{
    // A super administrator editing one: only that role is offered and the list is locked. The
    // quota is locked too unless it is their own entry.
    if (edited == UserRole::SuperAdministrator)
        return Offering({kSuperText}, true, !self);
    // Any other edited role, employees included, may be moved between administrator and finance.
    return Offering({kAdminText, kFinanceText});
}

UserEntryRights ModifyByAdmin(UserRole edited, bool self)
{
    switch (edited) {
    case UserRole::SuperAdministrator:
        return AllLocked({kSuperText});
    case UserRole::Administrator:
        // On their own entry details stay editable and only role and quota are locked; another
        // administrator's entry is fully locked.
        return self ? Offering({kAdminText}, true, true) : AllLocked({kAdminText});
    case UserRole::Finance:
        return Offering({kFinanceText});
    default:
        // Employees and unknown roles get open controls but no role to choose, so AllowsUserSave
        // refuses their save.
        return Offering({});
    }
}

UserEntryRights ModifyByFinance(UserRole edited, bool self)
{
    switch (edited) {
    case UserRole::SuperAdministrator:
    case UserRole::Administrator:
        return AllLocked({UserRoleText(edited)});
    case UserRole::Finance:
        // Finance editing itself keeps the quota list open; only the role list is locked.
        return self ? Offering({kFinanceText}, true) : AllLocked({kFinanceText});
    default:
        return Offering({});
    }
}

} // namespace

UserRole ParseUserRole(const QString& text)
{
    if (text == kSuperText)
        return UserRole::SuperAdministrator;
    if (text == kAdminText)
        return UserRole::Administrator;
    if (text == kFinanceText)
        return UserRole::Finance;
    if (text == kEmployeeText)
        return UserRole::Employee;
    return UserRole::Unknown;
}

UserRole ParseUserRole(const std::string& utf8Text)
{
    // The bytes are decoded as UTF-8 before the comparison.
    return ParseUserRole(QString::fromStdString(utf8Text));
}

QString UserRoleText(UserRole role)
{
    switch (role) {
    case UserRole::SuperAdministrator:
        return kSuperText;
    case UserRole::Administrator:
        return kAdminText;
    case UserRole::Finance:
        return kFinanceText;
    case UserRole::Employee:
        return kEmployeeText;
    case UserRole::Unknown:
        break;
    }
    return {};
}

bool RolePolicy::IsStaffRole() const
{
    // Sign-in refuses employees, so the administration tables never reach them.
    return m_role == UserRole::SuperAdministrator || m_role == UserRole::Administrator ||
           m_role == UserRole::Finance;
}

bool RolePolicy::CanChangeOrgSettings() const
{
    return IsStaffRole();
}

bool RolePolicy::CanApprove() const
{
    return IsStaffRole();
}

bool RolePolicy::CanManageCompanies() const
{
    return IsStaffRole();
}

bool RolePolicy::CanListUsers() const
{
    return IsStaffRole();
}

bool RolePolicy::CanHandleOthersInvoices() const
{
    return IsStaffRole();
}

bool RolePolicy::CanAddUsers() const
{
    return m_role == UserRole::SuperAdministrator || m_role == UserRole::Administrator;
}

bool RolePolicy::CanDeleteUser(UserRole target, QString* refusal) const
{
    bool allowed = false;
    // The general refusal; a super administrator is refused only over another super administrator,
    // hence its own text.
    QString text = kNoDeleteRightText;
    switch (m_role) {
    case UserRole::SuperAdministrator:
        allowed = target != UserRole::SuperAdministrator;
        text = kCannotDeleteSuperText;
        break;
    case UserRole::Administrator:
        allowed = target != UserRole::SuperAdministrator && target != UserRole::Administrator;
        break;
    case UserRole::Finance:
        allowed = target != UserRole::SuperAdministrator && target != UserRole::Administrator &&
                  target != UserRole::Finance;
        break;
    default:
        break;
    }
    // The refusal text is written only when the deletion is refused and a place for it is given.
    if (!allowed && refusal)
        *refusal = text;
    return allowed;
}

UserEntryRights RolePolicy::UserEntry(bool addMode, UserRole editedRole, bool self) const
{
    if (addMode) {
        UserEntryRights rights;
        // In add mode finance falls through with defaults, with nothing offered and nothing
        // locked; employees and unknown roles get everything locked.
        if (m_role == UserRole::SuperAdministrator)
            rights.offeredRoles = {kAdminText, kFinanceText};
        else if (m_role == UserRole::Administrator)
            rights.offeredRoles = {kFinanceText};
        else if (!IsStaffRole())
            rights = AllLocked({});
        // Nobody exists yet whose role could be preselected.
        rights.selectEditedRole = false;
        return rights;
    }
    switch (m_role) {
    case UserRole::SuperAdministrator:
        return ModifyBySuper(editedRole, self);
    case UserRole::Administrator:
        return ModifyByAdmin(editedRole, self);
    case UserRole::Finance:
        return ModifyByFinance(editedRole, self);
    default:
        return AllLocked({});
    }
}

bool RolePolicy::AllowsUserSave(bool addMode, UserRole editedRole, bool self, UserRole newRole) const
{
    // This check is what stops finance in add mode, whose dialog UserEntry leaves open.
    if (addMode && !CanAddUsers())
        return false;
    const UserEntryRights rights = UserEntry(addMode, editedRole, self);
    if (rights.detailsDisabled)
        return false;
    const QString text = UserRoleText(newRole);
    // An Unknown newRole has no text and is never allowed.
    return !text.isEmpty() && rights.offeredRoles.contains(text);
}
