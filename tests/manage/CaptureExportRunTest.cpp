/*
 * Exercises the capture export flow from the window's side. CaptureExportFilter keeps the invoices
 * whose type the chosen template lists and whose goods lines pass its words. CaptureExportRun's
 * two entry points check the host, ask the export dialog, then filter, write and report back.
 * FakeHost plays the window, recording the checked list, the page label, resets and the thread
 * that looks up attachments. Each fixture test answers the export dialog first with
 * AnswerExportDialog, then calls ExportSelected or ExportTimeNode and reads the host, the output
 * folder and the recorded message boxes; ExportDialogJob::FailureText is checked on its own for
 * the end box's wording.
 */
#include "ExcelTestSupport.h"
#include "ManageTestSupport.h"
#include "ViewerTestSupport.h"

#include "core/config/SystemSettingInfo.h"
#include "manage/export/CCDlgBillManageExportDoc.h"
#include "manage/export/run/CaptureExportFilter.h"
#include "manage/export/run/CaptureExportRun.h"
#include "manage/export/run/ExportDialogJob.h"
#include "shell/ICaptureExportHost.h"
#include "shell/controls/CDlgCopyFile.h"
#include "shell/controls/CDlgProgress.h"
#include "support/DiskSyncFault.h"
#include "support/MessageBoxRecorder.h"
#include "support/ModalWatcher.h"
#include "support/Sandbox.h"
#include "support/UiThreadTransfers.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QHash>
#include <QLineEdit>
#include <QProgressBar>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

using namespace qvtest;

// Builds an invoice of the given type whose invoiceLists field holds one goods line per name,
// joined by "&&", each line naming the goods and a 0.13 tax rate; id lets the filter's result tell
// records of one type apart.
InvoiceRecord WithGoods(int type, QStringList names, int id = 0)
{
    QStringList lines;
    for (const QString& name : names)
        lines.append(QStringLiteral("commodityName:%1&0_0&taxRate:0.13").arg(name));
    InvoiceRecord r = Invoice(type, {Field("invoiceLists", "", lines.join(QStringLiteral("&&")))});
    r.id = id;
    return r;
}

// A scanned invoice whose picture lies at imgPath.
InvoiceRecord ScannedInvoice(const QString& imgPath)
{
    InvoiceRecord scanned = Invoice(20, {});
    scanned.collectionType = 1;
    scanned.imgPath = imgPath;
    EXPECT_TRUE(WriteFile(imgPath, PictureBytes({300, 200}, 300)));
    return scanned;
}

// Encodes each kept record as type times 100 plus id, so a type-10 invoice with id 2 reads 1002
// and an id of 0 leaves the type times 100, such as 100 for type 1; the order is the filter's.
QList<int> TypesOf(const QList<InvoiceRecord>& records)
{
    QList<int> types;
    for (const InvoiceRecord& r : records)
        types.append(r.invoiceType * 100 + r.id);
    return types;
}

TEST(CaptureExportFilter, KeepsListedTypesWithAcceptedGoodsLines)
{
    // The single deduction rule handed to every filter that apply builds.
    const QList<DeductInfo> rules{Rule(0, "运输服务", {})};
    // Builds a template from the id, type list and rule words, filters with the selection goods
    // types unless timeNode asks for the time-node ones, and returns the encoded survivors.
    const auto apply = [&rules](const char* types, const char* words, const QList<InvoiceRecord>& records,
                                int templateId = 1, bool timeNode = false) {
        ExportTemplateInfo chosen;
        chosen.id = templateId;
        chosen.invTypeList = QString::fromUtf8(types);
        chosen.exportRules = QString::fromUtf8(words);
        const CaptureExportFilter filter(chosen,
                                         timeNode ? CaptureExportFilter::TimeNodeGoodsTypes()
                                                  : CaptureExportFilter::SelectionGoodsTypes(),
                                         rules);
        return TypesOf(filter.Apply(records));
    };
    const InvoiceRecord train = Invoice(20, {});
    const InvoiceRecord bare = Invoice(1, {});
    // The type-20 train invoice is outside the list "1", so only the type-1 invoice with a goods
    // line survives, as 100.
    EXPECT_EQ(apply("1", "", {train, WithGoods(1, {"笔"})}), QList<int>{100});
    // A type-1 invoice with no goods lines is dropped when the list is written "1", yet the next
    // case keeps it when the list is written "01".
    EXPECT_EQ(apply("1", "", {bare}), QList<int>{});
    EXPECT_EQ(apply("01", "", {bare}), QList<int>{100});
    // Rule words split on "#": the invoice whose lines include 办公用品 (id 1) is kept beside its
    // non-matching 食品 line, while the one whose only line is 食品 (id 2) is dropped.
    EXPECT_EQ(apply("1", "办公#耗材", {WithGoods(1, {"办公用品", "食品"}, 1), WithGoods(1, {"食品"}, 2)}),
              QList<int>{101});
    // With an empty piece between the hashes, only one of the two type-1 invoices passes, so the
    // result holds a single 100.
    EXPECT_EQ(apply("1", "a##b", {WithGoods(1, {"笔"}), bare}), QList<int>{100});
    // Template 3's type "10" asks the deduction rules and never takes 货物运输.
    EXPECT_EQ(apply("10", "笔",
                    {WithGoods(10, {"*运输服务*货物运输费"}, 1), WithGoods(10, {"*运输服务*客运"}, 2)}, 3),
              QList<int>{1002});
    // Type 24 is checked line by line only for checked invoices.
    EXPECT_EQ(apply("24", "笔", {WithGoods(24, {"纸"})}), QList<int>{});
    // The same invoice passes once the time-node goods types are used, encoded as 2400 with id 0.
    EXPECT_EQ(apply("24", "笔", {WithGoods(24, {"纸"})}, 1, true), QList<int>{2400});
}

// Plays the export's host window: each override reads or writes a public field, so a test sets the
// busy flag and checked list before a run and reads label, resets and attachment readers after it.
class FakeHost : public ICaptureExportHost {
public:
    QWidget* HostWindow() override { return &window; }
    bool IsWorkerBusy() const override { return busy; }
    QList<InvoiceRecord> CheckedRecords() const override { return checked; }
    void SetCheckedRecords(const QList<InvoiceRecord>& records) override { checked = records; }
    void SetPageLabelText(const QString& text) override { label = text; }
    // A fixed totals text, so a label equal to it shows the run got as far as showing the page
    // totals.
    void ShowPageTotals() override { label = QStringLiteral("共1页  共2条"); }
    void OnBnClickedReset() override { ++resets; }
    QStringList AttachmentPaths(const QString& annexIds) override
    {
        // Records the calling thread on every lookup, so a test can count lookups and tell whether
        // they ran off the test's own thread.
        attachmentReaders.append(QThread::currentThread());
        // An id list with no entry yields an empty list through QHash::value.
        return attachments.value(annexIds);
    }

    QWidget window;
    bool busy = false;
    QList<InvoiceRecord> checked;
    QString label;
    int resets = 0;
    QHash<QString, QStringList> attachments;
    QList<QThread*> attachmentReaders;
};

class CaptureExportRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FixServerDate();
        // One template, "A", with a single 发票号码 column fed by invoiceNumber; its type list "1,20"
        // lets type-1 and type-20 invoices through the filter and keeps type 4 out.
        g_SystemSetting.vecExportTemplate = {
            ColumnTemplate(QStringLiteral("A"), {Field("invoiceNumber", "发票号码")})};
        g_SystemSetting.vecExportTemplate[0].invTypeList = QStringLiteral("1,20");
        PublishSystemSetting();
    }
    void TearDown() override { ResetExportSettings(); }

    const qvtest::FailUiThreadTransfers m_uiThreadCheck;
    FakeHost host;
};

TEST_F(CaptureExportRunTest, RefusesWhileBusyOrWithNothingChecked)
{
    // Three refusals in order: the busy host, then an empty checked list through each entry point;
    // the empty label afterwards shows none of them reached the page totals.
    MessageBoxRecorder boxes;
    host.busy = true;
    host.checked = {Invoice(20, {})};
    CaptureExportRun::ExportSelected(host);
    host.busy = false;
    host.checked.clear();
    CaptureExportRun::ExportSelected(host);
    // An empty list of node invoices is refused with the same text as an empty selection.
    CaptureExportRun::ExportTimeNode(host, {});
    EXPECT_EQ(boxes.Texts(),
              QStringList({"当前正在进行重审操作,请稍等!", "请选择导出数据!", "请选择导出数据!"}));
    EXPECT_TRUE(host.label.isEmpty());
}

TEST_F(CaptureExportRunTest, ExcelExportWritesTheAcceptedInvoicesAndClearsTheChecks)
{
    const QString folder = MakeTempFolder();
    InvoiceRecord train = Invoice(20, {Field("invoiceNumber", "", "T1")});
    // Of the three, the type-4 invoice is outside the template's list; the type-20 invoice's
    // number T1 lands under the header, in row 1.
    host.checked = {train, Invoice(4, {Field("invoiceNumber", "", "X")}), Invoice(1, {})};
    AnswerExportDialog(CCDlgBillManageExportDoc::kTypeExcel, folder);
    CaptureExportRun::ExportSelected(host);
    const auto book = WorkbookReader::Open(folder + QStringLiteral("/book.xlsx"));
    ASSERT_TRUE(book);
    EXPECT_EQ(book->Text(0, 0), QStringLiteral("发票号码"));
    EXPECT_EQ(book->Text(1, 0), QStringLiteral("T1"));
    EXPECT_EQ(book->LastRow(), 2);
    // A finished Excel run clears the checks and shows the totals.
    EXPECT_TRUE(host.checked.isEmpty());
    EXPECT_EQ(host.label, QStringLiteral("共1页  共2条"));
}

TEST_F(CaptureExportRunTest, FileOutputsRunToTheirEndOrStopAtAnAbandonedConflict)
{
    const QString folder = MakeTempFolder();
    const QString library = MakeTempFolder();
    // ScannedInvoice also writes the picture, so the PDF run has an image to place.
    const InvoiceRecord scanned = ScannedInvoice(library + QStringLiteral("/a.jpg"));
    host.checked = {scanned};
    AnswerExportDialog(CCDlgBillManageExportDoc::kTypePdf, folder);
    CaptureExportRun::ExportSelected(host);
    EXPECT_EQ(host.label, QStringLiteral("共1页  共2条"));
    EXPECT_TRUE(host.checked.isEmpty());
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/book.pdf")));

    // The conflict dialog closed without a choice ends the run as stopped.
    QTimer closer;
    // The conflict dialog is modal inside ExportSelected, so only a timer firing within its event
    // loop can reach it; every 5 ms this looks for a visible CDlgCopyFile and rejects it.
    QObject::connect(&closer, &QTimer::timeout, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* conflict = qobject_cast<CDlgCopyFile*>(w); conflict && conflict->isVisible())
                conflict->reject();
    });
    closer.start(5);
    // An existing book0001.jpg makes the JPG run's first target conflict, which raises the dialog
    // the timer rejects.
    ASSERT_TRUE(WriteFile(folder + QStringLiteral("/book0001.jpg"), "old"));
    host.checked = {scanned};
    AnswerExportDialog(CCDlgBillManageExportDoc::kTypeJpg, folder);
    CaptureExportRun::ExportSelected(host);
    EXPECT_EQ(host.label, QStringLiteral("已终止导出"));
    // The checks are cleared even when the run stops.
    EXPECT_TRUE(host.checked.isEmpty());

    // A node's invoices become the checked list; cancelling resets the view and keeps them.
    host.label.clear();
    AnswerExportDialog(CCDlgBillManageExportDoc::kTypeExcel, folder, false);
    CaptureExportRun::ExportTimeNode(host, {Invoice(20, {}), Invoice(1, {})});
    // Both node invoices are checked, the type-1 one without goods lines included, and exactly one
    // reset is requested.
    EXPECT_EQ(host.checked.size(), 2);
    EXPECT_EQ(host.resets, 1);
    EXPECT_TRUE(host.label.isEmpty());
}

// As X11 reads a progress window just mapped while the window manager frames it: at the frame's
// corner, not yet placed. A resize in that moment sends that place back to the window.
class FramedAtTheCorner : public QObject {
public:
    // Filters the whole application, so it sees the Show event of each progress window wherever it
    // is created; the destructor removes it so it does not outlive the test.
    FramedAtTheCorner() { qApp->installEventFilter(this); }
    ~FramedAtTheCorner() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Queued, the frame move runs after the Show has been handled, as a late report from the
        // window manager would, so any placement made while showing is overwritten unless the
        // window is placed again.
        if (auto* progress = qobject_cast<CDlgProgress*>(watched); progress && event->type() == QEvent::Show)
            QMetaObject::invokeMethod(
                progress, [progress] { progress->windowHandle()->setFramePosition(QPoint(0, 0)); },
                Qt::QueuedConnection);
        // Never consumes the event: the window still shows normally.
        return false;
    }
};

// A snapshot of the visible progress window: its frame in global coordinates and its bar's range
// and position; -1 in each bar field means no progress window was visible.
struct ProgressSeen {
    QRect frame;
    int lower = -1, upper = -1, value = -1;
};

ProgressSeen ShownProgress()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* progress = qobject_cast<CDlgProgress*>(w); progress && progress->isVisible()) {
            // The bar is found by object name, the decimal text of kIdBar.
            const auto* bar = progress->findChild<QProgressBar*>(QString::number(CDlgProgress::kIdBar));
            // The position comes from the window handle, so a corner placement left by
            // FramedAtTheCorner shows here, and the size from the widget's frame geometry.
            return {QRect(progress->windowHandle()->framePosition(), progress->frameGeometry().size()),
                    bar->minimum(), bar->maximum(), bar->value()};
        }
    return {};
}

TEST_F(CaptureExportRunTest, TheProgressStandsOverTheWindowWhileAConflictIsAskedOnEveryRun)
{
    const QString folder = MakeTempFolder();
    const QString library = MakeTempFolder();
    const InvoiceRecord scanned = ScannedInvoice(library + QStringLiteral("/a.jpg"));
    InvoiceRecord unscanned = scanned; // counted, but without a picture to write
    unscanned.imgPath = library + QStringLiteral("/gone.jpg");
    // The existing book0001.jpg makes the first invoice's target conflict on each run, so the
    // question is asked once per run.
    ASSERT_TRUE(WriteFile(folder + QStringLiteral("/book0001.jpg"), "old"));
    host.window.setGeometry(40, 30, 700, 500); // within the offscreen screen, away from its corner
    host.window.show();
    const FramedAtTheCorner corner;
    QList<ProgressSeen> seen; // while each run's question waited
    // Two runs, since the placement has to hold on the second run as well as the first.
    for (int run = 0; run < 2; ++run) {
        WhenModalShows<CDlgCopyFile>([&seen](CDlgCopyFile& question) {
            seen.append(ShownProgress());
            QTest::keyClick(&question, Qt::Key_Return); // skips the file
        });
        host.checked = {scanned, unscanned};
        AnswerExportDialog(CCDlgBillManageExportDoc::kTypeJpg, folder);
        CaptureExportRun::ExportSelected(host);
        // Skipping one file and having no picture for the other still ends the run normally, with
        // the totals.
        EXPECT_EQ(host.label, QStringLiteral("共1页  共2条"));
    }
    // The host window's area in global coordinates, which each progress frame must lie within.
    const QRect over(host.window.mapToGlobal(QPoint(0, 0)), host.window.size());
    ASSERT_EQ(seen.size(), 2);
    for (const ProgressSeen& at : seen) {
        EXPECT_TRUE(over.contains(at.frame))
            << at.frame.x() << "," << at.frame.y() << " " << at.frame.width() << "x" << at.frame.height();
        // The progress window's center lies within one pixel of the host's horizontal center.
        EXPECT_NEAR(at.frame.center().x(), over.center().x(), 1);
        // Range 0 to 2 for the two checked invoices, still at 0: the question came before either
        // was done.
        EXPECT_EQ(at.lower, 0);
        EXPECT_EQ(at.upper, 2);
        EXPECT_EQ(at.value, 0);
    }
    // Skipping left the old file untouched.
    EXPECT_EQ(ReadFile(folder + QStringLiteral("/book0001.jpg")), "old");
}

TEST_F(CaptureExportRunTest, AttachmentsAreReadByTheExportWorkerOncePerList)
{
    const QString folder = MakeTempFolder();
    const QString library = MakeTempFolder();
    QList<InvoiceRecord> records;
    for (const char* name : {"a.jpg", "b.jpg"}) {
        InvoiceRecord scanned = ScannedInvoice(library + u'/' + QLatin1String(name));
        // Both invoices name the same attachment list "7,8", which the host maps to one picture.
        scanned.annexid = QStringLiteral("7,8");
        records.append(scanned);
    }
    host.attachments[QStringLiteral("7,8")] = {library + QStringLiteral("/s.jpg")};
    ASSERT_TRUE(WriteFile(library + QStringLiteral("/s.jpg"), PictureBytes({60, 40}, 300)));
    host.checked = records;
    AnswerExportDialog(CCDlgBillManageExportDoc::kTypeJpg, folder, true, {true, true, false});
    CaptureExportRun::ExportSelected(host);
    EXPECT_EQ(host.label, QStringLiteral("共1页  共2条"));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/book0001_附件1.jpg")));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/book0002_附件1.jpg")));
    // Two invoices share one list, yet the host was asked once, so the run looks a list up once
    // however many invoices name it; the single asking thread is not the test's.
    ASSERT_EQ(host.attachmentReaders.size(), 1);
    EXPECT_NE(host.attachmentReaders[0], QThread::currentThread()); // not the window's thread
}

TEST_F(CaptureExportRunTest, ARunThatMissedFilesNamesThemAndShowsTheTotals)
{
    const QString folder = MakeTempFolder();
    const QString library = MakeTempFolder();
    InvoiceRecord broken = Invoice(1, {});
    // collectionType 5 with a file that is no PDF, so no page can come out; the same record twice
    // gives two missed files.
    broken.collectionType = 5;
    broken.imgPath = library + QStringLiteral("/b.pdf"); // no page can be rendered from it
    ASSERT_TRUE(WriteFile(broken.imgPath, "not a pdf"));
    host.checked = {broken, broken};
    MessageBoxRecorder boxes;
    AnswerExportDialog(CCDlgBillManageExportDoc::kTypeJpg, folder);
    CaptureExportRun::ExportSelected(host);
    // The end box counts the misses and names each output by its file name only, one per line.
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("有 2 个文件未能导出\nbook0001.jpg\nbook0002.jpg")});
    EXPECT_EQ(host.label, QStringLiteral("共1页  共2条")); // it reached its end: not stopped
    // Missed files leave nothing behind in the folder.
    EXPECT_TRUE(FilesIn(folder).isEmpty());
    // The log carries each missed file's full path, followed by a reason after ": ".
    for (const char* name : {"/book0001.jpg: ", "/book0002.jpg: "})
        EXPECT_TRUE(ReadLogText().contains(folder + QLatin1String(name))) << name;
}

// A multi-page PDF that finds no room on the disk keeps the file it would have replaced, and the
// end box says the disk is full and names the file.
TEST_F(CaptureExportRunTest, AMultiPageExportOnAFullDiskSaysSoAndNamesItsFile)
{
    const QString folder = MakeTempFolder();
    const QString library = MakeTempFolder();
    ASSERT_TRUE(WriteFile(folder + QStringLiteral("/book.pdf"), "old"));
    host.checked = {ScannedInvoice(library + QStringLiteral("/a.jpg"))};
    MessageBoxRecorder boxes;
    // ENOSPC on the written file's own sync, so the new PDF is written but cannot be brought to
    // the disk.
    const DiskSyncFault disk(DiskSyncFault::Failing::WrittenFile, ENOSPC);
    AnswerExportDialog(CCDlgBillManageExportDoc::kTypePdf, folder);
    CaptureExportRun::ExportSelected(host);
    // The dialog's question to replace the file, then the end box.
    EXPECT_EQ(boxes.Texts(), QStringList({QStringLiteral("该文件已存在,是否替换?"),
                                          QStringLiteral("磁盘空间不足，有 1 个文件未能导出\nbook.pdf")}));
    // The old bytes survive, and no partial or temporary file remains beside them.
    EXPECT_EQ(ReadFile(folder + QStringLiteral("/book.pdf")), "old");
    EXPECT_EQ(FilesIn(folder), QStringList{"book.pdf"});
}

// The end box names the first five files missed, one a line, then how many there were; files
// that found no room on the disk say so in its first line.
TEST(ExportDialogJob, TheEndBoxNamesTheFirstFilesMissed)
{
    // Builds a failed result of count files, /out/1.jpg upward, with the given disk-full flag, and
    // returns its end-box text.
    const auto missed = [](int count, bool noRoom) {
        FileExportResult result(FileExportOutcome::Failed, count);
        for (int i = 1; i <= count; ++i)
            result.unwrittenFiles.append(QStringLiteral("/out/%1.jpg").arg(i));
        result.noRoom = noRoom;
        return ExportDialogJob::FailureText(result);
    };
    // Only the file name appears, never the folder.
    EXPECT_EQ(missed(1, false), QStringLiteral("有 1 个文件未能导出\n1.jpg"));
    // Exactly five names: no count line is added.
    EXPECT_EQ(missed(5, false), QStringLiteral("有 5 个文件未能导出\n1.jpg\n2.jpg\n3.jpg\n4.jpg\n5.jpg"));
    // Seven misses: five names, then a line with the total, and the disk-full wording at the
    // front.
    EXPECT_EQ(
        missed(7, true),
        QStringLiteral("磁盘空间不足，有 7 个文件未能导出\n1.jpg\n2.jpg\n3.jpg\n4.jpg\n5.jpg\n等7个文件"));
    // Given only an outcome, FailureText returns the general save-failure text with no file list.
    EXPECT_EQ(ExportDialogJob::FailureText(FileExportOutcome::Failed), QStringLiteral("导出文件保存失败"));
}

} // namespace
