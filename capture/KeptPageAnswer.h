#pragma once

#include "core/records/InvoiceRecord.h"

#include <QList>
#include <QSet>
#include <QString>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

// A page's answer from the service that the store would not take (busy past its wait, or
// refusing). It is kept for the rest of the run, so the page never goes to the service again for
// it: the page stays queued, and the recognition worker stores the answer before it takes any
// further page. A restart finds the page's placeholder waiting and sends the page again.
// An answer the store refused a few times (not busy: a full disk, a read-only file, a constraint)
// is dropped, so that it no longer holds the queue: its page is not sent again in this run.
class KeptPageAnswer {
public:
    static constexpr int kMaxRefusals = 3;

    struct Answer {
        QString path;
        QString name;
        int kind = 0;            // the kind the page went up as
        bool recognised = false; // else the service failed it
        QList<InvoiceRecord> records;
    };

    // Keeps the answer; refused tells that the store refused it rather than stayed busy. False when
    // that was its last refusal: it is dropped instead.
    bool Keep(Answer answer, bool refused)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (refused && ++m_refusals[answer.path] >= kMaxRefusals) {
            m_refusals.erase(answer.path);
            m_dropped.insert(answer.path);
            return false;
        }
        m_answer = std::move(answer);
        return true;
    }
    // The kept answer, no longer kept; none when there is none.
    std::optional<Answer> Take()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return std::exchange(m_answer, std::nullopt);
    }
    bool Holds() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_answer.has_value();
    }
    // The pages whose answers were dropped: not to be queued again in this run.
    QSet<QString> Dropped() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_dropped;
    }

private:
    mutable std::mutex m_lock;
    std::optional<Answer> m_answer;
    std::map<QString, int> m_refusals; // by page path
    QSet<QString> m_dropped;
};
