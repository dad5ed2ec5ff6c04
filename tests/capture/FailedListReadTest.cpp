#include "PushRoadsFixture.h"
#include "support/MessageBoxRecorder.h"
#include "support/RealBoxAnswer.h"

#include "shell/controls/CListCtrlCl.h"

#include <QCheckBox>
#include <ostream>

namespace {

const QString kStoreFailure = QStringLiteral("数据库缺失或异常，请联系客服！");

// Gives row id a detail the store cannot read: each step that reads it fails (a column computed on
// read finds its text malformed), as on a damaged store. The column comes last: a write computes it.
void MakeDetailUnreadable(int id)
{
    storetest::RawDb raw;
    const qint64 vid = raw.Insert("T_InvoiceInfo", {{"val", "unreadable"}});
    raw.Exec(QStringLiteral("UPDATE T_InvoiceBaseInfo SET vid = %1 WHERE ID = %2").arg(vid).arg(id));
    raw.Exec("ALTER TABLE T_InvoiceInfo ADD COLUMN unreadable AS "
             "(CASE WHEN val = 'unreadable' THEN json(val) END)");
}

using UnreadRowPushTest = PushRoadsTest;

} // namespace

// The upload reads each ticked row before it sends it: a row whose detail could not be read is no
// invoice without fields. It is neither sent nor changed, and counts as not uploaded; the rows
// after it still go.
TEST_F(UnreadRowPushTest, ARowThatCouldNotBeReadIsNotSent)
{
    const int unread = AddUnpushedRow();
    const int readable = AddUnpushedRow();
    MakeDetailUnreadable(unread);
    qvtest::MessageBoxRecorder boxes;
    UploadTicked({unread, readable});
    EXPECT_EQ(server->Recorder().Count("/pushData"), 1u);
    EXPECT_EQ(UploadState(unread), QStringLiteral("2&&&未上传"));
    EXPECT_EQ(UploadState(readable), QStringLiteral("0&&&成功"));
    EXPECT_EQ(boxes.Last(), QStringLiteral("已经上传1张发票,未上传1张发票!"));
}

namespace {

class UnreadListTest;

// A read of the list the clerk starts.
struct ListRead {
    const char* name;
    void (UnreadListTest::*run)();
};

void PrintTo(const ListRead& read, std::ostream* out)
{
    *out << read.name;
}

// Page 1 of 60 rows, two of them ticked; the detail of its first row cannot be read.
class UnreadListTest : public CaptureCloudTest {
protected:
    UnreadListTest()
    {
        AddRows(60);
        View().OnBnClickedQuery();
        page = ListedIds();
        EXPECT_EQ(page.size(), 50);
        ticked = {page[1], page[2]};
        TickRows(ticked);
        label = PageLabel();
        MakeDetailUnreadable(page[0]);
    }

public:
    void Query() { View().OnBnClickedQuery(); }
    void NextPage() { View().OnBnClickedNextPage(); }
    void Reset() { View().OnBnClickedReset(); }
    void SelectAllPages()
    {
        SelectAllBox()->setChecked(true);
        View().OnBnClickedSelectAllPages();
        View().WorkerState()->selectAllWorker.JoinFor(20000, [] { QCoreApplication::processEvents(); });
        QCoreApplication::processEvents(); // what it posted at its end
    }
    // The month tree's node chosen again.
    void ChooseDate()
    {
        View().OnTvnSelchangedMonthTree();
        JoinListWorkers();
    }

protected:
    QCheckBox* SelectAllBox() { return static_cast<QCheckBox*>(View().Control(CaptureIds::SelectAllPages)); }
    // The page, its rows shown, its pager and its ticks as before the read.
    void ExpectListAsItWas()
    {
        EXPECT_EQ(ListedIds(), page);
        EXPECT_EQ(View().List()->GetItemCount(), page.size());
        EXPECT_EQ(View().m_nCurPage, 1);
        EXPECT_EQ(PageLabel(), label);
        QList<int> checked, shown;
        for (const InvoiceRecord& record : View().CheckedRecords())
            checked << record.id;
        for (int row = 0; row < page.size(); ++row)
            if (View().List()->GetCheck(row) == 1)
                shown << page[row];
        EXPECT_EQ(checked, ticked);
        EXPECT_EQ(shown, ticked);
        EXPECT_FALSE(SelectAllBox()->isChecked());
    }

    QList<int> page;
    QList<int> ticked;
    QString label;
};

class FailedListReadTest : public UnreadListTest, public ::testing::WithParamInterface<ListRead> {};

const ListRead kReads[] = {
    {"Query", &UnreadListTest::Query},           {"NextPage", &UnreadListTest::NextPage},
    {"Reset", &UnreadListTest::Reset},           {"SelectAllPages", &UnreadListTest::SelectAllPages},
    {"ChooseDate", &UnreadListTest::ChooseDate},
};

} // namespace

// A read of the list that fails is no shorter list: the page, its pager and the ticks stay as they
// were, and the store's box tells of it, once in the program's run.
TEST_P(FailedListReadTest, AFailedReadKeepsTheListAndTheTicksAndIsToldOnce)
{
    const ListRead& read = GetParam();
    const auto box = qvtest::AnswerNextRealBox(qvtest::BoxAnswer::Enter);
    (this->*read.run)();
    EXPECT_TRUE(box->shown);
    EXPECT_FALSE(box->stuck);
    EXPECT_EQ(box->text, kStoreFailure);
    ExpectListAsItWas();

    qvtest::MessageBoxRecorder later;
    (this->*read.run)();
    EXPECT_EQ(later.Texts(), QStringList());
    ExpectListAsItWas();
}

INSTANTIATE_TEST_SUITE_P(Reads, FailedListReadTest, ::testing::ValuesIn(kReads),
                         [](const ::testing::TestParamInfo<ListRead>& info) { return info.param.name; });

// A date chosen in the tree starts unticked once its list was read: a read that failed left the ticks,
// the next choice that lands takes them away.
TEST_F(UnreadListTest, AChosenDateUnticksTheRowsOnceItsListIsRead)
{
    const auto box = qvtest::AnswerNextRealBox(qvtest::BoxAnswer::Enter);
    ChooseDate();
    ASSERT_TRUE(box->shown);
    storetest::RawDb().Exec("UPDATE T_InvoiceInfo SET val = '{}' WHERE val = 'unreadable'");
    ChooseDate();
    EXPECT_EQ(ListedIds(), page);
    EXPECT_TRUE(View().CheckedRecords().isEmpty());
    EXPECT_EQ(View().List()->GetCheck(1), 0);
}

// A worker's reload at its end (the upload's, the re-check's) that fails leaves the clerk's page
// and ticks as they were: the store's box tells of it, before the run's own box, one after the
// other, each a real box while the run's wait is still open.
TEST_F(UnreadListTest, AWorkersEndReloadThatFailsKeepsTheListAndTheTicks)
{
    SwitchPushOn();
    const struct {
        const char* name;
        std::function<void(CViewGetImageScanPro&)> run;
        QStringList boxes;
    } runs[] = {
        {"upload",
         [](CViewGetImageScanPro& view) {
             view.OnBnClickedUpload();
             view.WorkerState()->pushWorker.JoinFor(60000, [] { QCoreApplication::processEvents(); });
         },
         {kStoreFailure, QStringLiteral("上传已完成!")}},
        {"recheck",
         [](CViewGetImageScanPro& view) {
             view.OnBnClickedRecheck();
             view.WorkerState()->recheckWorker.JoinFor(60000, [] { QCoreApplication::processEvents(); });
         },
         {kStoreFailure}},
    };
    qvtest::WhenModalShows<CDlgProgress>([](CDlgProgress& progress) { progress.hide(); });
    const auto boxes = qvtest::AnswerEveryRealBox(qvtest::BoxAnswer::Enter);
    for (const auto& r : runs) {
        PushAnswerWrite::ResetForTest(); // the store's box shows once in a run: this is a new one
        const qsizetype before = boxes->size();
        r.run(View());
        QCoreApplication::processEvents();
        QStringList texts;
        for (const qvtest::RealBoxOutcome& box : boxes->mid(before)) {
            texts << box.text;
            EXPECT_FALSE(box.stuck) << r.name;
        }
        EXPECT_EQ(texts, r.boxes) << r.name;
        ExpectListAsItWas();
    }
    EXPECT_EQ(server->Recorder().Count("/pushData"), 2u);
}
