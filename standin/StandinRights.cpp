#include "standin/StandinRights.h"

namespace {

const std::string kSuper = "超级管理员权限";
const std::string kAdmin = "管理员权限";
const std::string kFinance = "财务权限";
const std::string kEmployee = "员工权限";

bool IsKnownRole(const std::string& role)
{
    return role == kSuper || role == kAdmin || role == kFinance || role == kEmployee;
}

bool IsAdministrative(const std::string& role)
{
    return role == kSuper || role == kAdmin;
}

} // namespace

namespace StandinRights {

bool MayAdminister(const StandinUser& actor)
{
    return IsAdministrative(actor.userRole);
}

bool MayAddUser(const StandinUser& actor, const std::string& role)
{
    if (actor.userRole == kSuper)
        return role == kAdmin || role == kFinance || role == kEmployee;
    if (actor.userRole == kAdmin)
        return role == kFinance;
    return false;
}

bool MayChangeUser(const StandinUser& actor, const StandinUser& target, const std::string& newRole)
{
    if (!MayAdminister(actor) || !IsKnownRole(newRole))
        return false;
    if (target.uid == actor.uid)
        return newRole == actor.userRole;
    if (target.userRole == kSuper || newRole == kSuper)
        return false;
    if (actor.userRole == kAdmin)
        return !IsAdministrative(target.userRole) && (newRole == kFinance || newRole == target.userRole);
    return true;
}

bool MayDeleteUser(const StandinUser& actor, const StandinUser& target)
{
    if (!MayAdminister(actor) || target.uid == actor.uid || target.userRole == kSuper)
        return false;
    return actor.userRole == kSuper || target.userRole != kAdmin;
}

} // namespace StandinRights
