/*
 * Caches one reimbursing user name per detail id, asking the lookup function or the cloud request
 * once per id.
 */
#include "manage/export/excel/ReimbursingUserCache.h"

#include "cloud/requests/CInvoiceManageRequests.h"

#include <QMap>

namespace {

QString AskCloud(int vid)
{
    int bid = 0;
    QString billName, userName, msg;
    QMap<QString, QString> labels;
    // Any nonzero status yields an empty name.
    if (CInvoiceManageRequests::GetInvToReimbill(vid, bid, billName, userName, labels, msg) != 0)
        return {};
    return userName;
}

} // namespace

QString ReimbursingUserCache::UserName(int vid)
{
    const auto known = m_known.constFind(vid);
    if (known != m_known.cend())
        return *known;
    const QString name = m_lookup ? m_lookup(vid) : AskCloud(vid);
    // Empty answers are cached too, so a failed id is not asked again in this run.
    m_known.insert(vid, name);
    return name;
}
