#pragma once

#include "core/records/InvoiceRecord.h"

#include <QList>
#include <QString>
#include <mutex>
#include <optional>
#include <utility>

// A page's answer from the service that the store would not take (busy past its wait, or
// refusing). It is kept for the rest of the run, so the page never goes to the service again for
// it: the page stays queued, and the recognition worker stores the answer before it takes any
// further page. A restart finds the page's placeholder waiting and sends the page again.
class KeptPageAnswer {
public:
    struct Answer {
        QString path;
        QString name;
        int kind = 0;            // the kind the page went up as
        bool recognised = false; // else the service failed it
        QList<InvoiceRecord> records;
    };

    void Keep(Answer answer)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_answer = std::move(answer);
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

private:
    mutable std::mutex m_lock;
    std::optional<Answer> m_answer;
};
