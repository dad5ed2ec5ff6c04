#pragma once

#include <json/json.h>
#include <map>
#include <mutex>

class StandinState;

// One organisation's settings on the stand-in: its companies, invoice settings, users' quotas,
// departments and export templates. The seeded organisation starts from
// "organisation-settings.json"; a registered one from its defaults, with nothing of another's.
// Callers lock `mutex` while they read or change the members.
struct StandinOrgSettings {
    std::mutex mutex;
    Json::Value seed;                  // the whole seed file (list columns, tax rates, deductions)
    Json::Value companies;             // array of company objects
    Json::Value invoiceSetups;         // the "data" of selInvoiceSetups
    Json::Value quotaKeys;             // array of texts
    std::map<int, std::string> quotas; // uid -> quota object text
    Json::Value departments;           // array
    Json::Value templates;             // array of template objects
    int nextId = 100;
    int lastMomeNumber = 0; // the highest custom-field number handed out
};

// The settings of the organisation orgId, made on first use.
StandinOrgSettings& OrgSettings(StandinState& state, int orgId);
