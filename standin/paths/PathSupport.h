#pragma once

#include "core/RolePolicy.h"
#include "standin/StandinReply.h"
#include "standin/StandinRequest.h"

#include <json/json.h>
#include <optional>
#include <string>

class StandinState;

// Helpers shared by the stand-in's path families.

// The UTF-8 text of a wire-encoded text part of a multipart upload (empty when absent).
std::string PartText(const StandinRequest& request, const std::string& name);
// The file part of an upload, or nullptr.
const StandinPart* FilePart(const StandinRequest& request);

// The rights of the request's token, by the program's one role policy (none without a token).
RolePolicy CallerPolicy(const StandinRequest& request);
// The super administrator and the administrators (the invoice archive's deletions).
bool IsAdministrator(const StandinRequest& request);
// Whether companyId names a company of the caller's organisation.
bool IsCompanyOfCaller(StandinState& state, const StandinRequest& request, int companyId);
// Whether the caller reaches an invoice record (purchase, archive or form row, attachment): one of
// its organisation ("orgId") that it entered ("uid"), or any of them for finance and
// administrators. Every path that lists, changes or removes invoices asks this.
bool CallerReaches(const StandinRequest& request, const Json::Value& invoice);
// A user of the caller's organisation that has not been deleted (claimants, edited users).
std::optional<StandinUser> LiveUserOfCaller(StandinState& state, const StandinRequest& request, int uid);
// The answer to a request that the caller's role does not allow.
StandinReply NotAllowed();

// The bytes of a file of the seed folder (empty when it is missing).
std::string ReadSeedFile(const StandinState& state, const std::string& relativePath);

// A JSON file of the seed folder; null when it is missing or broken.
Json::Value LoadSeedJson(const StandinState& state, const std::string& fileName);

// Lower-case hex SHA-256 of bytes.
std::string Sha256Hex(const std::string& bytes);

// The one-byte scrambler that the service applies to vouchers it serves.
std::string Scramble(const StandinState& state, std::string bytes);
