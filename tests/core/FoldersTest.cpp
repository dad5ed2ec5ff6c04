/*
 * Exercises the folder and log helpers inside a sandbox: where the data, image, scratch and
 * program folders lie and whether they end in a separator, copying a configuration file into the
 * data folder only once, listing a folder's files, and the UTF-16 log writer. The log tests read
 * the file back as bytes, check the byte order mark, then decode the rest with LogText and match
 * each line against a timestamp pattern. The scratch-folder tests also check that the folder is
 * private to its owner and is not reached through a link placed in the temporary folder.
 */
#include "core/Folders.h"
#include "support/Sandbox.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

QString LogText(const QByteArray& bytes)
{
    // Skips the two-byte byte order mark and reads the rest as 16-bit code units; the division
    // drops a trailing odd byte.
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                              (bytes.size() - 2) / 2);
}

} // namespace

TEST(Folders, FolderFunctionsKeepTheirTrailingSeparatorRulesAndCreateTheFolders)
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // The data folder comes back without a trailing separator, while the image and scratch folders
    // end in one; these exact strings pin down each rule.
    EXPECT_EQ(GetAppDataDir(), data + "/VelquistFarrowel");
    EXPECT_EQ(GetImageDataDir(), data + "/VelquistFarrowel_Image/");
    EXPECT_EQ(GetTempWorkDir(), QDir::tempPath() + "/VelquistFARROWEL/");
    for (const QString& folder : {GetAppDataDir(), GetImageDataDir(), GetTempWorkDir()})
        EXPECT_TRUE(QDir(folder).exists()) << folder.toStdString();
    // Both folders are expected under the sandbox root, which keeps the files these tests make out
    // of the user's real folders.
    EXPECT_TRUE(GetAppDataDir().startsWith(qvtest::SandboxRoot()));
    EXPECT_TRUE(GetTempWorkDir().startsWith(qvtest::SandboxRoot()));
    // Scratch files are the user's alone.
    EXPECT_EQ(QFileInfo(GetTempWorkDir()).permissions() &
                  (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                   QFile::WriteOther | QFile::ExeOther),
              QFileDevice::Permissions());
    // Only the group and other bits are cleared: the owner keeps execute permission, which a
    // folder needs before it can be entered.
    EXPECT_TRUE(QFileInfo(GetTempWorkDir()).permissions().testFlag(QFile::ExeOwner));
}

TEST(Folders, ScratchFolderMadeByAnotherPathIsNotUsed)
{
    // A link in the temporary folder must not lead the scratch files elsewhere.
    const QString elsewhere = qvtest::MakeTempFolder("elsewhere");
    // Places a link at the scratch folder's usual path that points to another folder, before the
    // scratch folder is asked for.
    ASSERT_TRUE(QFile::link(elsewhere, QDir::tempPath() + "/VelquistFARROWEL"));
    const QString scratch = GetTempWorkDir();
    // The returned folder must not be the linked path, yet it must keep the same name and exist,
    // so a different real folder is expected.
    EXPECT_FALSE(scratch.startsWith(QDir::tempPath() + "/VelquistFARROWEL"));
    EXPECT_TRUE(scratch.endsWith("/VelquistFARROWEL/"));
    EXPECT_TRUE(QDir(scratch).exists());
}

TEST(Folders, ExeDirectoryIsTheProgramFolderWhateverModuleIsNamed)
{
    const QString folder = qvtest::MakeTempFolder();
    qvtest::ProgramDirGuard guard(folder);
    // The module name passed in does not change the result: both names give the guarded folder
    // with a trailing separator.
    EXPECT_EQ(GetExeDirectory("Tessovar.exe"), folder + "/");
    EXPECT_EQ(GetExeDirectory("Quorvane.exe"), folder + "/");
}

TEST(Folders, ConfigFileIsCopiedFromTheProgramFolderOnlyWhenMissing)
{
    const QString program = qvtest::MakeTempFolder("prog");
    qvtest::ProgramDirGuard guard(program);
    ASSERT_TRUE(qvtest::WriteFile(program + "/InvoiceField.xml", "beside the program"));
    // The source is made read-only, yet the copy must be writable, so the copy cannot keep the
    // source's permissions.
    QFile::setPermissions(program + "/InvoiceField.xml", QFile::ReadOwner | QFile::ReadGroup);

    const QString path = GetConfigFilePath("InvoiceField.xml");
    EXPECT_EQ(path, GetAppDataDir() + "/InvoiceField.xml");
    EXPECT_EQ(qvtest::ReadFile(path), "beside the program");
    EXPECT_TRUE(QFileInfo(path).isWritable());

    ASSERT_TRUE(qvtest::WriteFile(path, "edited by the user"));
    // Once the copy exists, a second call returns the same path without copying over the user's
    // edit.
    EXPECT_EQ(GetConfigFilePath("InvoiceField.xml"), path);
    EXPECT_EQ(qvtest::ReadFile(path), "edited by the user");

    // Nothing to copy: the path comes back all the same, pointing to no file.
    EXPECT_EQ(GetConfigFilePath("Absent.xml"), GetAppDataDir() + "/Absent.xml");
    // Asking for a file that exists nowhere creates nothing.
    EXPECT_FALSE(QFile::exists(GetAppDataDir() + "/Absent.xml"));
}

TEST(Folders, ListFilesAppendsDirectFilesOnly)
{
    const QString folder = qvtest::MakeTempFolder();
    ASSERT_TRUE(qvtest::WriteFile(folder + "/a.jpg", "a"));
    ASSERT_TRUE(qvtest::WriteFile(folder + "/b.pdf", "b"));
    ASSERT_TRUE(qvtest::WriteFile(folder + "/sub/c.png", "c"));
    // A name of 244 bytes (80 characters of three bytes and ".jpg") stays whole.
    const QString longName = QString(80, QChar(0x53D1)) + ".jpg";
    ASSERT_TRUE(qvtest::WriteFile(folder + "/" + longName, "long"));
    // Both lists start with an entry to show that files are appended, not written over.
    QStringList paths{"kept"}, names{"kept"};

    ListFilesInFolder(folder, paths, names);

    // Three direct files plus the kept entry; the file inside sub is not listed.
    ASSERT_EQ(paths.size(), 4);
    ASSERT_EQ(names.size(), 4);
    EXPECT_EQ(paths.first(), "kept");
    // Listing order is not fixed, so both lists are sorted before comparing.
    QStringList sortedNames = names.mid(1), sortedPaths = paths.mid(1);
    sortedNames.sort();
    sortedPaths.sort();
    EXPECT_EQ(sortedNames, (QStringList{"a.jpg", "b.pdf", longName}));
    EXPECT_EQ(sortedPaths, (QStringList{folder + "/a.jpg", folder + "/b.pdf", folder + "/" + longName}));
}

TEST(Folders, LogStartsWithOneByteOrderMarkAndAppendsStampedLines)
{
    const QString path = GetLogFilePath();
    ASSERT_FALSE(QFile::exists(path));
    // The log file does not exist yet, so this first write creates it with the byte order mark.
    WriteLog(path, "第一行");
    WriteLog(path, " ExitInstance");

    const QByteArray bytes = qvtest::ReadFile(path);
    ASSERT_GE(bytes.size(), 2);
    EXPECT_EQ(bytes.left(2), QByteArray("\xFF\xFE", 2));
    const QString text = LogText(bytes);
    // The second write to the existing file must not add another mark (U+FEFF) inside the text.
    EXPECT_FALSE(text.contains(QChar(0xFEFF)));
    // Each entry is the local date and time, two spaces, the message unchanged (its leading space
    // included) and a carriage return. Splitting on line feed leaves that carriage return on each
    // line and an empty last piece.
    static const QRegularExpression line(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d  (.*)\r$)");
    const QStringList lines = text.split(u'\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[2].isEmpty());
    EXPECT_EQ(line.match(lines[0]).captured(1), "第一行");
    EXPECT_EQ(line.match(lines[1]).captured(1), " ExitInstance");
}

TEST(Folders, LogKeptOpenFollowsAnotherPathAndADeletedFile)
{
    const QString path = GetLogFilePath();
    const QString other = path + QStringLiteral(".other");
    WriteLog(path, "a");
    WriteLog(other, "b");
    WriteLog(path, "c");
    // After the file is deleted, the next write must make a new file with its own byte order mark
    // rather than write on into the removed file.
    ASSERT_TRUE(QFile::remove(path));
    WriteLog(path, "d");
    WriteLog(path, "e");

    static const QRegularExpression stamp(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d  )",
                                          QRegularExpression::MultilineOption);
    const auto lines = [](const QString& file) {
        const QByteArray bytes = qvtest::ReadFile(file);
        EXPECT_EQ(bytes.left(2), QByteArray("\xFF\xFE", 2)) << file.toStdString();
        // Strips every timestamp at a line start, so only the messages and line ends remain.
        return LogText(bytes).remove(stamp);
    };
    EXPECT_EQ(lines(other), "b\r\n");
    // a and c went into the deleted file, so the new file holds only d and e; writing to other in
    // between changed neither file.
    EXPECT_EQ(lines(path), "d\r\ne\r\n");
}

TEST(Folders, LogFromManyThreadsLosesNoLine)
{
    const QString path = GetLogFilePath();
    constexpr int kThreads = 8, kLines = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kLines; ++i)
                WriteLog(path, QStringLiteral("thread %1 line %2").arg(t).arg(i));
        });
    for (auto& thread : threads)
        thread.join();

    static const QRegularExpression line(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d  thread \d line \d+\r$)");
    QStringList lines = LogText(qvtest::ReadFile(path)).split(u'\n');
    // The text ends in a line break, so the last split piece is empty.
    ASSERT_TRUE(lines.takeLast().isEmpty());
    // 8 threads times 500 lines gives 4000 lines, and each must match the full pattern, so two
    // writes mixed into one line would fail.
    ASSERT_EQ(lines.size(), kThreads * kLines);
    for (const QString& l : lines)
        ASSERT_TRUE(line.match(l).hasMatch()) << l.toStdString();
}

TEST(Folders, LogMasksSecrets)
{
    const QString path = GetLogFilePath();
    WriteLog(path, R"(answer {"code":0,"data":{"token":"abc123"}})");
    const QString text = LogText(qvtest::ReadFile(path));
    EXPECT_FALSE(text.contains("abc123"));
    // The value of a token member inside nested JSON is replaced by three asterisks before the
    // line is written.
    EXPECT_TRUE(text.contains(R"("token":"***")"));
}

TEST(Folders, FormatNowIsTheLocalTimeToTheSecond)
{
    // FormatNow drops the fraction of a second, so its time can read up to a second earlier than a
    // clock reading taken just before it; the one-second margin allows for that.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const QDateTime now = QDateTime::fromString(FormatNow(), "yyyy-MM-dd hh:mm:ss");
    ASSERT_TRUE(now.isValid());
    EXPECT_GE(now, before);
    EXPECT_LE(now, QDateTime::currentDateTime());
}
