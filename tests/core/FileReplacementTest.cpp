#include "core/FileReplacement.h"

#include "support/Sandbox.h"

#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

mode_t ModeOf(const QString& path)
{
    struct stat info {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info.st_mode & 07777;
}

TEST(FileReplacement, AReplacedFileKeepsItsModeAndANewOneIsAnOrdinaryFile)
{
    const QString folder = qvtest::MakeTempFolder();
    const struct {
        const char* name;
        mode_t before; // 0: no file there yet
        mode_t after;
    } cases[] = {
        {"new.pdf", 0, 0644},
        {"private.pdf", 0600, 0600},
        {"shared.pdf", 0664, 0664},
        {"script.sh", 0755, 0755},
    };
    for (const auto& c : cases) {
        const QString path = folder + u'/' + QLatin1String(c.name);
        if (c.before) {
            ASSERT_TRUE(qvtest::WriteFile(path, "old"));
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), c.before), 0);
        }
        ASSERT_TRUE(FileReplacement::Write(path, "new")) << c.name;
        EXPECT_EQ(qvtest::ReadFile(path), "new") << c.name;
        EXPECT_EQ(ModeOf(path), c.after) << c.name;
    }
}

} // namespace
