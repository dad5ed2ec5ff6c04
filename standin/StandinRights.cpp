/*
 * Answers each rights question by building a RolePolicy from the actor's role text and asking it.
 * The functions here only map users into that policy's arguments.
 */
#include "standin/StandinRights.h"

#include "core/RolePolicy.h"

namespace {

RolePolicy PolicyOf(const StandinUser& actor)
{
    return RolePolicy(actor.userRole);
}

} // namespace

namespace StandinRights {

bool MayAdminister(const StandinUser& actor)
{
    const UserRole role = PolicyOf(actor).Role();
    return role == UserRole::SuperAdministrator || role == UserRole::Administrator;
}

bool MayAddUser(const StandinUser& actor, const std::string& role)
{
    // For a new user, the policy gets no current role, and the target is never the actor.
    return PolicyOf(actor).AllowsUserSave(true, UserRole::Unknown, false, ParseUserRole(role));
}

bool MayChangeUser(const StandinUser& actor, const StandinUser& target, const std::string& newRole)
{
    return PolicyOf(actor).AllowsUserSave(false, ParseUserRole(target.userRole), target.uid == actor.uid,
                                          ParseUserRole(newRole));
}

bool MayChangeQuota(const StandinUser& actor, const StandinUser& target)
{
    return !PolicyOf(actor)
                .UserEntry(false, ParseUserRole(target.userRole), target.uid == actor.uid)
                .quotaListDisabled;
}

bool MayDeleteUser(const StandinUser& actor, const StandinUser& target)
{
    // Deleting oneself is refused before the policy is asked.
    return target.uid != actor.uid && PolicyOf(actor).CanDeleteUser(ParseUserRole(target.userRole));
}

bool MayReach(const StandinUser& actor, int organisation, int ownerUid)
{
    // A deleted actor, or one from another organisation, reaches nothing whatever the role.
    if (actor.organisation != organisation || actor.deleted)
        return false;
    return actor.uid == ownerUid || PolicyOf(actor).CanHandleOthersInvoices();
}

} // namespace StandinRights
