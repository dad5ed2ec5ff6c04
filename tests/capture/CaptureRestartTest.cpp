#include "CaptureCloudFixture.h"
#include "support/Sandbox.h"

#include "core/widgets/FileDialogs.h"
#include "shell/controls/CListCtrlCl.h"

#include <QTreeWidget>

namespace {

// Capture runs followed by a restart of the program on the same store.
class CaptureRestartTest : public CaptureCloudTest {
protected:
    ~CaptureRestartTest() override { SetFileDialogHook({}); }
    // Imports n fresh pictures through the import road and lets recognition run.
    void ImportAndRecognise(int n)
    {
        QStringList chosen;
        for (int i = 0; i < n; ++i) {
            QImage image(60 + ++imported, 40, QImage::Format_RGB888);
            image.fill(Qt::white);
            chosen << folder + QStringLiteral("/%1.png").arg(imported);
            image.save(chosen.last());
        }
        SetFileDialogHook([chosen](QFileDialog&) { return chosen; });
        View().SetInputMode(ICaptureSection::kInputFileImport);
        View().AddInvoiceInfo();
        View().WorkerState()->importWorker.JoinFor(20000, [] { QCoreApplication::processEvents(); });
        QCoreApplication::sendPostedEvents();
        Recognise();
    }
    QTreeWidget* Tree() { return static_cast<QTreeWidget*>(View().Control(CaptureIds::Tree)); }
    // Chooses a node and waits for its list.
    void Choose(QTreeWidgetItem* node)
    {
        Tree()->setCurrentItem(node);
        View().WorkerState()->reloadWorker.JoinFor(20000, [] { QCoreApplication::processEvents(); });
    }
    QString folder = qvtest::MakeTempFolder("chosen");
    int imported = 0;
};

} // namespace

TEST_F(CaptureRestartTest, PagesImportedDuringAnOutageAreListedAsFailuresAfterARestart)
{
    ImportAndRecognise(2);
    StandinFault down;
    down.kind = StandinFault::Kind::Drop;
    server->Faults().Set("/major/invoicePur", down);
    ImportAndRecognise(3);
    server->Faults().Clear();
    storetest::RawDb raw;
    const QStringList failures =
        raw.Column("SELECT ID FROM T_InvoiceBaseInfo WHERE invoice_type = 99 AND examine_state = 1 AND "
                   "link_info LIKE '%检测失败%' ORDER BY ID");
    ASSERT_EQ(failures.size(), 3);
    ASSERT_EQ(StoredIds().size(), 5);

    RestartView();
    // Start-up shows today's node: its rows, its count and the node agree.
    EXPECT_EQ(Tree()->currentItem()->text(0).toStdString(), FormatServerTime(15).toStdString());
    EXPECT_EQ(ListedIds(), StoredIds());
    EXPECT_EQ(View().List()->GetItemCount(), 5);
    EXPECT_EQ(PageLabel().toStdString(), "共1页  共5条");
    for (const QString& id : failures) {
        const int row = ListedIds().indexOf(id.toInt());
        EXPECT_EQ(View().List()->GetItemText(row, ColumnOf("审核状态")).toStdString(), "审核失败");
    }

    // The root and the month list every row once as well.
    QTreeWidgetItem* root = Tree()->topLevelItem(0);
    for (QTreeWidgetItem* node : {root, root->child(0)}) {
        Choose(node);
        EXPECT_EQ(ListedIds(), StoredIds()) << node->text(0).toStdString();
        EXPECT_EQ(PageLabel().toStdString(), "共1页  共5条") << node->text(0).toStdString();
    }
}

