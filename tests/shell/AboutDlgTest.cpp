#include "StandinFixture.h"

#include "shell/CAboutDlg.h"
#include "shell/update/UpdateState.h"
#include "support/MessageBoxRecorder.h"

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
    qvtest::MessageBoxRecorder boxes;
    newer.OnBnClickedCheckUpdate();
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("当前为最新版本!")});
}
