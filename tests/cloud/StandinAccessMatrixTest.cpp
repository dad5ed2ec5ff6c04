#include "StandinTest.h"

#include "cloud/CHttpsCommon.h"
#include "cloud/CloudSession.h"
#include "cloud/ForcedLogout.h"
#include "cloud/FormRequest.h"
#include "standin/StandinState.h"
#include "standin/StandinWire.h"
#include "standin/paths/StandinInvoiceStore.h"
#include "standin/paths/StandinOrgSettings.h"
#include "standin/paths/StandinReimbStore.h"

#include <functional>

// Every path family of the stand-in against every kind of caller, each cell on a fresh stand-in,
// judged by its effect: the state afterwards or the data handed back, not only the answer code.

namespace {

// SignAs turns each kind into a token: none, a made-up one, one freshly issued to a seeded user or
// to the second organisation's administrator, or the token issued to a user before that user was
// deleted.
enum class Caller { NoToken, Forged, Super, Admin, Finance, Employee, OtherAdmin, Deleted };

constexpr int kOrg = 1001;           // the demo organisation, also its first company
constexpr int kSecondCompany = 1002; // the demo's second company
// The uids of the seeded users; SignAs issues tokens for them directly.
constexpr int kSuperUid = 1, kAdminUid = 2, kFinanceUid = 3, kEmployeeUid = 4;
// The mobile under which RegisterOther registers the second organisation and its administrator.
constexpr const char* kOtherMobile = "13900000099";
constexpr const char* kSmsCode = "135790";
// Purchase invoices of the fixture: one of the finance clerk, one of the employee.
constexpr int kFinancePur = 1, kEmployeePur = 2, kOtherOrgPur = 3;
// Archive rows: 7001 entered by the finance clerk, 7002 by the employee.
constexpr int kFinanceArchive = 7001, kEmployeeArchive = 7002;
constexpr int kEmployeeForm = 401;  // the employee's travel form, waiting for approval
constexpr int kAdminOpenForm = 411; // the administrator's form, not yet submitted
constexpr int kDemoTemplate = 1;    // an export template of the demo organisation

// What one cell sees of the stand-in.
struct World {
    explicit World(StandinState& standin) : state(standin) {}

    StandinState& state;
    // These ids stay zero until Populate fills them.
    int secondAdminUid = 0;
    int deletedUid = 0;
    int otherAdminUid = 0;
    int otherOrg = 0;
    // Issued before DeleteUser, so the token exists but belongs to a deleted user.
    std::string deletedToken;
    std::string session; // a confirmed deletion grant of the administrator, when prepared

    // Each accessor below takes store.mutex before walking the store's containers, and returns
    // copies, so no reference escapes the lock.
    StandinReimbStore& Reimb() { return ReimbStore(state); }
    StandinOrgSettings& Settings(int org) { return OrgSettings(state, org); }

    // Ids of every purchase row, with a predicate that accepts all rows; the "gone" checks look
    // for an id here.
    std::vector<int> PurchaseIds()
    {
        std::vector<int> ids;
        for (const Json::Value& row :
             state.Extension<StandinInvoiceStore>().PurchaseInvoices([](const Json::Value&) { return true; }))
            ids.push_back(row["purId"].asInt());
        return ids;
    }
    // Returns a null value when the row is absent, so a rotation check reads angle 0 and comes out
    // false.
    Json::Value Purchase(int purId)
    {
        for (const Json::Value& row :
             state.Extension<StandinInvoiceStore>().PurchaseInvoices([](const Json::Value&) { return true; }))
            if (row["purId"].asInt() == purId)
                return row;
        return {};
    }
    // Null when the archive row is absent; archivedGone tests exactly that.
    Json::Value Archive(int invId)
    {
        StandinReimbStore& store = Reimb();
        std::lock_guard lock(store.mutex);
        for (const Json::Value& row : store.archive)
            if (row["invId"].asInt() == invId)
                return row;
        return {};
    }
    // Null when there is no form with that bid.
    Json::Value FormHead(int bid)
    {
        StandinReimbStore& store = Reimb();
        std::lock_guard lock(store.mutex);
        const auto found = store.forms.find(bid);
        return found == store.forms.end() ? Json::Value() : found->second.head;
    }
    bool HasFormNamed(const std::string& name)
    {
        StandinReimbStore& store = Reimb();
        std::lock_guard lock(store.mutex);
        for (const auto& [bid, form] : store.forms)
            if (form.head["billName"].asString() == name)
                return true;
        return false;
    }
    // The organisation's blacklist is stored as one string, and predicates compare it whole.
    std::string OrgBlacklist(int org)
    {
        std::lock_guard lock(Settings(org).mutex);
        return Settings(org).invoiceSetups["orgBlacklist"].asString();
    }
    bool HasCompany(int org, int companyId)
    {
        std::lock_guard lock(Settings(org).mutex);
        for (const Json::Value& company : Settings(org).companies)
            if (company["orgId"].asInt() == companyId)
                return true;
        return false;
    }
    bool HasCompanyNamed(int org, const std::string& name)
    {
        std::lock_guard lock(Settings(org).mutex);
        for (const Json::Value& company : Settings(org).companies)
            if (company["orgName"].asString() == name)
                return true;
        return false;
    }
    // Looks only at the demo organisation's templates; the template checks all concern
    // kDemoTemplate.
    Json::Value Template(int id)
    {
        std::lock_guard lock(Settings(kOrg).mutex);
        for (const Json::Value& t : Settings(kOrg).templates)
            if (t["id"].asInt() == id)
                return t;
        return {};
    }
    std::string Role(int uid) { return state.UserByUid(uid)->userRole; }
    bool IsDeleted(int uid) { return state.UserByUid(uid)->deleted; }
};

// Sends the form under whatever token SignAs installed, and returns the answer whatever its code,
// so cells judge by effect.
ApiAnswer Post(const char* path, const CloudForm& form)
{
    ApiAnswer answer;
    SendCloudForm(path, form.Body(), answer);
    return answer;
}

// The ids (member key) of the objects of a data array.
std::vector<int> IdsOf(const Json::Value& list, const char* key)
{
    std::vector<int> ids;
    if (list.isArray())
        for (const Json::Value& item : list)
            ids.push_back(item[key].asInt());
    return ids;
}

bool Holds(const std::vector<int>& ids, int id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// An add of one user as the entry dialog sends it.
ApiAnswer AddUser(int company, const char* mobile, const char* role)
{
    Json::Value user(Json::objectValue);
    user["department"] = "销售部";
    user["email"] = "";
    user["mobile"] = mobile;
    user["name"] = "新同事";
    user["quota"] = "{}";
    user["userRole"] = role;
    Json::Value obj(Json::objectValue);
    obj["orgId"] = company;
    obj["users"].append(user);
    return Post("/users/addUser", CloudForm().Add("obj", QString::fromStdString(CompactJson(obj))));
}

// A change of a user as the company and employee page sends it: the stored record with the given
// role and name.
ApiAnswer UpdateUser(World& w, int uid, const std::string& role, const std::string& name)
{
    const StandinUser user = *w.state.UserByUid(uid);
    return Post("/users/updateUser", CloudForm()
                                         .Add("uid", uid)
                                         .Add("userRole", QString::fromStdString(role))
                                         .Add("department", QString::fromStdString(user.department))
                                         .Add("name", QString::fromStdString(name))
                                         .Add("mobile", QString::fromStdString(user.mobile))
                                         .Add("quota", QStringLiteral("{}"))
                                         .Add("orgId", user.orgId)
                                         .Add("email", QString::fromStdString(user.email)));
}

// One path for both kinds of invoice; angle 90 is what purRotated and archiveRotated look for.
ApiAnswer ChangeAngle(int invId)
{
    return Post("/common/changeAngle", CloudForm().Add("invId", invId).Add("angle", 90));
}

// Sends the world's grant session and the fixed code. Without a prepare step the session is empty.
ApiAnswer Deletion(World& w, int uid, int invId)
{
    return Post("/invoices/deleteInvoices", CloudForm()
                                                .Add("uid", uid)
                                                .Add("invIds", invId)
                                                .Add("mobileCode", QString::fromLatin1(kSmsCode))
                                                .Add("session", QString::fromStdString(w.session)));
}

// Only claimant, company and name come from the cell; the rest are fixed values of a travel form.
ApiAnswer CreateBill(int claimant, int company, const char* billName)
{
    return Post("/invoicereim/createdBill", CloudForm()
                                                .Add("uid", claimant)
                                                .Add("userName", QStringLiteral("报销人"))
                                                .Add("orgId", company)
                                                .Add("department", QStringLiteral("销售部"))
                                                .Add("subId", 0)
                                                .Add("subName", QString())
                                                .Add("billName", QString::fromUtf8(billName))
                                                .Add("reimbursementType", 2)
                                                .Add("year", QStringLiteral("2024"))
                                                .Add("month", QStringLiteral("8")));
}

// Moves a form to a claimant with fixed other fields and an empty invoice list.
ApiAnswer JumpBill(int bid, int claimant)
{
    return Post("/invoicereim/jumpBill", CloudForm()
                                             .Add("bid", bid)
                                             .Add("uid", claimant)
                                             .Add("userName", QStringLiteral("报销人"))
                                             .Add("department", QStringLiteral("总经办"))
                                             .Add("billName", QStringLiteral("改过的报销单"))
                                             .Add("reimbursementType", 2)
                                             .Add("invIds", QString())
                                             .Add("year", QStringLiteral("2024"))
                                             .Add("month", QStringLiteral("5"))
                                             .Add("delflag", 0));
}

// One row of a matrix: the rule text is printed when the verdict differs.
struct Cell {
    const char* rule;
    Caller caller;
    std::function<ApiAnswer(World&)> act;
    // True when the action took effect (state changed, or the guarded data came back).
    std::function<bool(World&, const ApiAnswer&)> tookEffect;
    // The value tookEffect must return. When it is true, the answer code must also be 0.
    bool allowed;
    // Run before the caller's token is set (with tokens of its own choosing).
    std::function<void(World&)> prepare = nullptr;
};

class StandinAccessMatrixTest : public StandinTest {
protected:
    // The fixture's extra people and records on a fresh stand-in.
    World Populate()
    {
        World w(State());
        w.secondAdminUid = AddDemoUser("钱主管", "13800000012", "管理员权限").uid;
        const StandinUser gone = AddDemoUser("吴前任", "13800000013", "财务权限");
        w.deletedUid = gone.uid;
        // The token is issued while the user is live, and the user is then deleted.
        w.deletedToken = State().IssueToken(gone.uid);
        State().DeleteUser(gone.uid);
        // Must come before the purchase rows, because the third row needs the second
        // organisation's id and administrator.
        RegisterOther(w);
        auto& store = State().Extension<StandinInvoiceStore>();
        store.Add(PurchaseRow(kFinancePur, kOrg, kFinanceUid));
        store.Add(PurchaseRow(kEmployeePur, kOrg, kEmployeeUid));
        store.Add(PurchaseRow(kOtherOrgPur, w.otherOrg, w.otherAdminUid));
        return w;
    }

    void SignAs(World& w, Caller caller)
    {
        // Cleared for every caller, so one cell's forced logout does not carry into the next.
        g_bForcedLogout = false;
        std::string token;
        switch (caller) {
        case Caller::NoToken:
            break;
        case Caller::Forged:
            // A 32-character hex token that no IssueToken call here produced.
            token = "0123456789abcdef0123456789abcdef";
            break;
        case Caller::Super:
            token = State().IssueToken(kSuperUid);
            break;
        case Caller::Admin:
            token = State().IssueToken(kAdminUid);
            break;
        case Caller::Finance:
            token = State().IssueToken(kFinanceUid);
            break;
        case Caller::Employee:
            token = State().IssueToken(kEmployeeUid);
            break;
        case Caller::OtherAdmin:
            token = State().IssueToken(w.otherAdminUid);
            break;
        case Caller::Deleted:
            token = w.deletedToken;
            break;
        }
        // An empty token is installed for NoToken.
        SetCloudAccessToken(QString::fromStdString(token));
    }

    // The administrator asks for a deletion code (kept in the world's session).
    void AskForCode(World& w)
    {
        SignAs(w, Caller::Admin);
        State().SetNextSmsCode(kSmsCode);
        // If the request fails, the data has no session and w.session becomes empty.
        w.session = Post("/invoices/getMobileCode",
                         CloudForm().Add("uid", kAdminUid).Add("mobile", QString::fromLatin1(kAdmin)))
                        .Data()["session"]
                        .asString();
    }

    // The administrator asks for a deletion code and confirms it.
    void PrepareGrant(World& w)
    {
        AskForCode(w);
        const ApiAnswer check =
            Post("/invoices/checkMobileCode", CloudForm()
                                                  .Add("session", QString::fromStdString(w.session))
                                                  .Add("mobileCode", QString::fromLatin1(kSmsCode)));
        // A fatal assertion in this helper returns only from the helper; the cell still runs
        // afterwards.
        ASSERT_EQ(check.code, 0) << check.msg;
    }

    void Run(const std::vector<Cell>& cells)
    {
        for (const Cell& cell : cells) {
            StandinTest::TearDown();
            StandinTest::SetUp();
            World w = Populate();
            if (cell.prepare)
                cell.prepare(w);
            SignAs(w, cell.caller);
            const ApiAnswer answer = cell.act(w);
            // Judged by effect, so a refusal that still changed state, or data handed back despite
            // an error code, fails here.
            EXPECT_EQ(cell.tookEffect(w, answer), cell.allowed)
                << cell.rule << " (code " << answer.code << ")";
            if (cell.allowed) {
                EXPECT_EQ(answer.code, 0) << cell.rule << ": " << answer.msg;
            }
        }
        // Lowered after the last cell, so the fixture's teardown and later tests start with it
        // clear.
        g_bForcedLogout = false;
    }

private:
    // Adds a user to the demo organisation in department 1 with the demo password, and returns the
    // stored record with its assigned uid.
    StandinUser AddDemoUser(const char* name, const char* mobile, const char* role)
    {
        StandinUser user;
        user.name = name;
        user.mobile = mobile;
        user.password = "demo1234";
        user.userRole = role;
        user.orgId = kOrg;
        user.organisation = kOrg;
        user.orgName = State().OrgName();
        user.depId = 1;
        user.department = "总经办";
        return State().AddUser(user);
    }

    // A second organisation, registered as the client registers one.
    void RegisterOther(World& w)
    {
        // Registered through the same flow as the client, then read back by mobile to learn the
        // new uid and organisation.
        RegisterOrganisation(kOtherMobile);
        const StandinUser other = *State().UserByMobile(kOtherMobile);
        w.otherAdminUid = other.uid;
        w.otherOrg = other.organisation;
    }

    // A minimal purchase row; angle starts at 0, so a rotation to 90 is visible.
    static Json::Value PurchaseRow(int purId, int org, int uid)
    {
        Json::Value row(Json::objectValue);
        row["purId"] = purId;
        row["orgId"] = org;
        row["uid"] = uid;
        row["angle"] = 0;
        return row;
    }
};

TEST_F(StandinAccessMatrixTest, OrganisationIdsNeverNameASeededCompany)
{
    World w = Populate();
    // The registered organisation's id must not equal either seeded company id.
    EXPECT_NE(w.otherOrg, kOrg);
    EXPECT_NE(w.otherOrg, kSecondCompany);
    // The new organisation's own first company carries its id; no seeded company is reachable.
    EXPECT_TRUE(w.HasCompany(w.otherOrg, w.otherOrg));
    EXPECT_FALSE(w.HasCompany(w.otherOrg, kOrg));
    EXPECT_FALSE(w.HasCompany(w.otherOrg, kSecondCompany));
}

TEST_F(StandinAccessMatrixTest, SessionsAndTheUserPaths)
{
    const auto listsFinance = [](World&, const ApiAnswer& a) {
        // Finance's uid among the listed users counts as the list having come back.
        return Holds(IdsOf(a.Data()["users"], "uid"), kFinanceUid);
    };
    const auto getUsers = [](World&) {
        return Post("/users/getUsers", CloudForm()
                                           .Add("orgId", QStringLiteral("1001,1002,"))
                                           .Add("userRole", QString())
                                           .Add("name", QString())
                                           .Add("page", 1)
                                           .Add("length", 50));
    };
    // Factories: each call makes an action or predicate for the given uid, so cells read as one
    // line each.
    const auto readUser = [](int uid) {
        return [uid](World&) { return Post("/users/getUserInfo", CloudForm().Add("uid", uid)); };
    };
    const auto gotUser = [](int uid) {
        return [uid](World&, const ApiAnswer& a) { return a.Data()["uid"].asInt() == uid; };
    };
    const auto added = [](const char* mobile) {
        // A user stored under the mobile means the add took effect, whatever the answer said.
        return [mobile](World& w, const ApiAnswer&) { return w.state.UserByMobile(mobile).has_value(); };
    };
    const auto roleIs = [](int uid, const char* role) {
        return [uid, role](World& w, const ApiAnswer&) { return w.Role(uid) == role; };
    };
    const auto nameIs = [](int uid, const char* name) {
        return [uid, name](World& w, const ApiAnswer&) { return w.state.UserByUid(uid)->name == name; };
    };
    const auto deleted = [](int uid) {
        return [uid](World& w, const ApiAnswer&) { return w.IsDeleted(uid); };
    };
    const auto deleteUser = [](int uid) {
        return [uid](World&) { return Post("/users/deleteUser", CloudForm().Add("uid", uid)); };
    };
    Run({
        // Only a live session of the stand-in reaches any guarded path.
        {"no token lists no users", Caller::NoToken, getUsers, listsFinance, false},
        {"a forged token lists no users", Caller::Forged, getUsers, listsFinance, false},
        {"a deleted user's old token lists no users", Caller::Deleted, getUsers, listsFinance, false},
        // The user list: the three staff roles of the organisation, nobody else.
        {"the super administrator lists users", Caller::Super, getUsers, listsFinance, true},
        {"finance lists users", Caller::Finance, getUsers, listsFinance, true},
        {"an employee lists no users", Caller::Employee, getUsers, listsFinance, false},
        {"another organisation's administrator lists none of the demo's", Caller::OtherAdmin, getUsers,
         listsFinance, false},
        // Reading one user: one's own record always, others' for the staff roles of its organisation.
        {"an employee reads its own record", Caller::Employee, readUser(kEmployeeUid), gotUser(kEmployeeUid),
         true},
        {"an employee reads nobody else's record", Caller::Employee, readUser(kFinanceUid),
         gotUser(kFinanceUid), false},
        {"finance reads a claimant's record", Caller::Finance, readUser(kEmployeeUid), gotUser(kEmployeeUid),
         true},
        {"another organisation's administrator reads no demo user", Caller::OtherAdmin, readUser(kFinanceUid),
         gotUser(kFinanceUid), false},
        // Adding: the super administrator adds administrators and finance, an administrator only
        // finance, into a company of its own organisation.
        {"the super administrator adds an administrator", Caller::Super,
         [](World&) { return AddUser(kOrg, "13900000031", "管理员权限"); }, added("13900000031"), true},
        {"nobody adds a second super administrator", Caller::Super,
         [](World&) { return AddUser(kOrg, "13900000032", "超级管理员权限"); }, added("13900000032"), false},
        {"an administrator adds finance into the second company", Caller::Admin,
         [](World&) { return AddUser(kSecondCompany, "13900000033", "财务权限"); }, added("13900000033"),
         true},
        {"an administrator adds no administrator", Caller::Admin,
         [](World&) { return AddUser(kOrg, "13900000034", "管理员权限"); }, added("13900000034"), false},
        {"finance adds no users", Caller::Finance,
         [](World&) { return AddUser(kOrg, "13900000035", "财务权限"); }, added("13900000035"), false},
        {"an employee adds no users", Caller::Employee,
         [](World&) { return AddUser(kOrg, "13900000036", "财务权限"); }, added("13900000036"), false},
        {"a role outside the four is never added", Caller::Super,
         [](World&) { return AddUser(kOrg, "13900000037", "审计权限"); }, added("13900000037"), false},
        {"another organisation's company id in the body is refused", Caller::OtherAdmin,
         [](World&) { return AddUser(kOrg, "13900000038", "财务权限"); }, added("13900000038"), false},
        // Changing: the entry dialog's table, on the server.
        {"the super administrator does not demote itself", Caller::Super,
         [](World& w) { return UpdateUser(w, kSuperUid, "管理员权限", "王总"); },
         roleIs(kSuperUid, "管理员权限"), false},
        {"the super administrator promotes nobody to super administrator", Caller::Super,
         [](World& w) { return UpdateUser(w, kAdminUid, "超级管理员权限", "李经理"); },
         roleIs(kAdminUid, "超级管理员权限"), false},
        {"the super administrator makes an administrator finance", Caller::Super,
         [](World& w) { return UpdateUser(w, kAdminUid, "财务权限", "李经理"); },
         roleIs(kAdminUid, "财务权限"), true},
        {"a role outside the four is never stored", Caller::Super,
         [](World& w) { return UpdateUser(w, kFinanceUid, "审计权限", "赵会计"); },
         roleIs(kFinanceUid, "审计权限"), false},
        {"an administrator renames no other administrator", Caller::Admin,
         [](World& w) { return UpdateUser(w, w.secondAdminUid, "管理员权限", "钱总监"); },
         [](World& w, const ApiAnswer&) { return w.state.UserByUid(w.secondAdminUid)->name == "钱总监"; },
         false},
        {"an administrator renames no super administrator", Caller::Admin,
         [](World& w) { return UpdateUser(w, kSuperUid, "超级管理员权限", "王董"); },
         nameIs(kSuperUid, "王董"), false},
        {"an administrator promotes no finance user", Caller::Admin,
         [](World& w) { return UpdateUser(w, kFinanceUid, "管理员权限", "赵会计"); },
         roleIs(kFinanceUid, "管理员权限"), false},
        {"an administrator renames itself", Caller::Admin,
         [](World& w) { return UpdateUser(w, kAdminUid, "管理员权限", "李总监"); },
         nameIs(kAdminUid, "李总监"), true},
        {"finance renames itself", Caller::Finance,
         [](World& w) { return UpdateUser(w, kFinanceUid, "财务权限", "赵主管"); },
         nameIs(kFinanceUid, "赵主管"), true},
        {"another organisation's administrator changes no demo user", Caller::OtherAdmin,
         [](World& w) { return UpdateUser(w, kFinanceUid, "财务权限", "被改名"); },
         nameIs(kFinanceUid, "被改名"), false},
        // Deleting: the delete matrix, never oneself, never across organisations.
        {"the super administrator does not delete itself", Caller::Super, deleteUser(kSuperUid),
         deleted(kSuperUid), false},
        {"an administrator deletes no other administrator", Caller::Admin,
         [](World& w) { return Post("/users/deleteUser", CloudForm().Add("uid", w.secondAdminUid)); },
         [](World& w, const ApiAnswer&) { return w.IsDeleted(w.secondAdminUid); }, false},
        {"an administrator deletes finance", Caller::Admin, deleteUser(kFinanceUid), deleted(kFinanceUid),
         true},
        {"finance deletes an employee", Caller::Finance, deleteUser(kEmployeeUid), deleted(kEmployeeUid),
         true},
        {"finance deletes no finance user", Caller::Finance, deleteUser(kFinanceUid), deleted(kFinanceUid),
         false},
        {"another organisation's administrator deletes no demo user", Caller::OtherAdmin,
         deleteUser(kEmployeeUid), deleted(kEmployeeUid), false},
        {"a deleted user's old token deletes nobody", Caller::Deleted, deleteUser(kEmployeeUid),
         deleted(kEmployeeUid), false},
        // Departments and the company directory by an "orgId" of the body.
        {"departments of another organisation's company come back empty", Caller::OtherAdmin,
         [](World&) { return Post("/users/getDepartments", CloudForm().Add("orgId", kOrg)); },
         [](World&, const ApiAnswer& a) { return a.Data().size() > 0; }, false},
        {"finance reads its company's departments", Caller::Finance,
         [](World&) { return Post("/users/getDepartments", CloudForm().Add("orgId", kOrg)); },
         [](World&, const ApiAnswer& a) { return a.Data().size() > 0; }, true},
    });
}

TEST_F(StandinAccessMatrixTest, SettingsCompaniesAndTemplates)
{
    const auto blacklist = [](World&) {
        // No orgId is sent, so the blacklist goes to the caller's own organisation; only the
        // demo's blacklist is checked.
        return Post("/setups/updorgBlacklist", CloudForm().Add("orgBlacklist", QStringLiteral("恶意公司")));
    };
    const auto demoBlacklisted = [](World& w, const ApiAnswer&) {
        return w.OrgBlacklist(kOrg) == "恶意公司";
    };
    const auto saveCompany = [](World&) {
        // Sent without an orgId as well; the predicate looks for the name among the demo's
        // companies.
        return Post("/setups/saveOrgSetups",
                    CloudForm().Add("orgName", QStringLiteral("新分公司")).Add("setId", 11));
    };
    const auto demoCompanyAdded = [](World& w, const ApiAnswer&) {
        return w.HasCompanyNamed(kOrg, "新分公司");
    };
    const auto deleteSecond = [](World&) {
        return Post("/setups/delOrgSetups", CloudForm().Add("orgId", kSecondCompany));
    };
    // The second company gone from the demo's list means the delete took effect.
    const auto secondGone = [](World& w, const ApiAnswer&) { return !w.HasCompany(kOrg, kSecondCompany); };
    const auto getTemplates = [](World&) {
        return Post("/setups/getTemplate", CloudForm().Add("orgId", kOrg).Add("isWhat", 0));
    };
    const auto listsDemoTemplate = [](World&, const ApiAnswer& a) {
        // The template data is read as an array of objects with an "id" member.
        return Holds(IdsOf(a.Data(), "id"), kDemoTemplate);
    };
    // Takes the company to send, so cells can try both the demo's id and the caller's own
    // organisation id.
    const auto renameTemplate = [](int company) {
        return [company](World&) {
            return Post("/setups/updateExpTemplate", CloudForm()
                                                         .Add("id", kDemoTemplate)
                                                         .Add("orgId", company)
                                                         .Add("isWhat", 1)
                                                         .Add("name", QStringLiteral("被改的模板"))
                                                         .Add("invTypeList", QString())
                                                         .Add("template", QString())
                                                         .Add("isByGoodsExport", 0)
                                                         .Add("exportRules", QString()));
        };
    };
    const auto templateRenamed = [](World& w, const ApiAnswer&) {
        return w.Template(kDemoTemplate)["name"].asString() == "被改的模板";
    };
    const auto deleteTemplate = [](int company) {
        return [company](World&) {
            return Post("/setups/delTemplate", CloudForm().Add("id", kDemoTemplate).Add("orgId", company));
        };
    };
    // The demo template counts as deleted when World::Template finds no row with its id.
    const auto templateGone = [](World& w, const ApiAnswer&) { return w.Template(kDemoTemplate).isNull(); };
    Run({
        // Settings: finance and the administrators change their organisation's, nobody another's.
        {"finance saves a setting", Caller::Finance, blacklist, demoBlacklisted, true},
        {"an administrator saves a setting", Caller::Admin, blacklist, demoBlacklisted, true},
        {"an employee saves no setting", Caller::Employee, blacklist, demoBlacklisted, false},
        {"no token saves no setting", Caller::NoToken, blacklist, demoBlacklisted, false},
        {"another organisation's administrator changes only its own settings", Caller::OtherAdmin, blacklist,
         demoBlacklisted, false},
        // Companies: finance manages them too; another organisation reaches none of the demo's.
        {"finance adds a company", Caller::Finance, saveCompany, demoCompanyAdded, true},
        {"an employee adds no company", Caller::Employee, saveCompany, demoCompanyAdded, false},
        {"finance deletes a company", Caller::Finance, deleteSecond, secondGone, true},
        {"another organisation's administrator deletes no demo company", Caller::OtherAdmin, deleteSecond,
         secondGone, false},
        {"another organisation's administrator sees only its own companies", Caller::OtherAdmin,
         [](World&) { return Post("/setups/selOrgSetups", CloudForm()); },
         [](World&, const ApiAnswer& a) { return Holds(IdsOf(a.Data(), "orgId"), kOrg); }, false},
        // Export templates: read, changed and deleted within the caller's organisation only.
        {"finance reads the organisation's templates", Caller::Finance, getTemplates, listsDemoTemplate,
         true},
        {"another organisation's administrator reads no demo template", Caller::OtherAdmin, getTemplates,
         listsDemoTemplate, false},
        {"finance changes a template", Caller::Finance, renameTemplate(kOrg), templateRenamed, true},
        {"an employee changes no template", Caller::Employee, renameTemplate(kOrg), templateRenamed, false},
        {"another organisation's administrator changes no demo template by the demo's company",
         Caller::OtherAdmin, renameTemplate(kOrg), templateRenamed, false},
        {"another organisation's administrator changes no demo template by its own company",
         Caller::OtherAdmin, [renameTemplate](World& w) { return renameTemplate(w.otherOrg)(w); },
         templateRenamed, false},
        {"an administrator deletes a template", Caller::Admin, deleteTemplate(kOrg), templateGone, true},
        {"another organisation's administrator deletes no demo template", Caller::OtherAdmin,
         [deleteTemplate](World& w) { return deleteTemplate(w.otherOrg)(w); }, templateGone, false},
    });
}

TEST_F(StandinAccessMatrixTest, InvoicesPurchaseInvoicesAndAttachments)
{
    const auto getPur = [](World&) {
        return Post("/invoicepur/getPur", CloudForm().Add("page", 1).Add("length", 50));
    };
    const auto listsFinancePur = [](World&, const ApiAnswer& a) {
        // Used for the employee with the expectation false, so the employee's list must not
        // include finance's invoice.
        return Holds(IdsOf(a.Data()["purs"], "purId"), kFinancePur);
    };
    const auto listsOwnPur = [](World&, const ApiAnswer& a) {
        return Holds(IdsOf(a.Data()["purs"], "purId"), kEmployeePur);
    };
    const auto deletePur = [](int purId) {
        // The purchase id travels in the invIds field.
        return [purId](World&) { return Post("/invoicepur/deletePur", CloudForm().Add("invIds", purId)); };
    };
    const auto purGone = [](int purId) {
        return [purId](World& w, const ApiAnswer&) { return !Holds(w.PurchaseIds(), purId); };
    };
    const auto putIn = [](int purId) {
        // Archiving takes the invoice out of the purchase list, so purGone serves as its effect
        // check too.
        return [purId](World&) { return Post("/invoicepur/putIn", CloudForm().Add("invIds", purId)); };
    };
    const auto rotate = [](int invId) { return [invId](World&) { return ChangeAngle(invId); }; };
    const auto purRotated = [](int purId) {
        return [purId](World& w, const ApiAnswer&) { return w.Purchase(purId)["angle"].asInt() == 90; };
    };
    const auto archiveRotated = [](int invId) {
        return [invId](World& w, const ApiAnswer&) { return w.Archive(invId)["angle"].asInt() == 90; };
    };
    const auto getInvoices = [](World&) {
        return Post("/invoices/getInvoices", CloudForm().Add("page", 1).Add("length", 50));
    };
    const auto listsArchive = [](int invId) {
        return [invId](World&, const ApiAnswer& a) {
            return Holds(IdsOf(a.Data()["invoices"], "invId"), invId);
        };
    };
    const auto annex = [](World&) {
        // Asks for the attachments of the finance clerk's archive row, which the employee must not
        // get.
        return Post("/invoicepur/selAnnex", CloudForm().Add("annexid", kFinanceArchive));
    };
    const auto gotAnnex = [](World&, const ApiAnswer& a) { return a.Data().size() > 0; };
    const auto recheck = [](World&) {
        return Post("/invoices/verInvoicesMgt",
                    CloudForm().Add("invIds", kFinanceArchive).Add("orgId", kOrg));
    };
    const auto rechecked = [](World& w, const ApiAnswer&) {
        // Re-checking took effect when the row's veragainState value becomes 1.
        return w.Archive(kFinanceArchive)["veragainState"]["value"].asInt() == 1;
    };
    Run({
        // Purchase invoices: employees reach their own, finance and administrators the organisation's.
        {"an employee lists only its own purchase invoices", Caller::Employee, getPur, listsFinancePur,
         false},
        {"an employee lists its own purchase invoices", Caller::Employee, getPur, listsOwnPur, true},
        {"finance lists the organisation's purchase invoices", Caller::Finance, getPur, listsOwnPur, true},
        {"another organisation's administrator lists none of the demo's", Caller::OtherAdmin, getPur,
         listsOwnPur, false},
        {"no token lists no purchase invoices", Caller::NoToken, getPur, listsOwnPur, false},
        {"an employee deletes its own purchase invoice", Caller::Employee, deletePur(kEmployeePur),
         purGone(kEmployeePur), true},
        {"an employee deletes nobody else's purchase invoice", Caller::Employee, deletePur(kFinancePur),
         purGone(kFinancePur), false},
        {"an administrator deletes the employee's purchase invoice", Caller::Admin, deletePur(kEmployeePur),
         purGone(kEmployeePur), true},
        {"another organisation's administrator deletes no demo purchase invoice", Caller::OtherAdmin,
         deletePur(kEmployeePur), purGone(kEmployeePur), false},
        {"an employee archives nobody else's purchase invoice", Caller::Employee, putIn(kFinancePur),
         purGone(kFinancePur), false},
        {"finance archives the employee's purchase invoice", Caller::Finance, putIn(kEmployeePur),
         purGone(kEmployeePur), true},
        // Rotation checks the invoice's organisation and owner like the other invoice paths.
        {"an employee rotates its own purchase invoice", Caller::Employee, rotate(kEmployeePur),
         purRotated(kEmployeePur), true},
        {"an employee rotates nobody else's purchase invoice", Caller::Employee, rotate(kFinancePur),
         purRotated(kFinancePur), false},
        {"another organisation's administrator rotates no demo purchase invoice", Caller::OtherAdmin,
         rotate(kFinancePur), purRotated(kFinancePur), false},
        {"a deleted user's old token rotates nothing", Caller::Deleted, rotate(kFinancePur),
         purRotated(kFinancePur), false},
        {"an employee rotates its own archived invoice", Caller::Employee, rotate(kEmployeeArchive),
         archiveRotated(kEmployeeArchive), true},
        {"an employee rotates nobody else's archived invoice", Caller::Employee, rotate(kFinanceArchive),
         archiveRotated(kFinanceArchive), false},
        {"finance rotates an archived invoice of the organisation", Caller::Finance, rotate(kEmployeeArchive),
         archiveRotated(kEmployeeArchive), true},
        {"another organisation's administrator rotates no demo archived invoice", Caller::OtherAdmin,
         rotate(kEmployeeArchive), archiveRotated(kEmployeeArchive), false},
        // The invoice archive and its attachments.
        {"an employee lists its own archived invoices", Caller::Employee, getInvoices,
         listsArchive(kEmployeeArchive), true},
        {"an employee lists nobody else's archived invoices", Caller::Employee, getInvoices,
         listsArchive(kFinanceArchive), false},
        {"finance lists the organisation's archive", Caller::Finance, getInvoices,
         listsArchive(kEmployeeArchive), true},
        {"another organisation's administrator lists none of the demo's archive", Caller::OtherAdmin,
         getInvoices, listsArchive(kEmployeeArchive), false},
        {"an employee reads nobody else's attachments", Caller::Employee, annex, gotAnnex, false},
        {"finance reads the organisation's attachments", Caller::Finance, annex, gotAnnex, true},
        {"another organisation's administrator reads no demo attachment", Caller::OtherAdmin, annex, gotAnnex,
         false},
        // Re-checking: staff of the organisation, through a company of their own.
        {"finance re-checks an archived invoice", Caller::Finance, recheck, rechecked, true},
        {"an employee re-checks nothing", Caller::Employee, recheck, rechecked, false},
        {"another organisation's administrator re-checks no demo invoice", Caller::OtherAdmin, recheck,
         rechecked, false},
        {"the deletion number of another organisation's company stays hidden", Caller::OtherAdmin,
         [](World&) { return Post("/invoices/getMobile", CloudForm().Add("orgId", kOrg)); },
         [](World&, const ApiAnswer& a) { return !a.Data()["mobile"].asString().empty(); }, false},
    });
}

TEST_F(StandinAccessMatrixTest, TheDeletionGrantBelongsToItsUserForTenMinutes)
{
    const auto deleteArchived = [](int uid) {
        return [uid](World& w) { return Deletion(w, uid, kFinanceArchive); };
    };
    const auto archivedGone = [](World& w, const ApiAnswer&) { return w.Archive(kFinanceArchive).isNull(); };
    // Both prepare steps sign in as the administrator, then Run signs in as the cell's caller.
    const auto grant = [this](World& w) { PrepareGrant(w); };
    const auto ask = [this](World& w) { AskForCode(w); };
    Run({
        {"the user who confirmed the code deletes with it", Caller::Admin, deleteArchived(kAdminUid),
         archivedGone, true, grant},
        {"the super administrator cannot use the administrator's grant", Caller::Super,
         deleteArchived(kSuperUid), archivedGone, false, grant},
        {"another organisation's administrator cannot use the grant", Caller::OtherAdmin,
         [](World& w) { return Deletion(w, w.otherAdminUid, kFinanceArchive); }, archivedGone, false, grant},
        {"finance holds no deletion right", Caller::Finance, deleteArchived(kFinanceUid), archivedGone, false,
         grant},
        {"the grant ends after 600 seconds", Caller::Admin, deleteArchived(kAdminUid), archivedGone, false,
         [this](World& w) {
             PrepareGrant(w);
             w.state.SetFixedTimeMs(w.state.NowMs() + 600 * 1000);
         }},
        {"an unconfirmed code grants nothing", Caller::Admin, deleteArchived(kAdminUid), archivedGone, false,
         ask},
        {"only the user who asked for the code confirms it", Caller::Super,
         [](World& w) {
             // The super administrator tries to confirm the administrator's code with the
             // administrator's session.
             return Post("/invoices/checkMobileCode", CloudForm()
                                                          .Add("session", QString::fromStdString(w.session))
                                                          .Add("mobileCode", QString::fromLatin1(kSmsCode)));
         },
         [](World&, const ApiAnswer& a) { return a.code == 0; }, false, ask},
    });
}

TEST_F(StandinAccessMatrixTest, FormsAndTheirClaimants)
{
    const auto formNamed = [](const char* name) {
        return [name](World& w, const ApiAnswer&) { return w.HasFormNamed(name); };
    };
    const auto claimantIs = [](int uid) {
        // Reads the claimant uid of the administrator's unsubmitted form.
        return [uid](World& w, const ApiAnswer&) { return w.FormHead(kAdminOpenForm)["uid"].asInt() == uid; };
    };
    const auto getReim = [](int bid) {
        return [bid](World&) { return Post("/invoicereim/getReim", CloudForm().Add("bid", bid)); };
    };
    const auto gotRows = [](World&, const ApiAnswer& a) { return a.Data().size() > 0; };
    const auto pass = [](World&) {
        return Post("/reimbillManage/doPass", CloudForm().Add("bid", kEmployeeForm));
    };
    const auto passed = [](World& w, const ApiAnswer&) {
        // The waiting form counts as approved when its state value equals kFormApproved.
        return w.FormHead(kEmployeeForm)["reimbursementState"]["val"].asInt() == kFormApproved;
    };
    Run({
        // A form's claimant is a live user of the form's organisation, at creation and on change.
        {"a form for a claimant of the organisation is created", Caller::Finance,
         [](World&) { return CreateBill(kEmployeeUid, kOrg, "八月费用"); }, formNamed("八月费用"), true},
        {"no form for another organisation's claimant", Caller::Finance,
         [](World& w) { return CreateBill(w.otherAdminUid, kOrg, "八月费用"); }, formNamed("八月费用"),
         false},
        {"no form for a deleted claimant", Caller::Finance,
         [](World& w) { return CreateBill(w.deletedUid, kOrg, "八月费用"); }, formNamed("八月费用"), false},
        {"no form in another organisation's company", Caller::Finance,
         [](World& w) { return CreateBill(kEmployeeUid, w.otherOrg, "八月费用"); }, formNamed("八月费用"),
         false},
        {"the owner moves its form to another claimant of the organisation", Caller::Admin,
         [](World&) { return JumpBill(kAdminOpenForm, kFinanceUid); }, claimantIs(kFinanceUid), true},
        {"the owner moves its form to no claimant of another organisation", Caller::Admin,
         [](World& w) { return JumpBill(kAdminOpenForm, w.otherAdminUid); },
         [](World& w, const ApiAnswer&) {
             return w.FormHead(kAdminOpenForm)["uid"].asInt() == w.otherAdminUid;
         },
         false},
        {"the owner moves its form to no deleted claimant", Caller::Admin,
         [](World& w) { return JumpBill(kAdminOpenForm, w.deletedUid); },
         [](World& w, const ApiAnswer&) { return w.FormHead(kAdminOpenForm)["uid"].asInt() == w.deletedUid; },
         false},
        {"nobody but the owner changes a form", Caller::Finance,
         [](World&) { return JumpBill(kAdminOpenForm, kFinanceUid); }, claimantIs(kFinanceUid), false},
        // Reading and approving forms.
        {"an employee reads its own form", Caller::Employee, getReim(kEmployeeForm), gotRows, true},
        {"an employee reads nobody else's form", Caller::Employee, getReim(kAdminOpenForm), gotRows, false},
        {"finance reads a form of the organisation", Caller::Finance, getReim(kEmployeeForm), gotRows, true},
        {"another organisation's administrator reads no demo form", Caller::OtherAdmin,
         getReim(kEmployeeForm), gotRows, false},
        {"finance approves a waiting form", Caller::Finance, pass, passed, true},
        {"an employee approves nothing", Caller::Employee, pass, passed, false},
        {"another organisation's administrator approves no demo form", Caller::OtherAdmin, pass, passed,
         false},
    });
}

} // namespace
