#pragma once

#include <QHash>
#include <QString>
#include <functional>

// The reimbursing user of each invoice, asked once per detail id for one export run.
class ReimbursingUserCache {
public:
    // lookup answers in place of the cloud service when set.
    explicit ReimbursingUserCache(std::function<QString(int vid)> lookup = {}) : m_lookup(std::move(lookup))
    {
    }

    // Empty when no form holds the invoice or the request fails.
    QString UserName(int vid);

private:
    std::function<QString(int vid)> m_lookup;
    QHash<int, QString> m_known;
};
