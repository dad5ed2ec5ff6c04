#pragma once

#include <json/json.h>
#include <mutex>
#include <string>
#include <vector>

// The invoices the stand-in has recognised or received, as their answer objects ("purId",
// "invoiceCode", "invoiceNumber", ... as the recognition answer gives them).
class StandinInvoiceStore {
public:
    // A new purchase id.
    int NextId();
    // True when the organisation holds an invoice of that code and number.
    bool Contains(int orgId, const std::string& code, const std::string& number) const;
    void Add(const Json::Value& invoice);
    // The organisation's invoices still in the purchase input, oldest first.
    std::vector<Json::Value> PurchaseInvoices(int orgId) const;
    // Removes (or moves into the organisation's invoices) the ids listed, comma separated.
    int Remove(int orgId, const std::string& ids);
    int PutIn(int orgId, const std::string& ids);
    bool SetAngle(int purId, int angle);

private:
    template <class F> int ForListed(int orgId, const std::string& ids, F action);

    mutable std::mutex m_mutex;
    std::vector<Json::Value> m_invoices;
    int m_nextId = 1000;
};
