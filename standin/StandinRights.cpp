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
    return PolicyOf(actor).AllowsUserSave(true, UserRole::Unknown, false, ParseUserRole(role));
}

bool MayChangeUser(const StandinUser& actor, const StandinUser& target, const std::string& newRole)
{
    return PolicyOf(actor).AllowsUserSave(false, ParseUserRole(target.userRole), target.uid == actor.uid,
                                          ParseUserRole(newRole));
}

bool MayDeleteUser(const StandinUser& actor, const StandinUser& target)
{
    return target.uid != actor.uid && PolicyOf(actor).CanDeleteUser(ParseUserRole(target.userRole));
}

} // namespace StandinRights
