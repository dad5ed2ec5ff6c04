/*
 * Keeps the purchase invoices as JSON values in one vector, each method holding the store's mutex
 * for its whole body. Callers pass a reach predicate that limits which rows they may see or
 * change, and lists of "purId" values as comma-separated text. A pending review is a two-step
 * exchange: MarkPending parks a row's review state and shows it as in progress, and CountListing
 * settles it after the configured number of listings of the organisation.
 */
#include "standin/paths/StandinInvoiceStore.h"

#include <set>
#include <sstream>

namespace {
std::set<int> ParseIds(const std::string& ids)
{
    std::set<int> result;
    std::stringstream stream(ids);
    std::string piece;
    // Splits on commas and skips empty pieces. Each piece goes through atoi, so text that is not a
    // number counts as id 0. The set removes repeats, so "3,,5,3" gives {3,5}.
    while (std::getline(stream, piece, ','))
        if (!piece.empty())
            result.insert(std::atoi(piece.c_str()));
    return result;
}

// An invoice is identified by organisation, invoice code and invoice number together.
bool SameInvoice(const Json::Value& invoice, int orgId, const std::string& code, const std::string& number)
{
    return invoice["orgId"].asInt() == orgId && invoice["invoiceCode"].asString() == code &&
           invoice["invoiceNumber"].asString() == number;
}
} // namespace

int StandinInvoiceStore::NextId()
{
    std::lock_guard lock(m_mutex);
    return ++m_nextId;
}

bool StandinInvoiceStore::Contains(int orgId, const std::string& code, const std::string& number,
                                   const std::string& page) const
{
    std::lock_guard lock(m_mutex);
    for (const Json::Value& invoice : m_invoices)
        if (SameInvoice(invoice, orgId, code, number) && invoice["val"]["page"].asString() == page)
            return true;
    return false;
}

Json::Value StandinInvoiceStore::Find(int orgId, const std::string& code, const std::string& number) const
{
    std::lock_guard lock(m_mutex);
    for (const Json::Value& invoice : m_invoices)
        if (SameInvoice(invoice, orgId, code, number))
            return invoice;
    // Returns the first match, or a null value when none matches.
    return Json::Value();
}

void StandinInvoiceStore::Add(const Json::Value& invoice)
{
    std::lock_guard lock(m_mutex);
    m_invoices.push_back(invoice);
}

std::vector<Json::Value> StandinInvoiceStore::PurchaseInvoices(const Reach& reaches) const
{
    std::lock_guard lock(m_mutex);
    std::vector<Json::Value> result;
    for (const Json::Value& invoice : m_invoices)
        if (reaches(invoice) && !invoice["putIn"].asBool())
            result.push_back(invoice);
    return result;
}

template <class F> int StandinInvoiceStore::ForListed(const std::string& ids, const Reach& reaches, F action)
{
    const std::set<int> wanted = ParseIds(ids);
    std::lock_guard lock(m_mutex);
    int count = 0;
    for (auto it = m_invoices.begin(); it != m_invoices.end();) {
        // Matching rows are counted whether or not the action changes them. An action returns true
        // when it has already moved the iterator itself, as an erase does, so the loop must not
        // advance again.
        if (wanted.count((*it)["purId"].asInt()) && reaches(*it)) {
            ++count;
            if (action(it))
                continue;
        }
        ++it;
    }
    return count;
}

int StandinInvoiceStore::Remove(const std::string& ids, const Reach& reaches)
{
    return ForListed(ids, reaches, [this](std::vector<Json::Value>::iterator& it) {
        // erase returns the next element, which keeps the loop valid after removal.
        it = m_invoices.erase(it);
        return true;
    });
}

int StandinInvoiceStore::PutIn(const std::string& ids, const Reach& reaches)
{
    return ForListed(ids, reaches, [](std::vector<Json::Value>::iterator& it) {
        (*it)["putIn"] = true;
        return false;
    });
}

bool StandinInvoiceStore::SetAngle(int purId, int angle, const Reach& reaches)
{
    std::lock_guard lock(m_mutex);
    for (Json::Value& invoice : m_invoices)
        if (invoice["purId"].asInt() == purId && reaches(invoice)) {
            invoice["angle"] = angle;
            return true;
        }
    return false;
}

void StandinInvoiceStore::SetSettleAfterListings(int listings)
{
    std::lock_guard lock(m_mutex);
    // Read by MarkPending, so it applies only to rows marked after the call.
    m_settleAfter = listings;
}

void StandinInvoiceStore::MarkPending(int purId, const std::string& imgPath)
{
    std::lock_guard lock(m_mutex);
    // Every row with this purId is marked, with no reach check. The current review state is saved
    // under "settlesTo" and shown as in progress.
    for (Json::Value& invoice : m_invoices)
        if (invoice["purId"].asInt() == purId) {
            invoice["imgPath"] = imgPath;
            invoice["settlesTo"] = invoice["examineState"];
            invoice["pendingListings"] = m_settleAfter;
            invoice["examineState"]["val"] = 4;
            invoice["examineState"]["description"] = "审核中...";
        }
}

void StandinInvoiceStore::CountListing(int orgId)
{
    std::lock_guard lock(m_mutex);
    for (Json::Value& invoice : m_invoices) {
        if (invoice["orgId"].asInt() != orgId || !invoice.isMember("settlesTo"))
            continue;
        // With 2 pending listings, the first listing of the organisation leaves 1 and the second
        // reaches 0, which restores the saved state and removes both markers. A count of 0 settles
        // on the first listing.
        const int left = invoice["pendingListings"].asInt() - 1;
        invoice["pendingListings"] = left;
        if (left > 0)
            continue;
        invoice["examineState"] = invoice["settlesTo"];
        invoice.removeMember("settlesTo");
        invoice.removeMember("pendingListings");
    }
}

bool StandinInvoiceStore::Update(int purId, const Reach& reaches,
                                 const std::function<void(Json::Value&)>& change)
{
    std::lock_guard lock(m_mutex);
    // Only the first row that matches and is reached is changed.
    for (Json::Value& invoice : m_invoices)
        if (invoice["purId"].asInt() == purId && reaches(invoice)) {
            change(invoice);
            return true;
        }
    return false;
}
