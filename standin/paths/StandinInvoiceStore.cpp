#include "standin/paths/StandinInvoiceStore.h"

#include <set>
#include <sstream>

namespace {
std::set<int> ParseIds(const std::string& ids)
{
    std::set<int> result;
    std::stringstream stream(ids);
    std::string piece;
    while (std::getline(stream, piece, ','))
        if (!piece.empty())
            result.insert(std::atoi(piece.c_str()));
    return result;
}
} // namespace

int StandinInvoiceStore::NextId()
{
    std::lock_guard lock(m_mutex);
    return ++m_nextId;
}

bool StandinInvoiceStore::Contains(int orgId, const std::string& code, const std::string& number) const
{
    std::lock_guard lock(m_mutex);
    for (const Json::Value& invoice : m_invoices)
        if (invoice["orgId"].asInt() == orgId && invoice["invoiceCode"].asString() == code &&
            invoice["invoiceNumber"].asString() == number)
            return true;
    return false;
}

void StandinInvoiceStore::Add(const Json::Value& invoice)
{
    std::lock_guard lock(m_mutex);
    m_invoices.push_back(invoice);
}

std::vector<Json::Value> StandinInvoiceStore::PurchaseInvoices(int orgId) const
{
    std::lock_guard lock(m_mutex);
    std::vector<Json::Value> result;
    for (const Json::Value& invoice : m_invoices)
        if (invoice["orgId"].asInt() == orgId && !invoice["putIn"].asBool())
            result.push_back(invoice);
    return result;
}

template <class F> int StandinInvoiceStore::ForListed(int orgId, const std::string& ids, F action)
{
    const std::set<int> wanted = ParseIds(ids);
    std::lock_guard lock(m_mutex);
    int count = 0;
    for (auto it = m_invoices.begin(); it != m_invoices.end();) {
        if ((*it)["orgId"].asInt() == orgId && wanted.count((*it)["purId"].asInt())) {
            ++count;
            if (action(it))
                continue;
        }
        ++it;
    }
    return count;
}

int StandinInvoiceStore::Remove(int orgId, const std::string& ids)
{
    return ForListed(orgId, ids, [this](std::vector<Json::Value>::iterator& it) {
        it = m_invoices.erase(it);
        return true;
    });
}

int StandinInvoiceStore::PutIn(int orgId, const std::string& ids)
{
    return ForListed(orgId, ids, [](std::vector<Json::Value>::iterator& it) {
        (*it)["putIn"] = true;
        return false;
    });
}

bool StandinInvoiceStore::SetAngle(int purId, int angle)
{
    std::lock_guard lock(m_mutex);
    for (Json::Value& invoice : m_invoices)
        if (invoice["purId"].asInt() == purId) {
            invoice["angle"] = angle;
            return true;
        }
    return false;
}
