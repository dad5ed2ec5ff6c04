#include "EntryTestSupport.h"
#include "store/StoreTestSupport.h"

#include "core/ServerClock.h"
#include "core/config/SystemSettingInfo.h"
#include "core/widgets/FileDialogs.h"
#include "entry/annex/CDlgEditAnnex.h"
#include "shell/controls/CHeaderCtrlCl.h"
#include "shell/controls/CListCtrlCl.h"
#include "support/MessageBoxRecorder.h"
#include "support/Sandbox.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

using namespace storetest;

namespace {

class AnnexEditorTest : public StoreTest {
protected:
    void SetUp() override
    {
        library = qvtest::MakeTempFolder("library");
        g_SystemSetting.scanSetting.ImagePath = library;
        g_SystemSetting.vecInvoiceType = {
            entrytest::Type("附件", 101, {entrytest::Def("文件名", "origFileName")})};
        Store();
        raw = std::make_unique<RawDb>();
    }
    void TearDown() override { SetFileDialogHook({}); }

    void AddRow(int id, int type, const QString& links, int vid = 0)
    {
        raw->Insert("T_InvoiceBaseInfo",
                    {{"ID", id}, {"invoice_type", type}, {"annexid", links}, {"vid", vid}});
    }
    QString Links(int id)
    {
        return raw->Value(QStringLiteral("SELECT annexid FROM T_InvoiceBaseInfo WHERE ID = %1").arg(id))
            .toString();
    }
    InvoiceRecord Invoice(int id, const QString& links)
    {
        InvoiceRecord invoice;
        invoice.id = id;
        invoice.annexid = links;
        return invoice;
    }
    CDlgEditAnnex& Open(const QString& links = QStringLiteral("12"))
    {
        dialog = std::make_unique<CDlgEditAnnex>(Store());
        dialog->SetBillInfo(1, {}, Invoice(7, links));
        return *dialog;
    }
    void Tick(int row, bool checked)
    {
        dialog->List().SetCheck(row, checked);
        dialog->OnRowClicked(row);
    }
    int RowOf(int id)
    {
        for (int row = 0; row < dialog->Rows().size(); ++row)
            if (dialog->Rows()[row].id == id)
                return row;
        return -1;
    }

    QString library;
    std::unique_ptr<RawDb> raw;
    std::unique_ptr<CDlgEditAnnex> dialog;
    qvtest::MessageBoxRecorder boxes;
};

} // namespace

TEST_F(AnnexEditorTest, OkBindsTheTickedAttachmentsOnBothSides)
{
    AddRow(7, 4, "12");
    for (int id : {11, 12, 13})
        AddRow(id, 101, id == 12 ? "7" : "");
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
    EXPECT_EQ(Links(7), "11,13");
    EXPECT_TRUE(boxes.Texts().isEmpty());
}

TEST_F(AnnexEditorTest, FiftyAttachmentsAreTheMost)
{
    AddRow(7, 4, "");
    for (int id = 100; id < 151; ++id)
        AddRow(id, 101, "");
    Open("");
    ASSERT_EQ(dialog->Rows().size(), 51);
    dialog->OnHdnItemclickAnnexList(0);
    EXPECT_TRUE(dialog->List().m_Header.m_bChecked);
    EXPECT_EQ(dialog->CheckedIds().size(), 51);
    dialog->OnBnClickedOk();
    EXPECT_EQ(boxes.Last(), QStringLiteral("最多可绑定50张附件，已超出限制！"));
    EXPECT_EQ(Links(7), "");
    EXPECT_EQ(Links(100), "");

    Tick(0, false);
    EXPECT_FALSE(dialog->List().m_Header.m_bChecked);
    dialog->OnBnClickedOk();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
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
    dialog->OnHdnItemclickAnnexList(0);
    dialog->OnBnClickedAddAnnex();
    ASSERT_EQ(dialog->Rows().size(), 2);
    dialog->OnBnClickedOk();
    EXPECT_EQ(Links(7), QStringLiteral("11,%1").arg(dialog->Rows()[1].id));
}

TEST_F(AnnexEditorTest, AddedFilesBecomeAttachmentRowsWithCopiesInTodaysFolder)
{
    const QString src = qvtest::MakeTempFolder("src");
    const QStringList chosen{src + "/X.JPEG", src + "/doc.pdf", src + "/note.txt"};
    for (const QString& path : chosen)
        ASSERT_TRUE(qvtest::WriteFile(path, QFileInfo(path).fileName().toUtf8()));
    SetFileDialogHook([&](QFileDialog&) { return chosen; });
    Open("");
    dialog->OnBnClickedAddAnnex();

    ASSERT_EQ(dialog->Rows().size(), 3);
    const QString today = QDir(library).filePath(FormatServerTime(5));
    QStringList names;
    for (const InvoiceRecord& row : dialog->Rows()) {
        EXPECT_EQ(row.invoiceType, 101);
        EXPECT_EQ(row.examineState, 3);
        EXPECT_EQ(row.collectionType, 5);
        EXPECT_EQ(row.createTime.left(10), FormatServerTime(5));
        EXPECT_EQ(QFileInfo(row.imgPath).absolutePath(), today);
        EXPECT_TRUE(QFileInfo::exists(row.imgPath));
        EXPECT_EQ(row.origFileName, QFileInfo(row.imgPath).fileName());
        names.append(QFileInfo(row.imgPath).fileName());
    }
    names.removeDuplicates();
    EXPECT_EQ(names.size(), 3);
    EXPECT_TRUE(names[0].endsWith(".JPEG"));
    EXPECT_TRUE(names[1].endsWith(".pdf"));
    EXPECT_TRUE(names[2].endsWith(".txt"));
}

TEST_F(AnnexEditorTest, AnUnwritableLibrarySaysSoAndStillRereadsTheList)
{
    const QString blocker = qvtest::MakeTempFolder("blocked") + "/file";
    ASSERT_TRUE(qvtest::WriteFile(blocker, "a file where the library should be"));
    g_SystemSetting.scanSetting.ImagePath = blocker;
    const QString source = qvtest::MakeTempFolder("src") + "/a.png";
    qvtest::WriteFile(source, "x");
    Open("");
    EXPECT_TRUE(dialog->Rows().isEmpty());
    AddRow(20, 101, "");
    SetFileDialogHook([&](QFileDialog&) { return QStringList{source, source}; });
    dialog->OnBnClickedAddAnnex();
    EXPECT_EQ(boxes.Texts(),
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
    dialog->OnBnClickedDeleteAnnex();
    EXPECT_EQ(boxes.Last(), QStringLiteral("请勾选需要删除的数据"));

    Tick(RowOf(12), true);
    dialog->OnBnClickedDeleteAnnex();
    EXPECT_EQ(raw->Value("SELECT COUNT(*) FROM T_InvoiceBaseInfo WHERE ID = 12").toInt(), 0);
    EXPECT_EQ(raw->Value("SELECT COUNT(*) FROM T_InvoiceInfo WHERE ID = 5").toInt(), 0);
    EXPECT_EQ(Links(7), "13");
    EXPECT_TRUE(QFileInfo::exists(file));
    ASSERT_EQ(dialog->Rows().size(), 1);
    EXPECT_EQ(dialog->Rows()[0].id, 13);
}
