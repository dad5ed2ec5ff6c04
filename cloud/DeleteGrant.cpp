/*
 * Holds one deletion grant for the whole process behind a mutex. Each reader works out the time
 * left from ServerClockCounterMs, so an expired grant reads as empty without any timer clearing
 * it.
 */
#include "cloud/DeleteGrant.h"

#include "core/ServerClock.h"

#include <algorithm>

CDeleteGrant& CDeleteGrant::Instance()
{
    static CDeleteGrant grant;
    return grant;
}

void CDeleteGrant::Grant(const QString& code, const QString& session)
{
    std::lock_guard lock(m_mutex);
    m_code = code;
    m_session = session;
    m_expiryMs = ServerClockCounterMs() + kSeconds * 1000LL;
}

void CDeleteGrant::Clear()
{
    std::lock_guard lock(m_mutex);
    m_code.clear();
    m_session.clear();
    m_expiryMs = 0;
}

qint64 CDeleteGrant::LeftMsLocked() const
{
    // An expiry of 0 means there is no grant. Otherwise the time left is clamped at 0 once the
    // expiry has passed.
    return m_expiryMs == 0 ? 0 : std::max<qint64>(0, m_expiryMs - ServerClockCounterMs());
}

bool CDeleteGrant::IsValid() const
{
    std::lock_guard lock(m_mutex);
    return LeftMsLocked() > 0;
}

int CDeleteGrant::SecondsLeft() const
{
    std::lock_guard lock(m_mutex);
    // Rounds up, so 1 ms left still reports 1 second; for example, 1500 ms gives 2.
    return static_cast<int>((LeftMsLocked() + 999) / 1000);
}

QString CDeleteGrant::Code() const
{
    std::lock_guard lock(m_mutex);
    return LeftMsLocked() > 0 ? m_code : QString();
}

QString CDeleteGrant::Session() const
{
    std::lock_guard lock(m_mutex);
    return LeftMsLocked() > 0 ? m_session : QString();
}
