#include "core/ServerClock.h"
#include "support/OffTheUiThread.h"

#include <QDateTime>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

namespace {

// A fake server and counter: the fetcher answers `text` with the counter's value as the mark.
class ServerClockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetServerClockForTest();
        SetServerClockCounterForTest([this] { return counter; });
        SetServerTimeFetcher([this](QString& timeText, qint64& mark) {
            ++fetches;
            if (!succeed)
                return -101;
            // The fake server's clock runs with the counter, so a refetch (on a change of the
            // local date) gives the same time.
            const qint64 base = text.toLongLong();
            timeText = base ? QString::number(base + counter - 10000) : text;
            mark = counter;
            return 0;
        });
    }
    void TearDown() override
    {
        SetServerTimeFetcher(nullptr);
        SetServerClockCounterForTest(nullptr);
        ResetServerClockForTest();
    }

    // Readings off the UI thread, the only ones that fetch.
    static qint64 Seconds() { return qvtest::OffTheUiThread(&GetServerTimeSeconds); }
    static ServerSystemTime SystemTime() { return qvtest::OffTheUiThread(&GetServerSystemTime); }
    static QString Format(int style)
    {
        return qvtest::OffTheUiThread([style] { return FormatServerTime(style); });
    }

    qint64 counter = 10000;
    QString text = QStringLiteral("1700000000000"); // 2023-11-15 06:13:20 in UTC+8
    bool succeed = true;
    int fetches = 0;
};

} // namespace

TEST_F(ServerClockTest, AdvancesTheFetchedTimeWithTheCounter)
{
    EXPECT_EQ(Seconds(), 1700000000);
    counter += 3500;
    EXPECT_EQ(Seconds(), 1700000003);
    const ServerSystemTime t = SystemTime();
    EXPECT_EQ(t.wSecond, 23);
    EXPECT_EQ(t.wMilliseconds, 500);
    EXPECT_EQ(t.wDayOfWeek, 3); // a Wednesday
    EXPECT_EQ(fetches, 1);
}

TEST_F(ServerClockTest, FormatsEveryStyleInChinaTimeWhateverTheZone)
{
    Seconds();
    counter += 3500;
    const std::pair<int, const char*> styles[] = {
        {0, "2023"},
        {1, "11"},
        {2, "15"},
        {4, "20231115"},
        {5, "2023-11-15"},
        {8, "2023-11-15 06:13:23"},
        {12, "20231115061323500"},
        {15, "11.15"},
        {3, "20231115061323"},
        {6, "20231115061323"},
        {-1, "20231115061323"},
    };
    for (const char* zone : {"UTC", "America/New_York", "Asia/Shanghai", "Pacific/Kiritimati"}) {
        setenv("TZ", zone, 1);
        tzset();
        for (const auto& [style, expected] : styles)
            EXPECT_EQ(Format(style).toStdString(), expected) << zone << " style " << style;
    }
    counter -= 3450; // 50 ms into the second: two digits
    EXPECT_EQ(Format(12).toStdString(), "2023111506132050");
    unsetenv("TZ");
    tzset();
}

TEST_F(ServerClockTest, FallsBackToTheComputersClockAndRetriesEveryThirtySeconds)
{
    for (const QString& bad : {QStringLiteral("abc"), QString()}) {
        ResetServerClockForTest();
        fetches = 0;
        text = bad;
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        EXPECT_NEAR(static_cast<double>(Seconds()), static_cast<double>(now), 5.0);
        EXPECT_GT(SystemTime().wYear, 2020);
        counter += 29999;
        Seconds();
        EXPECT_EQ(fetches, 1);
        counter += 1;
        text = QStringLiteral("1700000000000");
        EXPECT_EQ(Seconds(), 1700000000 + (counter - 10000) / 1000);
        EXPECT_EQ(fetches, 2);
    }
}

TEST_F(ServerClockTest, AFailedRefetchKeepsTheKnownTime)
{
    EXPECT_EQ(Seconds(), 1700000000);
    succeed = false;
    counter += 60000;
    EXPECT_EQ(Seconds(), 1700000060);
    EXPECT_EQ(fetches, 1);
}

// A window never waits for the service's clock: it reads the time known so far.
TEST_F(ServerClockTest, TheUiThreadReadsWithoutFetching)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    EXPECT_NEAR(static_cast<double>(GetServerTimeSeconds()), static_cast<double>(now), 5.0);
    EXPECT_GT(GetServerSystemTime().wYear, 2020);
    EXPECT_EQ(fetches, 0);
    EXPECT_EQ(Seconds(), 1700000000);
    EXPECT_EQ(fetches, 1);
    counter += 2000;
    EXPECT_EQ(GetServerTimeSeconds(), 1700000002); // then advanced without a fetch
    EXPECT_EQ(fetches, 1);
}
