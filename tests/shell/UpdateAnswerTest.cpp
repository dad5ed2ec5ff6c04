/*
 * Checks how the update server's one-line answer is read and what it changes. ParseUpdateAnswer
 * accepts only V, a dotted version, an underscore, a one-digit force flag, '#' and a whole number
 * of megabytes, and rejects anything else. IsSafeInstallerName screens the installer name built
 * from the parsed stem. ApplyUpdateAnswer decides whether the version is newer and then writes or
 * clears the update globals. SplitReleaseTextLines turns the release marker into line breaks.
 */
#include "shell/update/UpdateAnswer.h"
#include "core/Folders.h"
#include "shell/update/UpdateClient.h"
#include "shell/update/UpdateState.h"

#include <gtest/gtest.h>

TEST(UpdateAnswer, ParsesOnlyTheStrictShape)
{
    // A trailing CRLF is accepted. The flag 1 after the underscore makes the answer forced, and 12
    // after '#' becomes the size.
    const auto ok = ParseUpdateAnswer(QStringLiteral("V2.0.5.8_1#12\r\n"));
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->stem, QStringLiteral("V2.0.5.8_1"));
    EXPECT_EQ(ok->version, QStringLiteral("2.0.5.8"));
    EXPECT_TRUE(ok->forced);
    EXPECT_EQ(ok->sizeMb, 12); // megabytes

    // Each entry breaks one part of the shape: the size is missing, empty, suffixed or negative;
    // the V is missing or doubled; the flag is empty or has two digits; the version has path
    // characters or an empty component; a hyphen replaces the underscore; or there is a space.
    for (const char* bad :
         {"", "V2.0.5.8_1", "2.0.5.8_1#5", "V2.0.5.8_#5", "V2.0.5.8_12#5", "V2.0.5.8_1#", "V2.0.5.8_1#5MB",
          "V../../x_1#5", "V2..0_1#5", "V2.0.5.8-1#5", "VV2.0_1#5", "V2.0.5.8_1#-5", "V 2.0_1#5"})
        EXPECT_FALSE(ParseUpdateAnswer(QString::fromLatin1(bad))) << bad;
}

TEST(UpdateAnswer, InstallerNamesMustBePlainFileNames)
{
    EXPECT_TRUE(IsSafeInstallerName(InstallerFileName(QStringLiteral("V2.0.5.8_1"))));
    for (const char* bad :
         {"", "setupV../../x_1.exe", "a/b.exe", "..", "setup V.exe", "setup;rm.exe", "中.exe"})
        EXPECT_FALSE(IsSafeInstallerName(QString::fromUtf8(bad))) << bad;
}

TEST(UpdateAnswer, ApplyingAnAnswerSetsTheUpdateValues)
{
    // With flag 0 the result is Newer rather than Forced, and the size is kept as the text "1",
    // not as a number.
    EXPECT_EQ(ApplyUpdateAnswer(QStringLiteral("V2.1.0_0#1")), UpdateCheck::Newer);
    EXPECT_TRUE(IsUpdateAvailable());
    EXPECT_EQ(g_strUpdateFileName, QStringLiteral("V2.1.0_0"));
    EXPECT_EQ(g_strUpdateFileSize, QStringLiteral("1"));
    EXPECT_EQ(g_nForceUpdate, 0);

    EXPECT_EQ(ApplyUpdateAnswer(QStringLiteral("V2.0.5.8_1#20")), UpdateCheck::Forced);
    EXPECT_EQ(g_nForceUpdate, 1);

    // Not newer, malformed or empty: nothing is offered and the old values are gone.
    EXPECT_EQ(ApplyUpdateAnswer(QStringLiteral("V2.0.5.7_1#20")), UpdateCheck::UpToDate);
    EXPECT_FALSE(IsUpdateAvailable());
    // A malformed answer counts as UpToDate, not Failed, and it still clears the file name left by
    // the previous answer.
    EXPECT_EQ(ApplyUpdateAnswer(QStringLiteral("V../../x_1#20")), UpdateCheck::UpToDate);
    EXPECT_TRUE(g_strUpdateFileName.isEmpty());
    // Only an empty answer, meaning no reply at all, gives Failed.
    EXPECT_EQ(ApplyUpdateAnswer(QString()), UpdateCheck::Failed);
    EXPECT_FALSE(IsUpdateAvailable());
}

TEST(UpdateAnswer, ReleaseTextLinesSplitAtTheMarker)
{
    QString out = QStringLiteral(">");
    // The text is appended after what out already holds, and each "&&&" becomes "\r\n".
    SplitReleaseTextLines(QStringLiteral("   发现新版本:V2.0.5.8.&&&a&&&b&&&c"), out);
    EXPECT_EQ(out, QStringLiteral(">   发现新版本:V2.0.5.8.\r\na\r\nb\r\nc"));
}
