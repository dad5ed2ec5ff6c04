/*
 * Checks the About dialog. The update button follows whichever update answer was applied before
 * the dialog was built. A manual check that finds the program current shows exactly one message,
 * only after the answer arrives, and clears the availability flag.
 */
#include "HeldAnswer.h"
#include "StandinFixture.h"

#include "shell/CAboutDlg.h"
#include "shell/update/UpdateState.h"
#include "support/MessageBoxRecorder.h"
#include "support/UiThreadTransfers.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

TEST(AboutDlg, UpdateButtonFollowsTheLastQueryAndSaysWhenTheProgramIsCurrent)
{
    ApplyUpdateAnswer(QStringLiteral("V2.0.5.7_0#10"));
    CAboutDlg current;
    EXPECT_FALSE(current.findChild<QPushButton*>(QStringLiteral("btnUpdate"))->isVisibleTo(&current));
    EXPECT_EQ(current.findChild<QLabel*>(QStringLiteral("labelVersion"))->text(),
              QStringLiteral("版本号: 2.0.5.7"));
    EXPECT_EQ(current.findChild<QLabel*>(QStringLiteral("labelTitle"))->text(), QStringLiteral("Wendaro"));

    ApplyUpdateAnswer(QStringLiteral("V2.1.0_0#10"));
    CAboutDlg newer;
    EXPECT_TRUE(newer.findChild<QPushButton*>(QStringLiteral("btnUpdate"))->isVisibleTo(&newer));

    StandinFixture standin; // announces the program's own version
    qvtest::FailUiThreadTransfers uiThreadCheck;
    qvtest::MessageBoxRecorder boxes;
    // The query waits off the UI thread; the message follows its answer.
    EXPECT_TRUE(shelltest::RunsWhileHeld(
        standin.Server().Faults(), kUpdateQueryPath, [&] { newer.OnBnClickedCheckUpdate(); },
        [&] { EXPECT_TRUE(boxes.Texts().isEmpty()); }));
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("当前为最新版本!")});
    // The check on the dialog built with the newer answer still turns availability off.
    EXPECT_FALSE(IsUpdateAvailable());
}
