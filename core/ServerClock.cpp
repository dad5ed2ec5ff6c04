/*
 * Keeps one shared record of the server's time, guarded by a mutex, and turns it into readings.
 * FetchIfDue decides under the lock whether a fetch is due, copies the installed fetcher, runs it
 * unlocked, and stores the parsed time with the counter mark it came with. Readers add the
 * counter's progress since that mark to the stored time, or fall back to the computer's clock
 * while none is stored. GetServerSystemTime also asks for a new fetch when the local date has
 * moved on since the last attempt.
 */
#include "core/ServerClock.h"

#include "core/UiThreadReport.h"

#include <QDate>
#include <QDateTime>
#include <QTimeZone>
#include <chrono>
#include <mutex>

namespace {

struct ClockState {
    qint64 baseMs = 0; // server time at the fetch; 0 while unknown
    qint64 mark = 0;   // counter at the fetch
    QDate fetchedOn;   // the computer's local date of the last fetch attempt
    bool attempted = false;
    qint64 lastAttempt = 0; // counter at the last attempt
};

std::mutex g_clockMutex;
ClockState g_clock;
ServerTimeFetcher g_fetcher;
std::function<qint64()> g_counterOverride;

const auto g_processStart = std::chrono::steady_clock::now();

constexpr qint64 kChinaOffsetMs = 8LL * 3600 * 1000;

// Stops at the first non-digit, so "1700000000123x" gives 1700000000123; text that starts with no
// digit gives 0, which FetchIfDue treats as a failed fetch.
qint64 ParseLeadingDigits(const QString& text)
{
    qint64 value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            break;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

// Fetches when the state asks for it; never holds the lock across the request. The UI thread never
// waits for the service: it reads the time known so far, and the next fetch is made by the
// start-up or a worker.
void FetchIfDue(bool dateChanged)
{
    if (IsUiThread())
        return;
    ServerTimeFetcher fetcher;
    {
        std::lock_guard lock(g_clockMutex);
        const qint64 now = ServerClockCounterMs();
        // While no time is known, a retry is due at the first call or once 30 s have passed: after
        // a failed attempt at counter 10000, a call at 35000 waits and one at 40000 fetches.
        const bool retryDue =
            !g_clock.attempted || now - g_clock.lastAttempt >= kServerTimeRetrySeconds * 1000LL;
        // Once a time is known, only a change of the local date brings another fetch.
        const bool due = g_clock.baseMs == 0 ? retryDue : dateChanged;
        if (!due || !g_fetcher)
            return;
        // Marked before the request so other threads calling meanwhile see an attempt under way
        // and do not start their own.
        g_clock.attempted = true;
        g_clock.lastAttempt = now;
        g_clock.fetchedOn = QDate::currentDate();
        // The copy lets the lock go before the slow request; SetServerTimeFetcher may replace the
        // stored one meanwhile.
        fetcher = g_fetcher;
    }
    QString text;
    qint64 mark = 0;
    // A failure leaves the attempt recorded, so the next try waits out the retry interval.
    if (fetcher(text, mark) != 0)
        return;
    const qint64 base = ParseLeadingDigits(text);
    if (base == 0)
        return;
    std::lock_guard lock(g_clockMutex);
    g_clock.baseMs = base;
    g_clock.mark = mark;
}

// The server's time in ms since 1970, or the computer's while it is unknown.
qint64 CurrentServerMs()
{
    std::lock_guard lock(g_clockMutex);
    if (g_clock.baseMs == 0)
        return QDateTime::currentMSecsSinceEpoch();
    // Base 1000000 fetched at mark 5000, read at counter 8000, gives 1003000.
    return g_clock.baseMs + (ServerClockCounterMs() - g_clock.mark);
}

} // namespace

qint64 ServerClockCounterMs()
{
    if (g_counterOverride)
        return g_counterOverride();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 g_processStart)
        .count();
}

void SetServerTimeFetcher(ServerTimeFetcher fetcher)
{
    std::lock_guard lock(g_clockMutex);
    g_fetcher = std::move(fetcher);
}

qint64 GetServerTimeSeconds()
{
    FetchIfDue(false);
    std::lock_guard lock(g_clockMutex);
    if (g_clock.baseMs == 0)
        return QDateTime::currentSecsSinceEpoch();
    // Base and elapsed time are cut to seconds separately: base 1999 ms plus 1 ms elapsed gives 1,
    // not 2.
    return g_clock.baseMs / 1000 + (ServerClockCounterMs() - g_clock.mark) / 1000;
}

ServerSystemTime GetServerSystemTime()
{
    bool dateChanged = false;
    {
        std::lock_guard lock(g_clockMutex);
        // Before any attempt fetchedOn is an invalid date, which never equals today.
        dateChanged = g_clock.fetchedOn != QDate::currentDate();
    }
    FetchIfDue(dateChanged);
    const QDateTime china =
        QDateTime::fromMSecsSinceEpoch(CurrentServerMs() + kChinaOffsetMs, QTimeZone::utc());
    const QDate date = china.date();
    const QTime time = china.time();
    ServerSystemTime st;
    st.wYear = static_cast<quint16>(date.year());
    st.wMonth = static_cast<quint16>(date.month());
    // Qt numbers Monday 1 to Sunday 7; the remainder turns Sunday into 0.
    st.wDayOfWeek = static_cast<quint16>(date.dayOfWeek() % 7);
    st.wDay = static_cast<quint16>(date.day());
    st.wHour = static_cast<quint16>(time.hour());
    st.wMinute = static_cast<quint16>(time.minute());
    st.wSecond = static_cast<quint16>(time.second());
    st.wMilliseconds = static_cast<quint16>(time.msec());
    return st;
}

QString FormatServerTime(int style)
{
    const ServerSystemTime t = GetServerSystemTime();
    switch (style) {
    case 0:
        return QString::asprintf("%04d", t.wYear);
    case 1:
        return QString::asprintf("%02d", t.wMonth);
    case 2:
        return QString::asprintf("%02d", t.wDay);
    case 4:
        return QString::asprintf("%04d%02d%02d", t.wYear, t.wMonth, t.wDay);
    case 5:
        return QString::asprintf("%04d-%02d-%02d", t.wYear, t.wMonth, t.wDay);
    case 8:
        return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour,
                                 t.wMinute, t.wSecond);
    case 12:
        return QString::asprintf("%04d%02d%02d%02d%02d%02d%02d", t.wYear, t.wMonth, t.wDay, t.wHour,
                                 t.wMinute, t.wSecond, t.wMilliseconds);
    case 15:
        return QString::asprintf("%02d.%02d", t.wMonth, t.wDay);
    default:
        return QString::asprintf("%04d%02d%02d%02d%02d%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                                 t.wSecond);
    }
}

void SetServerClockCounterForTest(std::function<qint64()> counter)
{
    g_counterOverride = std::move(counter);
}

void ResetServerClockForTest()
{
    std::lock_guard lock(g_clockMutex);
    // Forgets the fetched time and the attempts; the fetcher and any counter override stay as they
    // are.
    g_clock = ClockState();
}
