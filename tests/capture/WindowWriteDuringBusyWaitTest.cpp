#include "PushRoadsFixture.h"
#include "support/HeldAnswer.h"
#include "support/MessageBoxRecorder.h"

#include "capture/BusyStoreWrite.h"

#include <QElapsedTimer>

namespace {

// The window's connection gives up on a busy store after this; shorter than the program's 2 s, so
// that the worker's share of a window write's wait shows the more.
constexpr int kOwnTimeOutMs = 300;
// What a window write may take beyond its own time-out: the worker's try it may meet holds the
// program's store write lock for a few ms only, far from a try's pause (250 ms).
constexpr qint64 kMarginMs = 200;

using WindowWriteDuringBusyWaitTest = PushRoadsTest;

} // namespace

// Another program holds the store as the upload worker writes its push answer. Meanwhile the window
// writes through its own connection: the modify dialog's rotate, a custom cell edit, 删除. Each
// gives up after its own busy time-out, not later: the worker waits for the store between its tries
// without the program's store write lock. Once the store is free the worker's answer lands.
TEST_F(WindowWriteDuringBusyWaitTest, WindowWritesEndWithinTheirOwnTimeOutWhileAWorkerWaits)
{
    const int pushed = AddUnpushedRow();
    InvoiceRecord other;
    ASSERT_EQ(Store().GetInvoiceById(AddRows(1).constFirst(), other), 0);
    sqlite3_busy_timeout(Store().Handle(), kOwnTimeOutMs);
    struct WindowWrite {
        const char* name;
        std::function<int()> write;
        qint64 tookMs = -1;
        int rc = 0;
    };
    WindowWrite writes[] = {
        {"rotate", [&] { return Store().UpdateAngleByVid(90, other.vid); }},
        {"cell edit", [&] { return Store().UpdateMomeInfo(R"({"memo1":"改"})", other.id); }},
        {"delete", [&] { return Store().DeleteInvoiceBaseInfo({other}); }},
    };
    storetest::RawDb holder;
    std::atomic<int> busyMet{0};
    std::atomic<bool> lockFreeOnBusy{false};
    BusyStoreWrite::SetBusyHookForTest([&] {
        if (++busyMet != 1)
            return;
        lockFreeOnBusy = storetest::WriteLockIsFree();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [&] {
                for (WindowWrite& write : writes) {
                    QElapsedTimer took;
                    took.start();
                    write.rc = write.write();
                    write.tookMs = took.elapsed();
                }
                holder.Exec("COMMIT");
            },
            Qt::QueuedConnection);
    });
    qvtest::MessageBoxRecorder boxes;
    qvtest::RunWhileHeld(
        *server, "/pushData", [&] { Upload(pushed); }, [&] { holder.Exec("BEGIN EXCLUSIVE"); });
    BusyStoreWrite::SetBusyHookForTest({});
    sqlite3_busy_timeout(Store().Handle(), DatabaseManage_sqlite::kBusyTimeoutMs);

    EXPECT_TRUE(lockFreeOnBusy);
    for (const WindowWrite& write : writes) {
        SCOPED_TRACE(write.name);
        EXPECT_NE(write.rc, 0); // the store was held
        EXPECT_GE(write.tookMs, 0);
        EXPECT_LT(write.tookMs, kOwnTimeOutMs + kMarginMs);
    }
    EXPECT_EQ(UploadState(pushed), QStringLiteral("0&&&成功"));
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("上传已完成!")});
}
