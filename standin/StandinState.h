#pragma once

#include "standin/StandinRequest.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <typeindex>
#include <vector>

// The stand-in's state: the organisation and its users from the seed files, the sessions it
// issued, the SMS codes it "sent", its clock and the files it serves. Every member is safe to
// call from the server's threads.
class StandinState {
public:
    StandinState(std::string stateDir, std::string seedDir);

    // Reads "organisation.json" and "users.json" of the seed folder; false with a reason.
    bool LoadSeed(std::string* error);

    const std::string& StateDir() const { return m_stateDir; }
    const std::string& SeedDir() const { return m_seedDir; }

    int OrgId() const;
    std::string OrgName() const;

    // The live user of a mobile number (deleted users are not found).
    std::optional<StandinUser> UserByMobile(const std::string& mobile) const;
    // Any user of that uid, deleted ones included.
    std::optional<StandinUser> UserByUid(int uid) const;
    std::vector<StandinUser> Users() const;
    // Adds a user (a fresh uid when uid is 0) and returns it as stored.
    StandinUser AddUser(StandinUser user);
    bool UpdateUser(const StandinUser& user);
    // Marks the user deleted and ends its sessions; it cannot sign in again.
    bool DeleteUser(int uid);

    // A fresh id for a registered organisation or a new company: above every id the seed uses.
    int NewOrgId();

    // Sessions: a new random token for the user; the live user of a token.
    std::string IssueToken(int uid);
    std::optional<StandinUser> UserByToken(const std::string& token) const;
    // Ends one session; the user's other sessions (other computers) stay signed in.
    void RevokeToken(const std::string& token);

    // Login keys, one per mobile number.
    std::string IssueLoginKey(const std::string& mobile);
    std::string LoginKey(const std::string& mobile) const;

    // SMS codes: "sends" a code (logged on standard error) and returns the session id.
    std::string SendSmsCode(const std::string& mobile);
    // True when code was sent to mobile under sid (and the code is then used up).
    bool ConsumeSmsCode(const std::string& mobile, const std::string& code, const std::string& sid);
    std::string LastSmsCode(const std::string& mobile) const;
    // The next code to send instead of a random one (tests).
    void SetNextSmsCode(const std::string& code);

    // Every request that needs a session answers this code while it is set (0: none).
    void SetForcedCode(int code);
    int ForcedCode() const;

    // The stand-in's clock in ms since 1970: the computer's, or a fixed value once set.
    std::int64_t NowMs() const;
    void SetFixedTimeMs(std::optional<std::int64_t> ms);
    // Verification by elements refuses these invoice numbers (tests).
    void RefuseVerification(const std::string& invoiceNumber);
    bool IsVerificationRefused(const std::string& invoiceNumber) const;
    // While set, the attachment lists answer a non-zero code with only their first file (tests).
    void SetAnnexListFailing(bool failing);
    bool IsAnnexListFailing() const;

    // Files served by name, kept in the "files" folder of the state folder. Names that are not a
    // plain base name are refused.
    bool PutFile(const std::string& name, const std::string& bytes);
    // A name for a generated file that nobody can guess: stem, "-", random hex, extension.
    static std::string NewFileName(const std::string& stem, const std::string& extension);
    std::optional<std::string> GetFile(const std::string& name) const;

    // The one-byte file scrambler the service shares with the client (the client's setting).
    unsigned char ScramblerByte() const;
    void SetScramblerByte(unsigned char byte);

    // State of a path family that lives with the server: one object of type T per server.
    template <class T> T& Extension()
    {
        std::lock_guard lock(m_mutex);
        auto& slot = m_extensions[std::type_index(typeid(T))];
        if (!slot)
            slot = std::make_shared<T>();
        return *std::static_pointer_cast<T>(slot);
    }

    static std::string RandomHex(size_t bytes);
    static bool IsPlainFileName(const std::string& name);

private:
    struct SmsCode {
        std::string code;
        std::string sid;
    };

    mutable std::mutex m_mutex;
    std::string m_stateDir;
    std::string m_seedDir;
    int m_orgId = 0;
    std::string m_orgName;
    std::vector<StandinUser> m_users;
    std::map<std::string, int> m_tokens;
    std::map<std::string, std::string> m_loginKeys;
    std::map<std::string, SmsCode> m_smsCodes;
    std::string m_nextSmsCode;
    int m_forcedCode = 0;
    int m_nextOrgId = 5000;
    unsigned char m_scramblerByte = 0x5A;
    std::set<std::string> m_refusedNumbers;
    bool m_bAnnexListFailing = false;
    std::optional<std::int64_t> m_fixedTimeMs;
    std::map<std::type_index, std::shared_ptr<void>> m_extensions;
};
