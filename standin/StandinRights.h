#pragma once

#include "standin/StandinRequest.h"

#include <string>

// Who may administer what on the stand-in, decided from the signed-in user of the token alone by
// the program's role policy (core/RolePolicy.h); anything not granted there is refused.
namespace StandinRights {

// The super administrator and the administrators (the invoice archive's confirmed deletions).
bool MayAdminister(const StandinUser& actor);
// Adding a user of role: the roles the user entry dialog offers the actor.
bool MayAddUser(const StandinUser& actor, const std::string& role);
// Changing target into a user of newRole: the saves the user entry dialog lets through.
bool MayChangeUser(const StandinUser& actor, const StandinUser& target, const std::string& newRole);
// Changing target's quota: the entry dialog leaves the quota list open to the actor.
bool MayChangeQuota(const StandinUser& actor, const StandinUser& target);
// Deleting target: never oneself, else the delete matrix of the company and employee page.
bool MayDeleteUser(const StandinUser& actor, const StandinUser& target);
// Reaching a record (an invoice, a purchase invoice, an attachment) of the organisation that
// ownerUid entered: finance and administrators reach all of their organisation's, everybody else
// only their own.
bool MayReach(const StandinUser& actor, int organisation, int ownerUid);

} // namespace StandinRights
