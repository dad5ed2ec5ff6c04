#pragma once

#include <functional>
#include <json/json.h>
#include <mutex>
#include <string>
#include <vector>

// The invoices the stand-in has recognised or received, as their answer objects ("purId",
// "invoiceCode", "invoiceNumber", ... as the recognition answer gives them). The callers pass the
// rights of the request as `reaches`: only invoices it accepts are listed or changed.
class StandinInvoiceStore {
public:
    using Reach = std::function<bool(const Json::Value& invoice)>;

    // A new purchase id.
    int NextId();
    // True when the organisation holds an invoice of that code and number.
    bool Contains(int orgId, const std::string& code, const std::string& number) const;
    void Add(const Json::Value& invoice);
    // The reached invoices still in the purchase input, oldest first.
    std::vector<Json::Value> PurchaseInvoices(const Reach& reaches) const;
    // Removes (or moves into the organisation's invoices) the reached ids listed, comma separated;
    // the number of invoices it did so with.
    int Remove(const std::string& ids, const Reach& reaches);
    int PutIn(const std::string& ids, const Reach& reaches);
    // False when no reached invoice has that id.
    bool SetAngle(int purId, int angle, const Reach& reaches);

private:
    template <class F> int ForListed(const std::string& ids, const Reach& reaches, F action);

    mutable std::mutex m_mutex;
    std::vector<Json::Value> m_invoices;
    int m_nextId = 1000;
};
