/*
 * Drives ImportFiles on the capture view. Each chosen file becomes a pending row in
 * T_InvoiceBaseInfo, a copy in the image library and an entry in the recognition queue, and the
 * timer is then armed. The tests also cover an unreadable Excel file in the middle of a run, a
 * store that refuses the pending row, and an empty selection. They finish with the import dialog's
 * template button and the template download.
 */
#include "CaptureViewFixture.h"
#include "QvTreePaths.h"
#include "StandinTest.h"
#include "support/MessageBoxRecorder.h"
#include "support/Sandbox.h"

#include "capture/BusyStoreWrite.h"
#include "capture/CCDlgBillManageImportDoc.h"
#include "core/Folders.h"
#include "core/widgets/FileDialogs.h"
#include "shell/controls/CListCtrlCl.h"
#include "support/HeldAnswer.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QPushButton>
#include <QTimer>
#include <atomic>

namespace {

class ImportRoadTest : public CaptureViewTest {
protected:
    // Writes an 80x60 white picture into the test's folder, with the format taken from the suffix.
    QString Image(const char* name)
    {
        QImage image(80, 60, QImage::Format_RGB888);
        image.fill(Qt::white);
        const QString path = folder + "/" + name;
        image.save(path);
        return path;
    }
    // Writes a short text body. That is enough for ofd and xml files, but it is not a workbook
    // when named .xlsx.
    QString File(const char* name)
    {
        qvtest::WriteFile(folder + "/" + name, "<data/>");
        return folder + "/" + name;
    }
    QString folder = qvtest::MakeTempFolder();
};

} // namespace

TEST_F(ImportRoadTest, ChosenFilesBecomePendingRowsAndQueueEntries)
{
    // Cleared so that the checks can see the import arm the timer exactly once.
    View().WorkerState()->timerArmed = 0;
    ImportFiles({Image("a.jpg"), Image("b.png"), File("c.ofd"), File("d.xml")});
    storetest::RawDb raw;
    const QStringList rows = raw.Column("SELECT orig_file_name || ',' || examine_state || ',' || "
                                        "invoice_type || ',' || collection_type || ',' || "
                                        "fullpdf FROM T_InvoiceBaseInfo ORDER BY ID");
    // All rows share the same state, type and collection values, and fullpdf is 1 only for the
    // .ofd file.
    EXPECT_EQ(rows, QStringList({"a.jpg,4,99,5,0", "b.png,4,99,5,0", "c.ofd,4,99,5,1", "d.xml,4,99,5,0"}));
    const QStringList paths = raw.Column("SELECT img_path FROM T_InvoiceBaseInfo ORDER BY ID");
    // b.png is stored with a jpg suffix, the ofd row's path ends in png, and the xml keeps its own
    // suffix.
    EXPECT_EQ(QFileInfo(paths[1]).suffix(), "jpg");
    EXPECT_EQ(QFileInfo(paths[2]).suffix(), "png");
    EXPECT_EQ(QFileInfo(paths[3]).suffix(), "xml");
    EXPECT_EQ(doc.m_queRecognition.ImageCount(), 4u);
    EXPECT_EQ(View().List()->GetItemCount(), 4);
    EXPECT_TRUE(View().IsTimerActive());
    EXPECT_EQ(View().WorkerState()->timerArmed.load(), 1);
}

TEST_F(ImportRoadTest, AnExcelFileThatCannotBeReadStopsTheRunAfterQueuedImages)
{
    qvtest::MessageBoxRecorder boxes;
    View().WorkerState()->timerArmed = 0;
    // The Excel file comes third. a.jpg and b.jpg are queued before it fails and c.jpg after it is
    // never reached, yet the timer is still armed once for the two queued images.
    ImportFiles({Image("a.jpg"), Image("b.jpg"), File("list.xlsx"), Image("c.jpg")});
    EXPECT_EQ(boxes.Last(), "打开excel文件失败！请重试！");
    EXPECT_EQ(doc.m_queRecognition.ImageCount(), 2u);
    EXPECT_EQ(View().WorkerState()->timerArmed.load(), 1);
}

// A store that refuses the placeholder leaves nothing to wait for: the run stops at the first file,
// names every file it did not take and leaves none of them in the library.
TEST_F(ImportRoadTest, AStoreThatRefusesThePlaceholderStopsTheRunAtOnce)
{
    qvtest::MessageBoxRecorder boxes;
    std::atomic<int> busyMet{0};
    // busyMet counts calls of the busy hook. The trigger's refusal must never reach that hook, so
    // the run stops without retrying.
    BusyStoreWrite::SetBusyHookForTest([&busyMet] { ++busyMet; });
    storetest::RawDb().Exec("CREATE TRIGGER refuse BEFORE INSERT ON T_InvoiceBaseInfo "
                            "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    ImportFiles({Image("a.jpg"), Image("b.png")});
    EXPECT_EQ(busyMet.load(), 0);
    // A single box gives the store failure and then every file not taken, one per line.
    EXPECT_EQ(boxes.Texts(),
              QStringList({"数据库缺失或异常，请联系客服！\n以下文件未导入:\na.jpg\nb.png"}));
    EXPECT_FALSE(doc.m_queRecognition.HasWork());
    EXPECT_EQ(View().List()->GetItemCount(), 0);
    EXPECT_TRUE(View().WorkerState()->pageRecords.Snapshot().isEmpty());
    // The library copies already made for a.jpg and b.png are removed, so no file is left in any
    // subfolder of the image data folder.
    EXPECT_FALSE(QDirIterator(GetImageDataDir(), QDir::Files, QDirIterator::Subdirectories).hasNext());
}

TEST_F(ImportRoadTest, CancelImportsNothing)
{
    doc.m_vecFailedRows.append(InvoiceElementInfo{});
    // An empty list is what a cancelled dialog hands over. The failed rows from an earlier run are
    // still cleared, and no row is inserted.
    ImportFiles({});
    EXPECT_TRUE(doc.m_vecFailedRows.isEmpty());
    EXPECT_EQ(storetest::RawDb().Value("SELECT COUNT(*) FROM T_InvoiceBaseInfo").toInt(), 0);
}

TEST(ImportDialog, TheTemplateButtonServesThePictureAndPdfFilters)
{
    CCDlgBillManageImportDoc dialog;
    EXPECT_EQ(dialog.TemplateButton()->text(), "下载EXCEL模板");
    // The button follows the chosen filter: it is enabled for indices 0 and 6 and disabled for 1
    // and 8.
    for (const auto& [index, enabled] : {std::pair{1, false}, {0, true}, {6, true}, {8, false}}) {
        dialog.SelectFilterIndex(index);
        EXPECT_EQ(dialog.TemplateButton()->isEnabled(), enabled) << index;
    }
    // The dialog accepts several existing files at once.
    EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFiles);
}

namespace {
class TemplateDownloadTest : public StandinTest {};
} // namespace

TEST_F(TemplateDownloadTest, TheButtonWritesTheStandinsTemplateWithTheWindowRunning)
{
    qvtest::FailUiThreadTransfers uiThreadCheck;
    const QString target = qvtest::MakeTempFolder() + "/template.xlsx";
    SetFileDialogHook([&](QFileDialog&) { return QStringList{target}; });
    CCDlgBillManageImportDoc dialog;
    // Standin() holds its answer on the template route while the click runs, and the click must
    // still complete. The file saved at the dialog's chosen path must then equal the seed template
    // byte for byte.
    qvtest::RunWhileHeld(Standin(), "/download/invoiceTemplate", [&] { dialog.TemplateButton()->click(); });
    SetFileDialogHook({});
    EXPECT_EQ(qvtest::ReadFile(target),
              qvtest::ReadFile(QStringLiteral(QV_SOURCE_DIR "/standin/seed/invoiceTemplate.xlsx")));
}
