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
    // True when the organisation holds an invoice of that code and number; of an invoice in
    // several pages, only the same page ("val"."page", e.g. "2/3") counts.
    bool Contains(int orgId, const std::string& code, const std::string& number,
                  const std::string& page = "") const;
    // The organisation's first invoice of that code and number, or null.
    Json::Value Find(int orgId, const std::string& code, const std::string& number) const;
    void Add(const Json::Value& invoice);
    // The reached invoices still in the purchase input, oldest first.
    std::vector<Json::Value> PurchaseInvoices(const Reach& reaches) const;
    // Removes (or moves into the organisation's invoices) the reached ids listed, comma separated;
    // the number of invoices it did so with.
    int Remove(const std::string& ids, const Reach& reaches);
    int PutIn(const std::string& ids, const Reach& reaches);
    // False when no reached invoice has that id.
    bool SetAngle(int purId, int angle, const Reach& reaches);

    // Purchase uploads wait in "审核中..." (state 4) for this many listings before they show
    // the state their checks gave.
    void SetSettleAfterListings(int listings);
    // The invoice waits under audit, keeping its file under imgPath.
    void MarkPending(int purId, const std::string& imgPath);
    // One listing of the organisation's purchase input: waiting invoices come one step nearer.
    void CountListing(int orgId);
    // Applies change to the reached invoice with that id; false when there is none.
    bool Update(int purId, const Reach& reaches, const std::function<void(Json::Value&)>& change);

private:
    template <class F> int ForListed(const std::string& ids, const Reach& reaches, F action);

    mutable std::mutex m_mutex;
    std::vector<Json::Value> m_invoices;
    int m_nextId = 1000;
    int m_settleAfter = 2;
};
