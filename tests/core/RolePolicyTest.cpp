/*
 * Tables of expected answers for RolePolicy: how role texts map to UserRole, which actions each
 * role may take, who may delete whom, what the user entry form offers and locks, and which saves
 * pass. A policy is built from a role text or a UserRole; in these cases a text that is not
 * exactly one of the four names becomes Unknown and gets no rights. The save check follows the
 * entry form: a save of a target role passes only where the form would offer that role.
 */
#include "core/RolePolicy.h"

#include <gtest/gtest.h>

namespace {

// The four role texts the policy recognises; the tables compare against these.
const QString kSuper = QStringLiteral("超级管理员权限");
const QString kAdmin = QStringLiteral("管理员权限");
const QString kFinance = QStringLiteral("财务权限");
const QString kEmployee = QStringLiteral("员工权限");

// One-letter aliases keep the table rows short.
constexpr UserRole S = UserRole::SuperAdministrator;
constexpr UserRole A = UserRole::Administrator;
constexpr UserRole F = UserRole::Finance;
constexpr UserRole E = UserRole::Employee;
constexpr UserRole U = UserRole::Unknown;

} // namespace

TEST(RolePolicy, RoleTextsAreComparedExactly)
{
    const struct {
        QString text;
        UserRole role;
    } cases[] = {
        {kSuper, S},
        {kAdmin, A},
        {kFinance, F},
        {kEmployee, E},
        {QStringLiteral(" 管理员权限"), U},
        {QString(), U},
        {QStringLiteral("审计权限"), U},
        {QStringLiteral("管理员权限 "), U},
    };
    for (const auto& c : cases) {
        // The QString and std::string overloads must agree; a space before or after the text, or
        // an unknown name, gives Unknown.
        EXPECT_EQ(ParseUserRole(c.text), c.role) << c.text.toStdString();
        EXPECT_EQ(ParseUserRole(c.text.toStdString()), c.role) << c.text.toStdString();
    }
    EXPECT_EQ(UserRoleText(F), kFinance);
    // Unknown has no text, so it is never among the offered roles in these tables.
    EXPECT_TRUE(UserRoleText(U).isEmpty());
}

TEST(RolePolicy, AnswersByRoleText)
{
    const struct {
        QString text;
        bool settings, companies, listUsers, addUsers, othersInvoices;
    } cases[] = {
        {kSuper, true, true, true, true, true},
        {kAdmin, true, true, true, true, true},
        {kFinance, true, true, true, false, true},
        {kEmployee, false, false, false, false, false},
        {QStringLiteral(" 管理员权限"), false, false, false, false, false},
        {QString(), false, false, false, false, false},
        {QStringLiteral("审计权限"), false, false, false, false, false},
    };
    // Finance may do everything but add users; employees and unrecognised texts may do nothing.
    for (const auto& c : cases) {
        const RolePolicy policy(c.text);
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(policy.CanChangeOrgSettings(), c.settings);
        EXPECT_EQ(policy.CanManageCompanies(), c.companies);
        EXPECT_EQ(policy.CanListUsers(), c.listUsers);
        EXPECT_EQ(policy.CanAddUsers(), c.addUsers);
        EXPECT_EQ(policy.CanHandleOthersInvoices(), c.othersInvoices);
        // For an add, a save passes just when adding is allowed and the target's role text is
        // among those the add form offers; an Unknown target, having empty text, is never saved.
        for (UserRole target : {S, A, F, E, U})
            EXPECT_EQ(policy.AllowsUserSave(true, U, false, target),
                      c.addUsers && policy.UserEntry(true).offeredRoles.contains(UserRoleText(target)));
    }
}

TEST(RolePolicy, DeleteMatrix)
{
    // An empty refusal means the deletion is allowed.
    const QString none;
    // Rows: the signed-in role; columns: the deleted user's role S, A, F, E (any other role).
    const struct {
        UserRole signedIn;
        QString refusal[4];
    } cases[] = {
        {S, {kCannotDeleteSuperText, none, none, none}},
        {A, {kNoDeleteRightText, kNoDeleteRightText, none, none}},
        {F, {kNoDeleteRightText, kNoDeleteRightText, kNoDeleteRightText, none}},
        {E, {kNoDeleteRightText, kNoDeleteRightText, kNoDeleteRightText, kNoDeleteRightText}},
        {U, {kNoDeleteRightText, kNoDeleteRightText, kNoDeleteRightText, kNoDeleteRightText}},
    };
    // The refusal columns follow this order.
    const UserRole targets[] = {S, A, F, E};
    for (const auto& c : cases)
        for (int t = 0; t < 4; ++t) {
            QString refusal;
            // A super administrator cannot delete another and gets its own refusal text; otherwise
            // each role may delete only roles below it, and employees and Unknown may delete no
            // one.
            const bool allowed = RolePolicy(c.signedIn).CanDeleteUser(targets[t], &refusal);
            EXPECT_EQ(allowed, c.refusal[t].isEmpty()) << int(c.signedIn) << " deletes " << t;
            EXPECT_EQ(refusal, c.refusal[t]) << int(c.signedIn) << " deletes " << t;
        }
    // Unknown falls in the last column, so finance may delete it as it may an employee.
    EXPECT_TRUE(RolePolicy(F).CanDeleteUser(U));
}

TEST(RolePolicy, UserEntryRows)
{
    const struct {
        UserRole signedIn;
        bool add;
        UserRole edited;
        bool self;
        QStringList offered;
        bool roleLocked, quotaLocked, detailsLocked;
    } cases[] = {
        {S, true, U, false, {kAdmin, kFinance}, false, false, false},
        {A, true, U, false, {kFinance}, false, false, false},
        {F, true, U, false, {}, false, false, false},
        {S, false, S, true, {kSuper}, true, false, false},
        {S, false, S, false, {kSuper}, true, true, false},
        {S, false, F, false, {kAdmin, kFinance}, false, false, false},
        {A, false, S, false, {kSuper}, true, true, true},
        {A, false, A, true, {kAdmin}, true, true, false},
        {A, false, A, false, {kAdmin}, true, true, true},
        {A, false, F, false, {kFinance}, false, false, false},
        {A, false, E, false, {}, false, false, false},
        {F, false, A, false, {kAdmin}, true, true, true},
        {F, false, F, true, {kFinance}, true, false, false},
        {F, false, F, false, {kFinance}, true, true, true},
        {E, false, F, false, {}, true, true, true},
        {U, true, U, false, {}, true, true, true},
    };
    // On an add, super offers admin and finance, admin offers finance and finance nothing. Editing
    // oneself locks only the role; editing another of equal rank also locks the quota, and below
    // super the details too; editing a higher role locks everything. Admin editing an employee
    // offers nothing yet locks nothing, and employees and Unknown get everything locked.
    for (const auto& c : cases) {
        const UserEntryRights rights = RolePolicy(c.signedIn).UserEntry(c.add, c.edited, c.self);
        SCOPED_TRACE(testing::Message() << int(c.signedIn) << (c.add ? " add " : " modify ") << int(c.edited)
                                        << (c.self ? " self" : ""));
        EXPECT_EQ(rights.offeredRoles, c.offered);
        EXPECT_EQ(rights.roleListDisabled, c.roleLocked);
        EXPECT_EQ(rights.quotaListDisabled, c.quotaLocked);
        EXPECT_EQ(rights.detailsDisabled, c.detailsLocked);
    }
}

TEST(RolePolicy, AllowedSavesFollowTheEntryTable)
{
    // Arguments: whether adding, the edited user's current role, whether editing oneself, and the
    // role being saved.
    EXPECT_TRUE(RolePolicy(S).AllowsUserSave(true, U, false, A));
    EXPECT_FALSE(RolePolicy(S).AllowsUserSave(true, U, false, S));
    EXPECT_FALSE(RolePolicy(A).AllowsUserSave(true, U, false, A));
    EXPECT_FALSE(RolePolicy(F).AllowsUserSave(true, U, false, F));
    EXPECT_TRUE(RolePolicy(S).AllowsUserSave(false, E, false, F)); // an employee made finance
    // Keeping one's own role on a self-edit passes for admin and finance but not for an employee;
    // the same save for another user of equal rank fails, as does raising finance to admin.
    EXPECT_TRUE(RolePolicy(A).AllowsUserSave(false, A, true, A));
    EXPECT_FALSE(RolePolicy(A).AllowsUserSave(false, A, false, A));
    EXPECT_FALSE(RolePolicy(A).AllowsUserSave(false, F, false, A));
    EXPECT_TRUE(RolePolicy(F).AllowsUserSave(false, F, true, F));
    EXPECT_FALSE(RolePolicy(F).AllowsUserSave(false, F, false, F));
    EXPECT_FALSE(RolePolicy(E).AllowsUserSave(false, E, true, E));
    EXPECT_FALSE(RolePolicy(U).AllowsUserSave(false, F, false, F));
}
