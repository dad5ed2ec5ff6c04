/*
 * Gives the path families their shared helpers: reading the text and file parts of a multipart
 * request, answering rights questions about the caller from its token's user and organisation
 * settings, reading seed files, hashing and scrambling bytes. Each helper that asks about the
 * caller answers false, nothing or the unknown role when the request has no user, so handlers may
 * call them without checking first.
 */
#include "standin/paths/PathSupport.h"

#include "core/JsonAccess.h"
#include "standin/StandinRights.h"
#include "standin/StandinState.h"
#include "standin/StandinWire.h"
#include "standin/paths/StandinOrgSettings.h"

#include <fstream>
#include <openssl/evp.h>
#include <sstream>

namespace {
constexpr int kNoRight = -20002; // "该设置项无权限访问"
} // namespace

std::string PartText(const StandinRequest& request, const std::string& name)
{
    // Takes the first part of that name that carries no file name, so a file part of the same name
    // is skipped; an absent part and an empty one both give an empty string.
    for (const StandinPart& part : request.parts)
        if (part.name == name && part.fileName.empty())
            return DecodeWireText(part.content);
    return {};
}

const StandinPart* FilePart(const StandinRequest& request)
{
    for (const StandinPart& part : request.parts)
        if (!part.fileName.empty())
            return &part;
    return nullptr;
}

RolePolicy CallerPolicy(const StandinRequest& request)
{
    // Without a user the policy is built from the unknown role.
    return RolePolicy(request.user ? ParseUserRole(request.user->userRole) : UserRole::Unknown);
}

bool IsAdministrator(const StandinRequest& request)
{
    return request.user && StandinRights::MayAdminister(*request.user);
}

bool IsCompanyOfCaller(StandinState& state, const StandinRequest& request, int companyId)
{
    if (!request.user)
        return false;
    StandinOrgSettings& settings = OrgSettings(state, request.user->organisation);
    std::lock_guard lock(settings.mutex);
    for (const Json::Value& company : settings.companies)
        if (company["orgId"].asInt() == companyId)
            return true;
    return false;
}

bool CallerReaches(const StandinRequest& request, const Json::Value& invoice)
{
    return request.user &&
           StandinRights::MayReach(*request.user, JsonGetInt(invoice, "orgId"), JsonGetInt(invoice, "uid"));
}

std::optional<StandinUser> LiveUserOfCaller(StandinState& state, const StandinRequest& request, int uid)
{
    auto user = state.UserByUid(uid);
    // Empty for no caller, an unknown uid, a user of another organisation or a deleted user.
    if (!request.user || !user || user->organisation != request.user->organisation || user->deleted)
        return std::nullopt;
    return user;
}

StandinReply NotAllowed()
{
    return StandinReply::Failure(kNoRight, "该设置项无权限访问");
}

std::string ReadSeedFile(const StandinState& state, const std::string& relativePath)
{
    std::ifstream in(state.SeedDir() + "/" + relativePath, std::ios::binary);
    std::stringstream text;
    // A file that cannot be opened yields an empty text, which LoadSeedJson then fails to parse
    // and turns into null.
    text << in.rdbuf();
    return text.str();
}

Json::Value LoadSeedJson(const StandinState& state, const std::string& fileName)
{
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::istringstream stream(ReadSeedFile(state, fileName));
    if (!Json::parseFromStream(builder, stream, &root, &errors))
        return {};
    return root;
}

std::string Sha256Hex(const std::string& bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr);
    static const char hex[] = "0123456789abcdef";
    std::string text;
    // Two hex digits per digest byte, high nibble first: a byte 0x3a gives "3a", so SHA-256's 32
    // bytes give 64 characters.
    for (unsigned int i = 0; i < size; ++i) {
        text += hex[digest[i] >> 4];
        text += hex[digest[i] & 15];
    }
    return text;
}

std::string Scramble(const StandinState& state, std::string bytes)
{
    const unsigned char key = state.ScramblerByte();
    // XOR with the same byte is its own inverse, so scrambling twice gives the bytes back.
    for (char& byte : bytes)
        byte = static_cast<char>(static_cast<unsigned char>(byte) ^ key);
    return bytes;
}
