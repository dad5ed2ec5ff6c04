/*
 * Tests of BrowseForFolder and PickXlsxFile that drive their real modal file dialogs: each test
 * first arms WhenDialogShows, then calls the function, whose dialog blocks until the armed action
 * selects, accepts or rejects it. The test then checks the returned path and what the dialog
 * showed. The last test sets a hook that answers in the dialog's place, and clears it at the end
 * so later tests see real dialogs again.
 */
#include "core/widgets/FileDialogs.h"
#include "support/Sandbox.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Runs action on the file dialog once it is shown modally.
void WhenDialogShows(std::function<void(QFileDialog&)> action)
{
    // Polling every 10 ms is needed because the call under test blocks in the dialog's own event
    // loop; the timer fires inside that loop.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        // Before the dialog is shown, activeModalWidget is null or some other widget, so the timer
        // keeps polling.
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            // Stopping first keeps the action from running twice while the dialog is still
            // closing.
            timer->stop();
            timer->deleteLater();
            action(*dialog);
        }
    });
    timer->start();
}

} // namespace

TEST(FileDialogs, BrowseForFolderAddsOneTrailingSeparator)
{
    const QString folder = qvtest::MakeTempFolder();
    const struct {
        QString chosen, result;
    } cases[] = {{folder, folder + "/"}, {"/", "/"}};
    for (const auto& c : cases) {
        QString title;
        WhenDialogShows([&](QFileDialog& dialog) {
            title = dialog.windowTitle();
            // A focused name field keeps its text through selectFile, and whether it has the focus
            // depends on the windows earlier tests left active.
            dialog.findChild<QLineEdit*>()->clearFocus();
            dialog.setDirectory(c.chosen);
            dialog.selectFile(c.chosen);
            static_cast<QDialog&>(dialog).accept(); // runs QFileDialog::accept
        });
        EXPECT_EQ(BrowseForFolder(), c.result);
        EXPECT_EQ(title, QStringLiteral("选择路径"));
    }
}

TEST(FileDialogs, CancelGivesTheEmptyText)
{
    // Each call needs its own arming, since the timer deletes itself after one dialog.
    WhenDialogShows([](QFileDialog& dialog) { dialog.reject(); });
    EXPECT_EQ(BrowseForFolder(), "");
    WhenDialogShows([](QFileDialog& dialog) { dialog.reject(); });
    EXPECT_EQ(PickXlsxFile(QStringLiteral("发票录入模板"), "xlsx"), "");
}

TEST(FileDialogs, PickXlsxFileProposesTheNameAndReturnsTheChosenPath)
{
    const QString folder = qvtest::MakeTempFolder();
    QString proposed;
    QStringList filters;
    bool confirmsOverwrite = false;
    WhenDialogShows([&](QFileDialog& dialog) {
        if (auto* edit = dialog.findChild<QLineEdit*>())
            proposed = edit->text();
        filters = dialog.nameFilters();
        confirmsOverwrite = !dialog.testOption(QFileDialog::DontConfirmOverwrite);
        dialog.setDirectory(folder);
        dialog.selectFile(folder + QStringLiteral("/员工录入模板.xlsx"));
        static_cast<QDialog&>(dialog).accept(); // runs QFileDialog::accept
    });
    EXPECT_EQ(PickXlsxFile(QStringLiteral("员工录入模板"), "xlsx"),
              folder + QStringLiteral("/员工录入模板.xlsx"));
    EXPECT_EQ(proposed, QStringLiteral("员工录入模板.xlsx"));
    EXPECT_EQ(filters, QStringList{"Excel Files (*.xlsx)"});
    EXPECT_TRUE(confirmsOverwrite);
}

TEST(FileDialogs, AHookAnswersInPlaceOfTheDialog)
{
    QString filter;
    // The hook gets the dialog after it is set up, and the list it returns is taken as the choice.
    SetFileDialogHook([&](QFileDialog& dialog) {
        filter = dialog.nameFilters().join(u'|');
        return QStringList{QStringLiteral("/tmp/x/a.xlsx")};
    });
    EXPECT_EQ(PickXlsxFile(QStringLiteral("a"), "xlsx"), "/tmp/x/a.xlsx");
    EXPECT_EQ(filter, "Excel Files (*.xlsx)");
    // An empty list reads as a cancel, giving "".
    SetFileDialogHook([](QFileDialog&) { return QStringList(); });
    EXPECT_EQ(BrowseForFolder(), "");
    SetFileDialogHook({});
}
