#pragma once

#include <json/json.h>
#include <map>
#include <mutex>
#include <set>

class StandinState;

// The organisation's settings on the stand-in, seeded from "organisation-settings.json": its
// companies, invoice settings, users' quotas, departments and export templates. Callers lock
// `mutex` while they read or change the members.
struct StandinOrgSettings {
    std::mutex mutex;
    Json::Value seed;                  // the whole seed file (list columns, tax rates, deductions)
    Json::Value companies;             // array of company objects
    Json::Value invoiceSetups;         // the "data" of selInvoiceSetups
    Json::Value quotaKeys;             // array of texts
    std::map<int, std::string> quotas; // uid -> quota object text
    std::set<int> deletedUids;
    Json::Value departments; // array
    Json::Value templates;   // array of template objects
    int nextId = 100;
};

// The settings object of the server, loaded from the seed on first use.
StandinOrgSettings& OrgSettings(StandinState& state);
