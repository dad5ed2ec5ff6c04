/*
 * Checks that ProgramDir ends in a slash, that a guard points it at a folder only within the
 * guard's scope, and that the sandbox moves user folders under its root.
 */
#include "core/ProgramDir.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

TEST(ProgramDir, EndsWithSlashAndCanBePointedAtATestFolder)
{
    EXPECT_TRUE(ProgramDir().endsWith(u'/'));
    const QString folder = qvtest::MakeTempFolder();
    {
        qvtest::ProgramDirGuard guard(folder);
        EXPECT_EQ(ProgramDir(), folder + u'/');
    }
    // Once the guard is gone the folder no longer applies.
    EXPECT_NE(ProgramDir(), folder + u'/');
}

TEST(ProgramDir, SandboxRedirectsUserFolders)
{
    // Both variables start with the sandbox root, so data and temporary files written by tests
    // stay inside it.
    EXPECT_TRUE(qgetenv("XDG_DATA_HOME").startsWith(qvtest::SandboxRoot().toUtf8()));
    EXPECT_TRUE(qgetenv("TMPDIR").startsWith(qvtest::SandboxRoot().toUtf8()));
}
