/*
 * Fixture for the attachment editor tests. Each test gets a private program folder, a library
 * folder and a fresh store copied from the template and upgraded to the current version. Helpers
 * add invoice rows straight into the store, read back a row's annexid links, open the dialog for
 * invoice 7, tick rows, and wait until the preview has finished. TearDown frees things in an order
 * that keeps the document alive while anything still uses it.
 */
#include "AnnexEditorFixture.h"

#include "shell/controls/OffUiCall.h"

#include "cloud/ForcedLogout.h"
#include "core/ProgramDir.h"
#include "core/config/SystemSettingInfo.h"
#include "core/widgets/FileDialogs.h"
#include "shell/WindowMessages.h"
#include "shell/controls/CListCtrlCl.h"
#include "store/StoreStartup.h"

#include <QFile>
#include <QTest>

bool AnnexEditorTest::MainWindow::event(QEvent* e)
{
    // Restart requests are counted and consumed, so a test can check them without the app
    // restarting.
    if (e->type() == WM_RESTART_APP) {
        ++restarts;
        return true;
    }
    return QWidget::event(e);
}

void AnnexEditorTest::SetUp()
{
    EntryTest::SetUp();
    // The guard points the program folder at a copy that holds the store template, until it is
    // reset in TearDown.
    programDir = std::make_unique<qvtest::ProgramDirGuard>(storetest::ProgramFolderWithTemplate());
    library = qvtest::MakeTempFolder("library");
    g_SystemSetting.scanSetting.ImagePath = library;
    g_SystemSetting.vecInvoiceType = {
        entrytest::Type("附件", 101, {entrytest::Def("文件名", "origFileName")})};
    PublishSystemSetting();
    QFile::remove(storetest::StorePath()); // each test starts from the template
    doc = std::make_unique<CQuorvaneDoc>();
    // The store must connect before the startup upgrade runs on it. Both return 0 on success.
    ASSERT_EQ(doc->m_dbManage.ConnDataBase(), 0);
    ASSERT_EQ(RunStoreStartupUpgrade(doc->m_dbManage, QString::fromLatin1(kProgramVersion)), 0);
    raw = std::make_unique<storetest::RawDb>();
}

void AnnexEditorTest::TearDown()
{
    WaitForOffUiCalls(); // a page still being drawn uses the document's engine
    // The dialog holds a reference to *doc, so it is freed before the document.
    dialog.reset();
    SetFileDialogHook({});
    doc.reset();
    raw.reset();
    programDir.reset();
    g_bForcedLogout = false;
    EntryTest::TearDown();
}

void AnnexEditorTest::AddRow(int id, int type, const QString& links, int vid)
{
    raw->Insert("T_InvoiceBaseInfo", {{"ID", id}, {"invoice_type", type}, {"annexid", links}, {"vid", vid}});
}

QString AnnexEditorTest::Links(int id)
{
    return raw->Value(QStringLiteral("SELECT annexid FROM T_InvoiceBaseInfo WHERE ID = %1").arg(id))
        .toString();
}

CDlgEditAnnex& AnnexEditorTest::Open(const QString& links)
{
    InvoiceRecord invoice;
    // Id 7 is the host invoice that the tests add with AddRow(7, ...); its annexid is the starting
    // link list.
    invoice.id = 7;
    invoice.annexid = links;
    dialog = std::make_unique<CDlgEditAnnex>(*doc, &mainWindow);
    dialog->SetBillInfo(1, {}, invoice);
    return *dialog;
}

void AnnexEditorTest::Tick(int row, bool checked)
{
    dialog->List().SetCheck(row, checked);
    // SetCheck only changes the box. OnRowClicked makes the dialog react as it would to a real
    // click.
    dialog->OnRowClicked(row);
}

int AnnexEditorTest::RowOf(int id)
{
    for (int row = 0; row < dialog->Rows().size(); ++row)
        if (dialog->Rows()[row].id == id)
            return row;
    // Returns -1 when the id is not listed.
    return -1;
}

void AnnexEditorTest::WaitForPreview()
{
    // Polls for up to 20 seconds, processing events while it waits.
    EXPECT_TRUE(QTest::qWaitFor([this] { return dialog->IsPreviewIdle(); }, 20000));
}
