/*
 * Drives CDlgEditAnnex through the fixture: binding ticked attachments to invoice 7, the
 * 50-attachment limit, adding files into today's library folder, deleting rows, and the page
 * preview. Links are stored both ways: the host's annexid lists attachment ids, and each
 * attachment's annexid names the host. Results are read back from the store with Links and from
 * the dialog's rows and message boxes.
 */
#include "AnnexEditorFixture.h"

#include "core/ServerClock.h"
#include "core/config/SystemSettingInfo.h"
#include "core/widgets/FileDialogs.h"
#include "platform/pdf/PdfWriter.h"
#include "shell/controls/CHeaderCtrlCl.h"
#include "shell/controls/CListCtrlCl.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QTest>

namespace {

} // namespace

TEST_F(AnnexEditorTest, OkBindsTheTickedAttachmentsOnBothSides)
{
    AddRow(7, 4, "12");
    for (int id : {11, 12, 13})
        AddRow(id, 101, id == 12 ? "7" : "");
    // Id 999 has no row, so only the three attachment rows are listed, and 12 starts ticked.
    Open("12,999");
    ASSERT_EQ(dialog->Rows().size(), 3);
    EXPECT_EQ(dialog->List().GetCheck(RowOf(12)), 1);
    EXPECT_EQ(dialog->List().GetCheck(RowOf(11)), 0);

    Tick(RowOf(11), true);
    Tick(RowOf(13), true);
    Tick(RowOf(12), false);
    dialog->OnBnClickedOk();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(Links(11), "7");
    EXPECT_EQ(Links(13), "7");
    EXPECT_EQ(Links(12), "");
    // Ticked rows point back to 7 and the host lists them in row order. The unticked 12 loses its
    // link on both sides.
    EXPECT_EQ(Links(7), "11,13");
    EXPECT_TRUE(boxes->Texts().isEmpty());
}

TEST_F(AnnexEditorTest, FiftyAttachmentsAreTheMost)
{
    AddRow(7, 4, "");
    for (int id = 100; id < 151; ++id)
        AddRow(id, 101, "");
    Open("");
    ASSERT_EQ(dialog->Rows().size(), 51);
    // Clicking header column 0 ticks every row, so all 51 are checked.
    dialog->OnHdnItemclickAnnexList(0);
    EXPECT_TRUE(dialog->List().m_Header.m_bChecked);
    EXPECT_EQ(dialog->CheckedIds().size(), 51);
    dialog->OnBnClickedOk();
    // OK is refused with a message and no link is written on either side.
    EXPECT_EQ(boxes->Last(), QStringLiteral("最多可绑定50张附件，已超出限制！"));
    EXPECT_EQ(Links(7), "");
    EXPECT_EQ(Links(100), "");

    Tick(0, false);
    EXPECT_FALSE(dialog->List().m_Header.m_bChecked);
    dialog->OnBnClickedOk();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // With one row unticked, the header box clears and exactly 50 ids are bound.
    EXPECT_EQ(Links(7).split(u',').size(), 50);
}

TEST_F(AnnexEditorTest, TickAllSurvivesAnAddAndBindsEveryRow)
{
    AddRow(7, 4, "");
    AddRow(11, 101, "");
    const QString source = qvtest::MakeTempFolder("src") + "/scan.png";
    ASSERT_TRUE(qvtest::WriteFile(source, "png bytes"));
    SetFileDialogHook([&](QFileDialog&) { return QStringList{source}; });
    Open("");
    // Tick-all is on before the add, so the new row is also ticked when OK binds.
    dialog->OnHdnItemclickAnnexList(0);
    dialog->OnBnClickedAddAnnex();
    ASSERT_EQ(dialog->Rows().size(), 2);
    dialog->OnBnClickedOk();
    // The added row comes second, and its new id follows 11 in the host's list.
    EXPECT_EQ(Links(7), QStringLiteral("11,%1").arg(dialog->Rows()[1].id));
}

TEST_F(AnnexEditorTest, AddedFilesBecomeAttachmentRowsWithCopiesInTodaysFolder)
{
    const QString src = qvtest::MakeTempFolder("src");
    const QStringList chosen{src + "/X.JPEG", src + "/doc.pdf", src + "/note.txt"};
    QImage photo(40, 30, QImage::Format_RGB888);
    photo.fill(Qt::blue);
    ASSERT_TRUE(photo.save(chosen[0], "JPEG"));
    entrytest::MakePdf(chosen[1], 1);
    ASSERT_TRUE(qvtest::WriteFile(chosen[2], "note"));
    SetFileDialogHook([&](QFileDialog&) { return chosen; });
    Open("");
    dialog->OnBnClickedAddAnnex();

    ASSERT_EQ(dialog->Rows().size(), 3);
    // Copies go into a subfolder of the library named by FormatServerTime(5), the same day string
    // that starts createTime.
    const QString today = QDir(library).filePath(FormatServerTime(5));
    QStringList names;
    for (const InvoiceRecord& row : dialog->Rows()) {
        EXPECT_EQ(row.invoiceType, 101);
        EXPECT_EQ(row.examineState, 3);
        EXPECT_EQ(row.collectionType, 5);
        EXPECT_EQ(row.inputType, 5);
        EXPECT_EQ(row.createTime.left(10), FormatServerTime(5));
        EXPECT_EQ(QFileInfo(row.imgPath).absolutePath(), today);
        EXPECT_TRUE(QFileInfo::exists(row.imgPath));
        EXPECT_EQ(row.origFileName, QFileInfo(row.imgPath).fileName());
        names.append(QFileInfo(row.imgPath).fileName());
    }
    names.removeDuplicates();
    // Each copy gets its own file name, and the rows keep the order in which the files were
    // chosen.
    EXPECT_EQ(names.size(), 3);
    EXPECT_TRUE(names[0].endsWith(".jpg")); // images go into the library as JPEG
    EXPECT_TRUE(names[1].endsWith(".pdf"));
    EXPECT_TRUE(names[2].endsWith(".txt"));
}

TEST_F(AnnexEditorTest, AnUnwritableLibrarySaysSoAndStillRereadsTheList)
{
    // A plain file sits where the library folder should be, so the folder cannot be created.
    const QString blocker = qvtest::MakeTempFolder("blocked") + "/file";
    ASSERT_TRUE(qvtest::WriteFile(blocker, "a file where the library should be"));
    g_SystemSetting.scanSetting.ImagePath = blocker;
    PublishSystemSetting();
    const QString source = qvtest::MakeTempFolder("src") + "/a.png";
    qvtest::WriteFile(source, "x");
    Open("");
    EXPECT_TRUE(dialog->Rows().isEmpty());
    AddRow(20, 101, "");
    SetFileDialogHook([&](QFileDialog&) { return QStringList{source, source}; });
    // Two files are chosen but only one message is shown. Row 20, added after Open, shows that the
    // list is still read again.
    dialog->OnBnClickedAddAnnex();
    EXPECT_EQ(boxes->Texts(),
              QStringList{QStringLiteral("图片库目录创建失败，请重新在设置中设置图片库目录！")});
    ASSERT_EQ(dialog->Rows().size(), 1);
    EXPECT_EQ(dialog->Rows()[0].id, 20);
}

TEST_F(AnnexEditorTest, DeleteRemovesTheTickedRowsAndTheirLinksButKeepsTheFiles)
{
    const QString file = library + "/kept.jpg";
    qvtest::WriteFile(file, "x");
    AddRow(7, 4, "12,13");
    AddRow(12, 101, "7", 5);
    AddRow(13, 101, "7");
    raw->Exec(QStringLiteral("UPDATE T_InvoiceBaseInfo SET img_path = '%1' WHERE ID = 12").arg(file));
    raw->Insert("T_InvoiceInfo", {{"ID", 5}, {"val", "{}"}});
    Open("");
    // With nothing ticked, the dialog only asks for a selection.
    dialog->OnBnClickedDeleteAnnex();
    EXPECT_EQ(boxes->Last(), QStringLiteral("请勾选需要删除的数据"));

    Tick(RowOf(12), true);
    dialog->OnBnClickedDeleteAnnex();
    // Row 12's vid is 5, so its T_InvoiceInfo row goes with it.
    EXPECT_EQ(raw->Value("SELECT COUNT(*) FROM T_InvoiceBaseInfo WHERE ID = 12").toInt(), 0);
    EXPECT_EQ(raw->Value("SELECT COUNT(*) FROM T_InvoiceInfo WHERE ID = 5").toInt(), 0);
    EXPECT_EQ(Links(7), "13");
    // Only store rows are removed. The image file stays on disk.
    EXPECT_TRUE(QFileInfo::exists(file));
    ASSERT_EQ(dialog->Rows().size(), 1);
    EXPECT_EQ(dialog->Rows()[0].id, 13);
}

TEST_F(AnnexEditorTest, ThePreviewShowsEveryPageAndEndsOnTheLastSelection)
{
    const QString day = library + "/2024-03-01/";
    entrytest::MakePdf(day + "X.pdf", 3);
    entrytest::MakePdf(day + "Y.pdf", 1);
    QImage photo(30, 20, QImage::Format_RGB888);
    photo.fill(Qt::red);
    ASSERT_TRUE(photo.save(day + "Z.jpg"));
    const QString outside = qvtest::MakeTempFolder("elsewhere") + "/W.pdf";
    entrytest::MakePdf(outside, 2);
    const QStringList paths{day + "X.pdf", day + "Y.pdf", day + "Z.jpg", outside};
    for (int i = 0; i < paths.size(); ++i) {
        AddRow(11 + i, 101, "");
        raw->Exec(QStringLiteral("UPDATE T_InvoiceBaseInfo SET img_path = '%1' WHERE ID = %2")
                      .arg(paths[i])
                      .arg(11 + i));
    }
    Open("");
    WaitForPreview();
    // A three-page PDF gives a JPEG for the first page and one numbered PNG for each further page,
    // written beside the PDF in the library.
    EXPECT_EQ(entrytest::Names(dialog->ShownPages()), (QStringList{"X.jpg", "X_副0.png", "X_副1.png"}));
    for (const QString& page : dialog->ShownPages())
        EXPECT_EQ(QFileInfo(page).absolutePath() + u'/', day);

    // Quick changes: the render of X still runs when Y and Z are chosen; Z is shown.
    dialog->List().SelectItem(0);
    dialog->List().SelectItem(1);
    dialog->List().SelectItem(2);
    // Only the latest selection counts: after three quick changes, only Z's picture is shown.
    WaitForPreview();
    EXPECT_EQ(dialog->ShownPages(), QStringList{day + "Z.jpg"});
    dialog->List().SelectItem(1);
    WaitForPreview();
    EXPECT_EQ(entrytest::Names(dialog->ShownPages()), QStringList{"Y.jpg"});

    // A PDF outside the library renders into scratch: nothing appears beside it.
    dialog->List().SelectItem(3);
    // A PDF outside the library shows two pages but leaves its own folder untouched.
    WaitForPreview();
    EXPECT_EQ(entrytest::Names(dialog->ShownPages()), (QStringList{"W.jpg", "W_副0.png"}));
    EXPECT_EQ(QDir(QFileInfo(outside).absolutePath()).entryList(QDir::Files), QStringList{"W.pdf"});

    // Closing waits for a render on its way.
    dialog->List().SelectItem(0);
    // reject does not return until the render started by SelectItem(0) is done.
    dialog->reject();
    EXPECT_TRUE(dialog->IsPreviewIdle());
}
