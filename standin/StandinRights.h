#pragma once

#include "standin/StandinRequest.h"

#include <string>

// Who may administer what on the stand-in, decided from the signed-in user of the token alone.
// Roles are compared as their exact texts; anything not granted here is refused.
namespace StandinRights {

// Organisation settings, companies and the user list.
bool MayAdminister(const StandinUser& actor);
// Adding a user of role: a super administrator adds administrators, finance and employees; an
// administrator adds finance users only.
bool MayAddUser(const StandinUser& actor, const std::string& role);
// Changing target into a user of newRole: nobody changes their own role; an administrator leaves
// super administrators and other administrators alone and grants finance at most; nobody is made
// super administrator.
bool MayChangeUser(const StandinUser& actor, const StandinUser& target, const std::string& newRole);
// Deleting target: never oneself or a super administrator; an administrator deletes no
// administrator either.
bool MayDeleteUser(const StandinUser& actor, const StandinUser& target);

} // namespace StandinRights
