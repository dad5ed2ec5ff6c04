#include "CaptureCloudFixture.h"
#include "FakeScannerKit.h"
#include "support/MessageBoxRecorder.h"
#include "support/Sandbox.h"

#include "capture/BusyStoreWrite.h"
#include "capture/ImageLibrary.h"
#include "shell/CMainFrame.h"
#include "shell/controls/CDlgWaitingImg.h"
#include "shell/controls/CListCtrlCl.h"
#include "store/StoreBusy.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QPainter>
#include <QPdfWriter>
#include <QSet>
#include <atomic>
#include <memory>
#include <ostream>
#include <tuple>
#include <utility>

namespace {

const QString kStoreFailure = QStringLiteral("数据库缺失或异常，请联系客服！");

class BusyStoreTest;

// A road that stores what the service or the user did, with another program holding the store
// from one of the road's waited-for writes on.
struct Road {
    const char* name;
    void (BusyStoreTest::*run)();
    int heldFromWrite;  // the waited-for write the hold begins at (1: the road's first)
    bool waitShowsSign; // a wait the user sees: the hold ends only once the waiting sign shows
    // What the road leaves once the hold has ended and the recognition timer has run twice more.
    struct Result {
        int rows;    // stored rows, each listed
        int uploads; // recognition uploads, each of another page
        int pushes;  // pushes, each of another row, whose answers the rows hold
        QStringList boxes;
    };
    Result whenLetGo;
    Result whenHeldPastTheBound;
};

void PrintTo(const Road& road, std::ostream* out)
{
    *out << road.name;
}

bool WaitingSignShows()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (qobject_cast<CDlgWaitingImg*>(window) && window->isVisible())
            return true;
    return false;
}

// Push on; the store is held by another connection, taken on the writing thread as the road
// reaches its write and let go from the window's thread once that write met the busy store.
class BusyStoreTest : public CaptureCloudTest, public ::testing::WithParamInterface<std::tuple<Road, bool>> {
protected:
    BusyStoreTest()
    {
        SwitchPushOn();
        SetScannerKit(&kit);
    }
    ~BusyStoreTest() override { SetScannerKit(nullptr); }

public:
    // Seven files chosen; the second is a PDF without text, imported with its page as JPEG.
    void Import()
    {
        const QString folder = qvtest::MakeTempFolder();
        QStringList chosen;
        for (const char* name : {"a.jpg", "b.pdf", "c.jpg", "d.jpg", "e.jpg", "f.jpg", "g.jpg"}) {
            const QString path = folder + '/' + name;
            if (path.endsWith(".pdf")) {
                QPdfWriter pdf(path);
                QPainter painter(&pdf);
                painter.fillRect(QRect(100, 100, 3000, 2000), Qt::darkBlue);
            } else {
                QImage image(80, 60, QImage::Format_RGB888);
                image.fill(QColor(255, 255, 200 + chosen.size()));
                image.save(path);
            }
            chosen << path;
        }
        ImportFiles(chosen);
    }
    void Scan() { ScanPages(); }
    void RecogniseAPage()
    {
        Queue(5, "vat-special.jpg");
        Recognise();
    }

protected:
    // Every page record and list row names a stored row.
    void ExpectEveryListedRowStored()
    {
        const QStringList stored = storetest::RawDb().Column("SELECT img_path FROM T_InvoiceBaseInfo");
        const QList<InvoiceRecord> listed = View().WorkerState()->pageRecords.Snapshot();
        for (const InvoiceRecord& record : listed)
            EXPECT_TRUE(stored.contains(record.imgPath)) << record.imgPath.toStdString();
        EXPECT_EQ(View().List()->GetItemCount(), listed.size());
    }
    // The files of the image library that no stored row names.
    static QStringList UnnamedLibraryFiles()
    {
        QSet<QString> named;
        storetest::RawDb raw;
        for (const QString& path : raw.Column("SELECT img_path FROM T_InvoiceBaseInfo")) {
            named << path;
            if (path.endsWith(".pdf"))
                named << PdfPageImagePath(path);
        }
        for (const QString& path : raw.Column("SELECT voucher_path FROM T_InvoiceBaseInfo"))
            named << path;
        QStringList unnamed;
        for (QDirIterator it(GetImageDataDir(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            if (const QString file = it.next(); !named.contains(file))
                unnamed << file;
        return unnamed;
    }
    QStringList UploadedFiles() const
    {
        QStringList files;
        for (const StandinRequest& request : server->Recorder().All())
            if (request.path == "/major/invoicePur")
                for (const StandinPart& part : request.parts)
                    if (!part.fileName.empty())
                        files << QString::fromStdString(part.fileName);
        return files;
    }

    FakeScannerKit kit;
};

QString NotImported(const char* names, int count)
{
    return kStoreFailure + QStringLiteral("\n以下文件未导入:\n%1\n等%2个文件").arg(names).arg(count);
}

const Road kRoads[] = {
    {"Import",
     &BusyStoreTest::Import,
     2,
     true,
     {7, 7, 7, {}},
     {1, 1, 1, {NotImported("b.pdf\nc.jpg\nd.jpg\ne.jpg\nf.jpg", 6)}}},
    {"Scan", &BusyStoreTest::Scan, 2, false, {3, 3, 3, {}}, {1, 1, 1, {kStoreFailure}}},
    {"RecognitionAnswer",
     &BusyStoreTest::RecogniseAPage,
     1,
     false,
     {1, 1, 1, {}},
     {1, 1, 1, {kStoreFailure}}},
};

} // namespace

// A road never lists a row the store does not hold and never sends again what it could not record.
// Held within the bound, the write waits (the window keeps running) and lands; held past it, the
// run stops there, what it did not take leaves nothing behind, and the user is told once. Once the
// store is free, nothing is sent twice.
TEST_P(BusyStoreTest, NoRowIsListedUnstoredNothingIsSentTwiceAndALongHoldIsTold)
{
    const auto& [road, heldPastTheBound] = GetParam();
    const Road::Result& expected = heldPastTheBound ? road.whenHeldPastTheBound : road.whenLetGo;
    if (heldPastTheBound)
        BusyStoreWrite::SetBoundForTest(1);
    const auto other = std::make_shared<storetest::RawDb>();
    const auto writes = std::make_shared<std::atomic<int>>(0);
    const auto held = std::make_shared<std::atomic<bool>>(false);
    const auto letGo = std::make_shared<bool>(false);
    BusyStoreWrite::SetWriteHookForTest([other, writes, held, from = road.heldFromWrite] {
        if (++*writes == from) {
            other->Exec("BEGIN EXCLUSIVE");
            *held = true;
        }
    });
    // The recognition timer ticks once during the hold: pages queued before it meet the same store.
    const auto ticked = std::make_shared<bool>(false);
    BusyStoreWrite::SetBusyHookForTest(
        [this, other, letGo, ticked, heldPastTheBound, sign = road.waitShowsSign] {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [this, other, letGo, ticked, heldPastTheBound, sign] {
                    if (!std::exchange(*ticked, true))
                        View().OnTimer();
                    if (heldPastTheBound || *letGo || (sign && !WaitingSignShows()))
                        return;
                    *letGo = true;
                    other->Exec("COMMIT");
                },
                Qt::QueuedConnection);
        });
    qvtest::MessageBoxRecorder boxes;
    (this->*road.run)();
    QCoreApplication::processEvents();
    BusyStoreWrite::SetWriteHookForTest({});
    BusyStoreWrite::SetBusyHookForTest({});
    EXPECT_TRUE(*held);
    EXPECT_TRUE(*ticked);
    EXPECT_EQ(*letGo, !heldPastTheBound);
    ExpectEveryListedRowStored();
    if (heldPastTheBound) {
        // The recognition the tick started met the hold too before it ends.
        View().WorkerState()->checkWorker.JoinFor(60000, [] { QCoreApplication::processEvents(); });
        QCoreApplication::processEvents();
        other->Exec("COMMIT");
    }

    // The recognition timer's next ticks, the store free.
    Recognise();
    Recognise();
    ExpectEveryListedRowStored();
    EXPECT_EQ(StoredIds().size(), expected.rows);
    EXPECT_EQ(
        storetest::RawDb().Value("SELECT COUNT(*) FROM T_InvoiceBaseInfo WHERE examine_state = 4").toInt(),
        0);
    const QStringList uploaded = UploadedFiles();
    EXPECT_EQ(uploaded.size(), expected.uploads);
    EXPECT_EQ(QSet<QString>(uploaded.begin(), uploaded.end()).size(), uploaded.size());
    EXPECT_EQ(server->Recorder().Count("/pushData"), static_cast<size_t>(expected.pushes));
    EXPECT_EQ(storetest::RawDb()
                  .Value("SELECT COUNT(*) FROM T_InvoiceBaseInfo WHERE uploadstate = '0&&&成功'")
                  .toInt(),
              expected.pushes);
    EXPECT_EQ(boxes.Texts().join(" / ").toStdString(), expected.boxes.join(" / ").toStdString());
    EXPECT_EQ(UnnamedLibraryFiles().join(", ").toStdString(), "");
    EXPECT_FALSE(WaitingSignShows());
}

INSTANTIATE_TEST_SUITE_P(Roads, BusyStoreTest,
                         ::testing::Combine(::testing::ValuesIn(kRoads), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<Road, bool>>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "HeldPastTheBound" : "LetGoWithinIt");
                         });

// The import's wait for a busy store shows its sign over the capture section only: the sign is a
// window of its own, so another section shown meanwhile must take it away, and the capture section
// brings it back while the wait still runs.
TEST_F(CaptureViewTest, TheImportsWaitingSignShowsOnlyWithTheCaptureSection)
{
    CViewGetImageScanPro::Register();
    CMainFrame frame(&doc);
    frame.SwitchView(8);
    auto* capture = dynamic_cast<CViewGetImageScanPro*>(frame.SectionWindow(SectionKind::Capture));
    ASSERT_NE(capture, nullptr);
    const auto other = std::make_shared<storetest::RawDb>();
    BusyStoreWrite::SetWriteHookForTest([other, held = std::make_shared<bool>(false)] {
        if (!*held)
            other->Exec("BEGIN EXCLUSIVE");
        *held = true;
    });
    // Each busy try of the placeholder's write takes the clerk one step on, on the window's thread.
    int step = 0;
    QStringList seen;
    const auto look = [&seen](const char* when) {
        seen << QString::fromUtf8(when) + (WaitingSignShows() ? ": sign" : ": none");
    };
    BusyStoreWrite::SetBusyHookForTest([&] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [&] {
                if (step == 0 && WaitingSignShows()) {
                    frame.SwitchView(2);
                    look("发票管理");
                } else if (step == 1) {
                    look("发票管理, a try later");
                    frame.SwitchView(8);
                    look("capture again");
                } else if (step == 2) {
                    other->Exec("COMMIT");
                } else {
                    return;
                }
                ++step;
            },
            Qt::QueuedConnection);
    });
    qvtest::MessageBoxRecorder boxes;
    const QString chosen = qvtest::MakeTempFolder() + "/a.jpg";
    QImage image(80, 60, QImage::Format_RGB888);
    image.fill(Qt::white);
    image.save(chosen);
    ImportFiles({chosen}, capture);
    BusyStoreWrite::SetWriteHookForTest({});
    BusyStoreWrite::SetBusyHookForTest({});
    EXPECT_EQ(step, 3);
    EXPECT_EQ(seen.join(" / ").toStdString(),
              "发票管理: none / 发票管理, a try later: none / capture again: sign");
    EXPECT_FALSE(WaitingSignShows());
    EXPECT_TRUE(boxes.Texts().isEmpty());
    EXPECT_EQ(storetest::RawDb().Value("SELECT COUNT(*) FROM T_InvoiceBaseInfo").toInt(), 1);
}

// A write that reports a failed step by a code of its own, given up on a store held past the
// bound, reads as busy to its caller: a recognition answer then waits for the store instead of
// counting as refused.
TEST_F(CaptureViewTest, AWriteGivenUpOnAHeldStoreReadsAsBusy)
{
    Store();
    storetest::RawDb holder;
    holder.Exec("BEGIN EXCLUSIVE");
    BusyStoreWrite::SetBoundForTest(1);
    DatabaseManage_sqlite own;
    const int rc = BusyStoreWrite::Run(own, [&own] { return own.UpdateMomeInfo("{}", 1) == 0 ? 0 : -1; });
    holder.Exec("ROLLBACK");
    EXPECT_TRUE(StoreBusyCode(rc)) << rc;
}
