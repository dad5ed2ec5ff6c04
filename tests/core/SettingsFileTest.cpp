/*
 * Exercises the XML settings reader and writer against a sandboxed program folder and a per-user
 * copy in the app data directory. The fixture redirects the program directory, deletes any
 * per-user file an earlier test left behind and installs a FakeSecretStore, so each test starts
 * with only what it writes itself. Tests write a program copy, a user copy or both with
 * SettingsXml. They then call the Load and Save functions and inspect the bytes on disk or the
 * fake store's secrets. Passwords and login keys are expected to end up in the store, never in the
 * file.
 */
#include "core/config/SettingsFile.h"
#include "core/Folders.h"
#include "core/secrets/FakeSecretStore.h"
#include "support/DiskSyncFault.h"
#include "support/Sandbox.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// One file name serves both the program copy and the per-user copy.
const QString kName = QStringLiteral("LumdrakeSettingInfo.xml");

// ConfigVersion always comes last, and its version bytes go in verbatim, so "V2 " with a trailing
// space is a different version from "V2".
QByteArray SettingsXml(const QByteArray& version, const QByteArray& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Settings>\r\n" + body +
           "<ConfigVersion Version=\"" + version + "\"/>\r\n</Settings>\r\n";
}

// FilterColor holds a non-number and ImagePath is empty; the first test checks that these fall
// back to 0 and to GetImageDataDir().
const QByteArray kFullBody =
    "<SystemSetting>\r\n<PageScanInfo>\r\n<ScanPara ShowScanUI=\"1\" ImageFormat=\"2\" Resolution=\"3\" "
    "FilterColor=\"x\" TwoSidedScan=\"1\" FilterBlankPage=\"1\" ImagePath=\"\"/>\r\n</PageScanInfo>\r\n"
    "<PageUpLoadInfo>\r\n<UpLoadPara SelectState=\"1\" Url=\"https://erp.example.com/push\" "
    "HasImg=\"1\"/>\r\n"
    "</PageUpLoadInfo>\r\n</SystemSetting>\r\n<LoginInfo UserName=\"\" PassWord=\"\" SaveUserName=\"0\" "
    "SavePassWord=\"0\" LoginState=\"0\"/>\r\n";

class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        programDir = qvtest::MakeTempFolder(QStringLiteral("prog"));
        guard = std::make_unique<qvtest::ProgramDirGuard>(programDir);
        // No per-user file is left at the start, so a test that writes only the program copy reads
        // from that copy.
        QFile::remove(UserPath());
        store = std::make_shared<FakeSecretStore>();
        SetSecretStore(store);
    }
    // The secret store is process-wide; resetting it keeps one test's fake from reaching the next
    // test.
    void TearDown() override { SetSecretStore(nullptr); }

    static QString UserPath() { return GetAppDataDir() + u'/' + kName; }
    void WriteProgramCopy(const QByteArray& bytes)
    {
        // ASSERT_TRUE in a void helper returns only from the helper, and the test goes on after a
        // failed write.
        ASSERT_TRUE(qvtest::WriteFile(programDir + u'/' + kName, bytes));
    }
    static void WriteUserFile(const QByteArray& bytes) { ASSERT_TRUE(qvtest::WriteFile(UserPath(), bytes)); }

    QString programDir;
    // Holds the program-directory redirection for the fixture's lifetime.
    std::unique_ptr<qvtest::ProgramDirGuard> guard;
    // Shared with the settings code, so tests can read the secrets it stored afterwards.
    std::shared_ptr<FakeSecretStore> store;
};

} // namespace

TEST_F(SettingsFile, ScanAndPushPartsLoadTheirDefaultsAndSaveBack)
{
    WriteProgramCopy(SettingsXml("V1", kFullBody));
    SystemSettingInfo s;
    // A stale value proves that the loader overwrites Url rather than keeping what was there.
    s.upLoadSetting.Url = QStringLiteral("stale");
    LoadScanSetting(s);
    LoadUpLoadSetting(s);
    EXPECT_EQ(s.scanSetting.ShowScanUI, 1);
    EXPECT_EQ(s.scanSetting.ImageFormat, 2);
    EXPECT_EQ(s.scanSetting.Resolution, 3);
    EXPECT_EQ(s.scanSetting.FilterColor, 0); // not a number
    // FilterBlankPage="1" in the file still loads as 0.
    EXPECT_EQ(s.scanSetting.FilterBlankPage, 0);
    EXPECT_EQ(s.scanSetting.ImagePath, GetImageDataDir());
    EXPECT_EQ(s.upLoadSetting.Url, QStringLiteral("https://erp.example.com/push"));
    EXPECT_EQ(s.upLoadSetting.HasImg, QStringLiteral("1"));

    s.scanSetting.Bright = 7;
    s.scanSetting.FilterBlankPage = 1;
    s.upLoadSetting.SelectState = 0;
    // Saving writes the per-user copy, which is what UserPath() reads back next.
    SaveScanSetting(s);
    SaveUpLoadSetting(s);
    const QString saved = QString::fromUtf8(qvtest::ReadFile(UserPath()));
    EXPECT_TRUE(saved.contains(QStringLiteral("FilterBlankPage=\"1\"")));
    EXPECT_TRUE(saved.contains(QStringLiteral("ImagePath=\"") + GetImageDataDir() + u'"'));
    SystemSettingInfo reread;
    LoadScanSetting(reread);
    LoadUpLoadSetting(reread);
    EXPECT_EQ(reread.scanSetting.Bright, 7);
    // The file now holds FilterBlankPage="1", yet it reads back as 0, as on the first load.
    EXPECT_EQ(reread.scanSetting.FilterBlankPage, 0);
    EXPECT_EQ(reread.upLoadSetting.SelectState, 0);

    // Missing elements are neither read nor created.
    WriteUserFile(SettingsXml("V1", "<SystemSetting/>\r\n"));
    SystemSettingInfo bare;
    bare.scanSetting.Bright = 5;
    bare.upLoadSetting.SelectState = 1;
    LoadScanSetting(bare);
    LoadUpLoadSetting(bare);
    EXPECT_EQ(bare.scanSetting.Bright, 5);
    // A missing UpLoadPara resets the whole upload setting to its defaults, while a missing
    // ScanPara left Bright at 5.
    EXPECT_EQ(bare.upLoadSetting, UpLoadSettingInfo{});
    SaveScanSetting(bare);
    // Saving does not add the ScanPara element the file lacks.
    EXPECT_FALSE(qvtest::ReadFile(UserPath()).contains("ScanPara"));
}

TEST_F(SettingsFile, AFailedSaveKeepsTheOldFileAndAFileWithoutLoginLoadsDefaults)
{
    WriteUserFile(SettingsXml("V1", kFullBody));
    const QByteArray before = qvtest::ReadFile(UserPath());
    {
        // The new file does not reach the disk: the old file stays.
        qvtest::DiskSyncFault disk(qvtest::DiskSyncFault::Failing::WrittenFile);
        SystemSettingInfo s;
        LoadScanSetting(s);
        s.scanSetting.Bright = 99;
        SaveScanSetting(s);
        // The file is byte-for-byte what it was before the save.
        EXPECT_EQ(qvtest::ReadFile(UserPath()), before);
    }

    WriteUserFile(SettingsXml("V1", "<SystemSetting/>\r\n"));
    SystemSettingInfo fresh;
    LoadLoginInfo(fresh);
    // A file without LoginInfo gives a default-constructed login setting.
    EXPECT_EQ(fresh.loginSetting, LoginSettingInfo{});
}

TEST_F(SettingsFile, SecretsMoveFromAnOldFileIntoTheStore)
{
    WriteProgramCopy(SettingsXml("V1", kFullBody));
    // The user copy holds the password in plain text, with an entity inside it, and a LoginKey
    // with its key.
    WriteUserFile(SettingsXml(
        "V1",
        "<LoginInfo UserName=\"13800000000\" PassWord=\"pa&quot;ss\" SaveUserName=\"1\" SavePassWord=\"1\" "
        "LoginState=\"2\">\r\n<LoginKey Mobile=\"13800000000\" Key=\"key-1\"/>\r\n</LoginInfo>\r\n"));
    SystemSettingInfo s;
    LoadLoginInfo(s);
    // The &quot; entity is decoded to a quote on load.
    EXPECT_EQ(s.loginSetting.PassWord, QStringLiteral("pa\"ss"));
    ASSERT_EQ(s.loginSetting.g_vecLoginKeys.size(), 1);
    EXPECT_EQ(s.loginSetting.g_vecLoginKeys[0].Key, QStringLiteral("key-1"));

    s.loginSetting.g_vecLoginKeys.append({QStringLiteral("13900000000"), QStringLiteral("key-2")});
    SaveLoginInfo(s);
    const QByteArray file = qvtest::ReadFile(UserPath());
    // None of the secrets appear in the file: PassWord is written empty, and both LoginKey
    // elements stay in the file but without their keys.
    EXPECT_FALSE(file.contains("pa&quot;ss") || file.contains("key-1") || file.contains("key-2"));
    EXPECT_TRUE(file.contains("PassWord=\"\""));
    EXPECT_EQ(file.count("<LoginKey Mobile="), 2);
    // The password is stored under a key derived from the user name.
    EXPECT_EQ(store->secrets.value(PasswordSecretKey(QStringLiteral("13800000000"))),
              QStringLiteral("pa\"ss"));

    SystemSettingInfo reread;
    LoadLoginInfo(reread);
    // The reread setting equals the saved one, so loading fills the password and keys back in from
    // the store.
    EXPECT_EQ(reread.loginSetting, s.loginSetting);

    // Another user signs in without remembering the password: the old one leaves the store.
    reread.loginSetting.UserName = QStringLiteral("13900000000");
    reread.loginSetting.PassWord.clear();
    reread.loginSetting.SavePassWord = 0;
    reread.loginSetting.g_vecLoginKeys.clear();
    SaveLoginInfo(reread);
    // Exactly the two login-key entries remain, in this order; the password entry is gone,
    // although the in-memory key list was cleared, and the file no longer lists any LoginKey.
    EXPECT_TRUE(store->secrets.keys() == QStringList({LoginKeySecretKey(QStringLiteral("13800000000")),
                                                      LoginKeySecretKey(QStringLiteral("13900000000"))}));
    EXPECT_FALSE(qvtest::ReadFile(UserPath()).contains("<LoginKey"));
}

TEST_F(SettingsFile, WithoutASecretStoreThePasswordIsNotRemembered)
{
    WriteProgramCopy(SettingsXml("V1", kFullBody));
    store->available = false;
    SystemSettingInfo s;
    s.loginSetting = {QStringLiteral("13800000000"), QStringLiteral("secret"), 1, 1, 0, {}};
    SaveLoginInfo(s);
    // With no store available, SaveLoginInfo also clears SavePassWord in the caller's own setting.
    EXPECT_EQ(s.loginSetting.SavePassWord, 0);
    const QByteArray file = qvtest::ReadFile(UserPath());
    EXPECT_FALSE(file.contains("secret"));
    EXPECT_TRUE(file.contains("UserName=\"13800000000\""));
    SystemSettingInfo reread;
    LoadLoginInfo(reread);
    EXPECT_EQ(reread.loginSetting.UserName, QStringLiteral("13800000000"));
    EXPECT_TRUE(reread.loginSetting.PassWord.isEmpty());
    EXPECT_EQ(reread.loginSetting.SavePassWord, 0);
}

TEST_F(SettingsFile, OutdatedPerUserFileIsReplacedByTheProgramCopy)
{
    struct Case {
        QByteArray user;
        QByteArray program;
        bool replaced;
    };
    const QByteArray userChange = "<SystemSetting/>\r\n";
    // The user copy is replaced when the versions differ (even by a trailing space) or when only
    // the program copy has a ConfigVersion. It is kept when the versions are equal or when neither
    // copy has one.
    const Case cases[] = {
        {SettingsXml("V2", userChange), SettingsXml("V2", kFullBody), false},
        {SettingsXml("V2", userChange), SettingsXml("V2 ", kFullBody), true},
        {"<Settings>" + userChange + "</Settings>", SettingsXml("V2", kFullBody), true},
        {"<Settings>" + userChange + "</Settings>", "<Settings>" + kFullBody + "</Settings>", false},
    };
    for (const Case& c : cases) {
        WriteProgramCopy(c.program);
        WriteUserFile(c.user);
        SystemSettingInfo s;
        UpdateSettingFileIfOutdated(s);
        // The whole file is compared, so any partial rewrite also fails the check.
        EXPECT_EQ(qvtest::ReadFile(UserPath()), c.replaced ? c.program : c.user) << c.program.constData();
    }
    // A program copy that cannot be read replaces nothing.
    QFile::remove(programDir + u'/' + kName);
    SystemSettingInfo s;
    UpdateSettingFileIfOutdated(s);
    // The user file is still the one from the last case.
    EXPECT_EQ(qvtest::ReadFile(UserPath()), cases[3].user);
}

TEST_F(SettingsFile, LoggingSwitchesFromSystemLogIni)
{
    struct Case {
        const char* ini; // nullptr: no file
        int writeLog, saveImage, repairSql;
    };
    // With no file at all, every switch is 0. A file without a repair entry gives IsRepairSQL 1.
    // The lowercase section and key in the fourth case are still read, since they give 0 and not
    // 1. Spaces around "1" are ignored.
    const Case cases[] = {
        {nullptr, 0, 0, 0},
        {"[SelectedIsWriteLog]\r\nIsWriteLog=1\r\n[SelectedIsRepairSQL]\r\nIsRepairSQL=2\r\n", 1, 0, 1},
        {"[SelectedIsSaveImage]\r\nIsSaveImage = 1 \r\n", 0, 1, 1},
        {"[selectedisrepairsql]\r\nisrepairsql=0\r\n", 0, 0, 0},
        {"[SelectedIsRepairSQL]\r\nIsRepairSQL=3\r\n", 0, 0, 3},
    };
    for (const Case& c : cases) {
        const QString path = programDir + QStringLiteral("/SystemLog.ini");
        // Each case starts without the ini file from the previous case.
        QFile::remove(path);
        if (c.ini) {
            ASSERT_TRUE(qvtest::WriteFile(path, c.ini));
        }
        SystemSettingInfo s;
        LoadSystemLogIni(s);
        EXPECT_EQ(s.IsWriteLog, c.writeLog) << (c.ini ? c.ini : "no file");
        EXPECT_EQ(s.IsSaveImage, c.saveImage) << (c.ini ? c.ini : "no file");
        EXPECT_EQ(s.IsRepairSQL, c.repairSql) << (c.ini ? c.ini : "no file");
    }
}

TEST_F(SettingsFile, LoadingTheGlobalObjectPublishesIt)
{
    ASSERT_TRUE(qvtest::WriteFile(programDir + QStringLiteral("/SystemLog.ini"),
                                  "[SelectedIsWriteLog]\nIsWriteLog=1\n"));
    // The snapshot is taken before the load; it keeps the old value, while a fresh snapshot shows
    // the new one.
    const auto before = SystemSettingSnapshot();
    LoadSystemLogIni(g_SystemSetting);
    EXPECT_EQ(SystemSettingSnapshot()->IsWriteLog, 1);
    EXPECT_EQ(before->IsWriteLog, 0);
}
