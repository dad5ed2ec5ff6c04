#include "standin/StandinState.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <json/json.h>
#include <openssl/rand.h>
#include <sstream>

namespace {

// Parses the whole file as JSON into out; on an unreadable file or a parse error it fills error
// (when given) with the path and the reason and returns false.
bool ReadJsonFile(const std::string& path, Json::Value& out, std::string* error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error)
            *error = "cannot read " + path;
        return false;
    }
    Json::CharReaderBuilder builder;
    std::string errors;
    if (!Json::parseFromStream(builder, in, &out, &errors)) {
        if (error)
            *error = path + ": " + errors;
        return false;
    }
    return true;
}

// A missing key or a value of another type reads as an empty string, so a seed entry without a
// field still loads.
std::string Text(const Json::Value& object, const char* key)
{
    const Json::Value& v = object[key];
    return v.isString() ? v.asString() : std::string();
}

// A missing or non-integer value reads as 0; a number written as a string, such as "12", also
// gives 0.
int Int(const Json::Value& object, const char* key)
{
    const Json::Value& v = object[key];
    return v.isInt() ? v.asInt() : 0;
}

} // namespace

StandinState::StandinState(std::string stateDir, std::string seedDir)
    : m_stateDir(std::move(stateDir)), m_seedDir(std::move(seedDir))
{
}

bool StandinState::LoadSeed(std::string* error)
{
    Json::Value org;
    Json::Value users;
    if (!ReadJsonFile(m_seedDir + "/organisation.json", org, error) ||
        !ReadJsonFile(m_seedDir + "/users.json", users, error))
        return false;
    // A users.json holding an object or a scalar is refused outright rather than loading no users.
    if (!users.isArray()) {
        if (error)
            *error = "users.json must hold an array";
        return false;
    }
    // Ids handed out later (registered organisations, new companies) stay clear of every seeded
    // company's, so an id never names two things.
    Json::Value settings;
    int topSeedId = Int(org, "orgId");
    // The settings file is optional: its read error is dropped, and a missing file leaves the top
    // id at the organisation's own. Example: orgId 6000 with companies 6003 and 6001 gives 6003,
    // so NewOrgId next returns 6004.
    if (ReadJsonFile(m_seedDir + "/organisation-settings.json", settings, nullptr))
        for (const Json::Value& company : settings["companies"])
            topSeedId = std::max(topSeedId, Int(company, "orgId"));
    // The lock is taken only after all file reads, so other threads are not held up while files
    // are read.
    std::lock_guard lock(m_mutex);
    // max keeps the 5000 floor from the member default and never lowers an id already handed out
    // when a seed is loaded again.
    m_nextOrgId = std::max(m_nextOrgId, topSeedId);
    m_orgId = Int(org, "orgId");
    m_orgName = Text(org, "orgName");
    // A reload replaces the whole user list, and each user takes the seeded organisation's id and
    // name, not values from its own entry.
    m_users.clear();
    for (const Json::Value& u : users) {
        StandinUser user;
        user.uid = Int(u, "uid");
        user.name = Text(u, "name");
        user.mobile = Text(u, "mobile");
        user.password = Text(u, "password");
        user.email = Text(u, "email");
        user.depId = Int(u, "depId");
        user.department = Text(u, "department");
        user.orgId = m_orgId;
        user.organisation = m_orgId;
        user.orgName = m_orgName;
        user.userRole = Text(u, "userRole");
        user.createTime = Text(u, "createTime");
        user.payee = Text(u, "payee");
        user.accountNo = Text(u, "accountNo");
        user.openingBank = Text(u, "openingBank");
        m_users.push_back(user);
    }
    return true;
}

int StandinState::OrgId() const
{
    std::lock_guard lock(m_mutex);
    return m_orgId;
}

std::string StandinState::OrgName() const
{
    std::lock_guard lock(m_mutex);
    return m_orgName;
}

// Deleted users are skipped; if several live users share a number, the first in the list wins.
std::optional<StandinUser> StandinState::UserByMobile(const std::string& mobile) const
{
    std::lock_guard lock(m_mutex);
    for (const StandinUser& user : m_users)
        if (user.mobile == mobile && !user.deleted)
            return user;
    return std::nullopt;
}

// Deleted users are returned too, so callers that need a live user must check the deleted flag, as
// UserByToken does.
std::optional<StandinUser> StandinState::UserByUid(int uid) const
{
    std::lock_guard lock(m_mutex);
    for (const StandinUser& user : m_users)
        if (user.uid == uid)
            return user;
    return std::nullopt;
}

std::vector<StandinUser> StandinState::Users() const
{
    std::lock_guard lock(m_mutex);
    return m_users;
}

StandinUser StandinState::AddUser(StandinUser user)
{
    std::lock_guard lock(m_mutex);
    // A zero uid asks for a new one: one above the highest stored uid, deleted users included, so
    // uids are not reused. Example: uids 3 and 8 give 9, and an empty list gives 1. A non-zero uid
    // is stored as given.
    if (user.uid == 0) {
        int top = 0;
        for (const StandinUser& u : m_users)
            top = std::max(top, u.uid);
        user.uid = top + 1;
    }
    m_users.push_back(user);
    return user;
}

bool StandinState::UpdateUser(const StandinUser& user)
{
    std::lock_guard lock(m_mutex);
    // Replaces the whole stored record of the first user with the same uid, deleted flag included;
    // false when none matches.
    for (StandinUser& u : m_users)
        if (u.uid == user.uid) {
            u = user;
            return true;
        }
    return false;
}

bool StandinState::DeleteUser(int uid)
{
    std::lock_guard lock(m_mutex);
    const auto user =
        std::find_if(m_users.begin(), m_users.end(), [uid](const StandinUser& u) { return u.uid == uid; });
    // Deleting twice returns false the second time; the record stays in the list, so UserByUid and
    // AddUser's uid choice still see it.
    if (user == m_users.end() || user->deleted)
        return false;
    user->deleted = true;
    // Every token of this user is dropped, so all of its sessions end at once.
    std::erase_if(m_tokens, [uid](const auto& entry) { return entry.second == uid; });
    return true;
}

int StandinState::NewOrgId()
{
    std::lock_guard lock(m_mutex);
    // Pre-increment: after loading a seed whose top id is 6003, the first call returns 6004.
    return ++m_nextOrgId;
}

std::string StandinState::IssueToken(int uid)
{
    // 16 random bytes give a 32-character token. It is drawn before the lock because it needs no
    // shared state.
    const std::string token = RandomHex(16);
    std::lock_guard lock(m_mutex);
    m_tokens[token] = uid;
    return token;
}

std::optional<StandinUser> StandinState::UserByToken(const std::string& token) const
{
    int uid = 0;
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_tokens.find(token);
        // An empty token is rejected even if an entry under an empty key existed.
        if (token.empty() || it == m_tokens.end())
            return std::nullopt;
        uid = it->second;
    }
    // The lock is released first because UserByUid takes the same non-recursive mutex and would
    // deadlock otherwise.
    auto user = UserByUid(uid);
    // A token still held for a deleted user finds nothing.
    if (user && user->deleted)
        return std::nullopt;
    return user;
}

void StandinState::RevokeToken(const std::string& token)
{
    std::lock_guard lock(m_mutex);
    m_tokens.erase(token);
}

std::string StandinState::IssueLoginKey(const std::string& mobile)
{
    const std::string key = RandomHex(12);
    std::lock_guard lock(m_mutex);
    // A new key replaces the earlier one for that number, so only the latest key is known.
    m_loginKeys[mobile] = key;
    return key;
}

std::string StandinState::LoginKey(const std::string& mobile) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_loginKeys.find(mobile);
    // An empty string means no key was issued for that number.
    return it == m_loginKeys.end() ? std::string() : it->second;
}

std::string StandinState::SendSmsCode(const std::string& mobile)
{
    SmsCode sms;
    sms.sid = RandomHex(8);
    {
        std::lock_guard lock(m_mutex);
        // A code set by SetNextSmsCode is used for one message only and is then cleared.
        if (!m_nextSmsCode.empty()) {
            sms.code = m_nextSmsCode;
            m_nextSmsCode.clear();
        }
    }
    if (sms.code.empty()) {
        // Four random bytes are read as a hex number of up to eight digits, reduced modulo 1000000
        // and left-padded to six digits. Example: "0001e240" is 123456, giving "123456";
        // "0000002a" is 42, giving "000042".
        const std::string hex = RandomHex(4);
        sms.code = std::to_string(std::stoul(hex, nullptr, 16) % 1000000);
        sms.code.insert(0, 6 - sms.code.size(), '0');
    }
    std::fprintf(stderr, "quorvane-standin: SMS to %s: %s\n", mobile.c_str(), sms.code.c_str());
    std::lock_guard lock(m_mutex);
    // A new message replaces the pending code and sid for that number, so an earlier code stops
    // working.
    m_smsCodes[mobile] = sms;
    return sms.sid;
}

bool StandinState::ConsumeSmsCode(const std::string& mobile, const std::string& code, const std::string& sid)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_smsCodes.find(mobile);
    // Mobile, code and sid must all match. A wrong guess leaves the pending code in place; a match
    // erases it, so each code works once.
    if (it == m_smsCodes.end() || it->second.code != code || it->second.sid != sid)
        return false;
    m_smsCodes.erase(it);
    return true;
}

std::string StandinState::LastSmsCode(const std::string& mobile) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_smsCodes.find(mobile);
    // Reads without consuming; empty when no code is pending.
    return it == m_smsCodes.end() ? std::string() : it->second.code;
}

void StandinState::SetNextSmsCode(const std::string& code)
{
    std::lock_guard lock(m_mutex);
    m_nextSmsCode = code;
}

void StandinState::SetForcedCode(int code)
{
    std::lock_guard lock(m_mutex);
    m_forcedCode = code;
}

int StandinState::ForcedCode() const
{
    std::lock_guard lock(m_mutex);
    return m_forcedCode;
}

std::int64_t StandinState::NowMs() const
{
    {
        std::lock_guard lock(m_mutex);
        // A fixed time wins over the system clock. The lock is dropped before the clock is read
        // because that needs no shared state.
        if (m_fixedTimeMs)
            return *m_fixedTimeMs;
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void StandinState::SetFixedTimeMs(std::optional<std::int64_t> ms)
{
    std::lock_guard lock(m_mutex);
    m_fixedTimeMs = ms;
}

void StandinState::RefuseVerification(const std::string& invoiceNumber)
{
    std::lock_guard lock(m_mutex);
    m_refusedNumbers.insert(invoiceNumber);
}

bool StandinState::IsVerificationRefused(const std::string& invoiceNumber) const
{
    std::lock_guard lock(m_mutex);
    return m_refusedNumbers.count(invoiceNumber) > 0;
}

void StandinState::SetAnnexListFailing(bool failing)
{
    std::lock_guard lock(m_mutex);
    m_bAnnexListFailing = failing;
}

bool StandinState::IsAnnexListFailing() const
{
    std::lock_guard lock(m_mutex);
    return m_bAnnexListFailing;
}

bool StandinState::PutFile(const std::string& name, const std::string& bytes)
{
    // The name check keeps every write directly inside the files folder, since separators and dot
    // names are refused.
    if (!IsPlainFileName(name))
        return false;
    const std::filesystem::path folder = std::filesystem::path(m_stateDir) / "files";
    std::error_code ec;
    // A failure to create the directory is not reported here; the open below then fails and false
    // is returned.
    std::filesystem::create_directories(folder, ec);
    // trunc overwrites an existing file of the same name.
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Success is the stream's state after the write, so a failed open and a short write both give
    // false.
    return static_cast<bool>(out);
}

std::string StandinState::NewFileName(const std::string& stem, const std::string& extension)
{
    // Example: stem "scan" and extension ".pdf" give "scan-", then 32 hex digits, then ".pdf"; the
    // extension is appended as given, dot included.
    return stem + "-" + RandomHex(16) + extension;
}

std::optional<std::string> StandinState::GetFile(const std::string& name) const
{
    if (!IsPlainFileName(name))
        return std::nullopt;
    // A missing or unreadable file gives nullopt, and an empty file gives an empty string.
    std::ifstream in(std::filesystem::path(m_stateDir) / "files" / name, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

unsigned char StandinState::ScramblerByte() const
{
    std::lock_guard lock(m_mutex);
    return m_scramblerByte;
}

void StandinState::SetScramblerByte(unsigned char byte)
{
    std::lock_guard lock(m_mutex);
    m_scramblerByte = byte;
}

std::string StandinState::RandomHex(size_t bytes)
{
    std::vector<unsigned char> raw(bytes);
    // A failure of the random generator ends the process, so callers never get a partial or empty
    // value.
    if (RAND_bytes(raw.data(), static_cast<int>(raw.size())) != 1)
        std::abort();
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    // Each byte becomes two lowercase digits, high half first: 0xAB gives "ab", so the result is
    // twice as long as bytes.
    for (unsigned char b : raw) {
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    return hex;
}

bool StandinState::IsPlainFileName(const std::string& name)
{
    // Refuses empty names, "." and "..", either slash, an embedded NUL and names over 255
    // characters, so a joined name cannot leave the folder or name the folder itself.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos && name.size() <= 255;
}
