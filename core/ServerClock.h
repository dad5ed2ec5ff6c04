#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

// The cloud server's clock: fetched once, then advanced with the process's steady elapsed-time
// counter. While the server's time is unknown the computer's clock stands in for it. Only calls
// off the UI thread fetch; the UI thread reads the time known so far.

// Calendar date and time with the fields of a Windows SYSTEMTIME (wDayOfWeek: 0 is Sunday).
struct ServerSystemTime {
    quint16 wYear = 0;
    quint16 wMonth = 0;
    quint16 wDayOfWeek = 0;
    quint16 wDay = 0;
    quint16 wHour = 0;
    quint16 wMinute = 0;
    quint16 wSecond = 0;
    quint16 wMilliseconds = 0;
};

// Whole seconds since 1970-01-01 00:00:00 UTC.
qint64 GetServerTimeSeconds();
// The server's current time in China Standard Time (UTC+8), whatever the computer's zone.
ServerSystemTime GetServerSystemTime();
// GetServerSystemTime as text: 0 YYYY, 1 MM, 2 DD, 4 YYYYMMDD, 5 YYYY-MM-DD,
// 8 YYYY-MM-DD hh:mm:ss, 12 YYYYMMDDhhmmss + milliseconds, 15 MM.DD, any other YYYYMMDDhhmmss.
QString FormatServerTime(int style);

// The elapsed-time counter in milliseconds (steady; never goes back).
qint64 ServerClockCounterMs();

// Asks the cloud service for its time: returns the answer's code (0 on success) and sets
// timeText (milliseconds since 1970 as decimal digits) and clockMark (the counter halfway through
// the request) only on success. The cloud client installs it at start-up.
using ServerTimeFetcher = std::function<int(QString& timeText, qint64& clockMark)>;
void SetServerTimeFetcher(ServerTimeFetcher fetcher);

// Seconds between two attempts while the server's time is unknown.
inline constexpr int kServerTimeRetrySeconds = 30;

// Test seams: replace the counter (nullptr restores the steady clock) and forget the fetched time.
void SetServerClockCounterForTest(std::function<qint64()> counter);
void ResetServerClockForTest();
