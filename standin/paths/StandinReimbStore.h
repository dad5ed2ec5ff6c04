#pragma once

#include "standin/StandinRequest.h"

#include <cstdint>
#include <json/json.h>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class StandinState;

// A reimbursement form on the stand-in. head holds the members of a form object as the form
// lists answer them; invoices the form's rows as the form's invoice list answers them.
struct StandinForm {
    Json::Value head;
    int creatorUid = 0;
    int organisation = 0;
    std::string year;
    std::string month;
    std::vector<Json::Value> invoices;

    int Bid() const { return head["bid"].asInt(); }
    int State() const { return head["reimbursementState"]["val"].asInt(); }
    void SetState(int state);
    std::string Label() const { return year + "-" + month; }
    // The creator and the claimant own the form.
    bool IsOwner(const StandinUser& user) const;
    Json::Value* FindInvoice(int reimbId);
};

// An SMS session of the archive's deletions: asked for by one user of one organisation, and a
// grant to that user alone once the user confirmed its code, for as long as the client keeps it.
struct StandinDeletionGrant {
    int organisation = 0;
    int uid = 0;
    std::string mobile;
    std::string code;             // the confirmed code; empty until confirmed
    std::int64_t confirmedMs = 0; // the stand-in's clock at the confirmation
};
constexpr std::int64_t kDeletionGrantMs = 600 * 1000;

// Form states and invoice states.
enum StandinFormState { kFormNotSubmitted = 1, kFormWaiting = 2, kFormRejected = 3, kFormApproved = 4 };

// The reimbursement forms, the cloud invoice archive and the SMS sessions of deletions, seeded
// from "reimbursements.json". Callers lock `mutex` while they read or change the members.
struct StandinReimbStore {
    std::mutex mutex;
    bool seeded = false;
    std::map<int, StandinForm> forms;
    std::vector<Json::Value> archive;                           // invoice objects of the archive list
    std::map<std::string, StandinDeletionGrant> deletionGrants; // by SMS session
    std::vector<Json::Value> scanReports;
    std::vector<Json::Value> registrations;
    // Re-checks in progress: archive invoice id to the getInvoices calls left before its
    // veragainState turns from 1 (re-checking) to 2.
    std::map<int, int> rechecksPending;
    int recheckAfterCalls = 3;
    int nextBid = 500;
    int nextReimbId = 9000;
    int reviewReads = 1; // reads of a form before its new rows leave "审核中..."

    // A new form row: reimbId, state "未提交" and the given members.
    Json::Value NewInvoice(Json::Value members);
};

// The store of the server, seeded on first use.
StandinReimbStore& ReimbStore(StandinState& state);

// The form states a change on a form accepts.
enum class FormStates { Any, Editable, NotSubmitted };

// The form of bid when the user owns it and its state is accepted; otherwise null with the
// refusal to answer.
StandinForm* OwnedForm(StandinReimbStore& store, const StandinUser& user, int bid, FormStates states,
                       std::string& refusal);

// Approvers: the roles that may sign in to review forms, of the form's organisation.
bool IsApprover(const StandinRequest& request, int organisation);

// The data of a time-node answer: the labels joined by "#" and each label's state.
Json::Value TimeNodeData(const std::map<std::string, int>& nodes);

// Stores the angle of a form's invoice row for the form's owner or an approver of its
// organisation.
enum class RowAngleChange { Stored, Refused, NoSuchRow };
RowAngleChange SetFormRowAngle(StandinState& state, const StandinRequest& request, int reimbId, int angle);

// Comma-separated ids as integers (pieces that are not numbers are skipped).
std::vector<int> ParseIds(const std::string& ids);
