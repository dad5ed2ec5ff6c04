/*
 * Reads and writes the per-user settings XML and keeps the remembered sign-in secrets in the
 * secret store. Each loader reads the file, walks a fixed element path with ForEachChildPath,
 * copies attributes into the settings object and, for g_SystemSetting, publishes the result. Each
 * writer re-reads the file from disk, overwrites only the attributes it owns (plus the LoginKey
 * children) and saves it back through SaveConfigXml. Nothing is cached between calls, so each call
 * sees the file as it is on disk at that moment.
 */
#include "core/config/SettingsFile.h"

#include "core/FileReplacement.h"
#include "core/Folders.h"
#include "core/config/ConfigXml.h"
#include "core/config/DecimalText.h"
#include "core/config/ProfileIni.h"
#include "core/secrets/SecretStore.h"

#include <QFile>
#include <QFileInfo>

namespace {

// One file name serves both the per-user copy and the copy in the program folder.
const QString kSettingsFile = QStringLiteral("LumdrakeSettingInfo.xml");

// Pairs an attribute name with the int member it maps to, so a single table drives both reading
// and writing of the scan attributes.
struct IntAttrib {
    const char* name;
    int ScanSettingInfo::*member;
};

// In file order; FilterBlankPage is written but never read.
constexpr IntAttrib kScanInts[] = {
    {"ShowScanUI", &ScanSettingInfo::ShowScanUI},
    {"ImageFormat", &ScanSettingInfo::ImageFormat},
    {"ScannerFileType", &ScanSettingInfo::ScannerFileType},
    {"Bright", &ScanSettingInfo::Bright},
    {"Contrast", &ScanSettingInfo::Contrast},
    {"Resolution", &ScanSettingInfo::Resolution},
    {"FilterColor", &ScanSettingInfo::FilterColor},
    {"Rotate", &ScanSettingInfo::Rotate},
    {"ImageInvert", &ScanSettingInfo::ImageInvert},
    {"TwoSidedScan", &ScanSettingInfo::TwoSidedScan},
    {"ManuscriptSize", &ScanSettingInfo::ManuscriptSize},
    {"AutoRotate", &ScanSettingInfo::AutoRotate},
    {"AutoScanImageRec", &ScanSettingInfo::AutoScanImageRec},
    {"FilterBlankPage", &ScanSettingInfo::FilterBlankPage},
};

// Element paths, starting at the document root, to the elements that hold the scan and data-push
// attributes.
const QStringList kScanPath{QStringLiteral("SystemSetting"), QStringLiteral("PageScanInfo"),
                            QStringLiteral("ScanPara")};
const QStringList kUpLoadPath{QStringLiteral("SystemSetting"), QStringLiteral("PageUpLoadInfo"),
                              QStringLiteral("UpLoadPara")};
const QString kLoginInfo = QStringLiteral("LoginInfo");
const QString kLoginKey = QStringLiteral("LoginKey");

int ChildInt(CXmlDocument& xml, const char* name)
{
    return DecimalValue(xml.GetChildAttrib(QString::fromLatin1(name)));
}

// Loads the per-user file; false when it cannot be read.
bool LoadSettingsXml(CXmlDocument& xml, QString* path = nullptr)
{
    // The path is handed back even when the load fails, so UpdateSettingFileIfOutdated still knows
    // where to put the program copy when the per-user file is missing or unreadable.
    const QString file = GetConfigFilePath(kSettingsFile);
    if (path)
        *path = file;
    return xml.Load(file);
}

// Loads the per-user file for a change; false when it cannot be read or is write-protected
// (the file is replaced through a temporary file, which a read-only file would not stop).
bool LoadSettingsXmlForWrite(CXmlDocument& xml, QString& path)
{
    if (!LoadSettingsXml(xml, &path))
        return false;
    // The owner's write bit as the read-only attribute: it holds for every user, root included.
    const QFileInfo file(path);
    return file.isWritable() && file.permission(QFileDevice::WriteOwner);
}

QString ProgramCopyPath()
{
    return GetExeDirectory(QStringLiteral("Quorvane.exe")) + kSettingsFile;
}

// Copies the program folder's file over the per-user one through a temporary file; the copy is
// the user's to change, whatever the program folder's file allows.
void ReplaceWithProgramCopy(const QString& userPath)
{
    // Permissions are set only after Copy reports success; if it fails, the per-user file is left
    // alone.
    if (FileReplacement::Copy(ProgramCopyPath(), userPath))
        QFile(userPath).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Old files kept the secrets in the clear; a value still there wins over the store until the
// next save moves it.
void FillSecretsFromStore(LoginSettingInfo& login)
{
    SecretStore& store = GetSecretStore();
    // The store is asked only when the file gave no password, the user asked to remember it and a
    // user name is known.
    if (login.PassWord.isEmpty() && login.SavePassWord && !login.UserName.isEmpty()) {
        const auto password = store.Read(PasswordSecretKey(login.UserName));
        login.PassWord = password.value_or(QString());
        if (!password)
            login.SavePassWord = 0;
    }
    // A key already present in the file is kept as it is; only empty keys are looked up, by their
    // mobile value.
    for (LoginKeyInfo& key : login.g_vecLoginKeys)
        if (key.Key.isEmpty())
            key.Key = store.Read(LoginKeySecretKey(key.Mobile)).value_or(QString());
}

void StoreSecrets(LoginSettingInfo& login, const QString& previousUser)
{
    SecretStore& store = GetSecretStore();
    // When the signed-in user has changed, the previous user's stored password is dropped so that
    // only the current user's password stays remembered.
    if (!previousUser.isEmpty() && previousUser != login.UserName)
        store.Remove(PasswordSecretKey(previousUser));
    // If the store refuses the write, SavePassWord is cleared; SaveLoginInfo writes its flags
    // after this call, so the file then records that no password is remembered.
    if (login.SavePassWord && !login.PassWord.isEmpty() && !login.UserName.isEmpty()) {
        if (!store.Write(PasswordSecretKey(login.UserName), login.PassWord))
            login.SavePassWord = 0;
    } else if (!login.UserName.isEmpty()) {
        store.Remove(PasswordSecretKey(login.UserName));
    }
    // Only pairs with both a mobile and a key are written; empty keys leave the store unchanged.
    for (const LoginKeyInfo& key : login.g_vecLoginKeys)
        if (!key.Key.isEmpty() && !key.Mobile.isEmpty())
            store.Write(LoginKeySecretKey(key.Mobile), key.Key);
}

} // namespace

// For example, "abc" gives the secret name "password/abc".
QString PasswordSecretKey(const QString& mobile)
{
    return QStringLiteral("password/") + mobile;
}

QString LoginKeySecretKey(const QString& mobile)
{
    return QStringLiteral("loginkey/") + mobile;
}

void LoadScanSetting(SystemSettingInfo& settings)
{
    CXmlDocument xml;
    LoadSettingsXml(xml);
    ScanSettingInfo& scan = settings.scanSetting;
    ForEachChildPath(xml, kScanPath, [&scan](CXmlDocument& x) {
        // The table is shared with the writer, so FilterBlankPage is skipped by member pointer
        // here and then forced to 0 below.
        for (const IntAttrib& a : kScanInts)
            if (a.member != &ScanSettingInfo::FilterBlankPage)
                scan.*a.member = ChildInt(x, a.name);
        scan.ImagePath = x.GetChildAttrib(QStringLiteral("ImagePath"));
        // An empty or absent ImagePath falls back to the image data folder.
        if (scan.ImagePath.isEmpty())
            scan.ImagePath = GetImageDataDir();
        scan.FilterBlankPage = 0;
    });
    PublishIfGlobal(settings);
}

bool SaveScanSetting(SystemSettingInfo& settings)
{
    CXmlDocument xml;
    QString path;
    // The load and write-protection check happen before any attribute is set, so a refused file is
    // never written.
    if (!LoadSettingsXmlForWrite(xml, path))
        return false;
    const ScanSettingInfo& scan = settings.scanSetting;
    ForEachChildPath(xml, kScanPath, [&scan](CXmlDocument& x) {
        for (const IntAttrib& a : kScanInts)
            x.SetChildAttrib(QString::fromLatin1(a.name), scan.*a.member);
        x.SetChildAttrib(QStringLiteral("ImagePath"), scan.ImagePath);
    });
    return SaveConfigXml(xml, path);
}

void LoadUpLoadSetting(SystemSettingInfo& settings)
{
    UpLoadSettingInfo& upLoad = settings.upLoadSetting;
    // The data-push settings are reset before reading, so an unreadable file leaves the defaults
    // (HasImg "0") rather than the previous values.
    upLoad = UpLoadSettingInfo{};
    CXmlDocument xml;
    LoadSettingsXml(xml);
    ForEachChildPath(xml, kUpLoadPath, [&upLoad](CXmlDocument& x) {
        upLoad.SelectState = ChildInt(x, "SelectState");
        upLoad.Url = x.GetChildAttrib(QStringLiteral("Url"));
        upLoad.HasImg = x.GetChildAttrib(QStringLiteral("HasImg"));
    });
    PublishIfGlobal(settings);
}

bool SaveUpLoadSetting(SystemSettingInfo& settings)
{
    CXmlDocument xml;
    QString path;
    if (!LoadSettingsXmlForWrite(xml, path))
        return false;
    const UpLoadSettingInfo& upLoad = settings.upLoadSetting;
    ForEachChildPath(xml, kUpLoadPath, [&upLoad](CXmlDocument& x) {
        x.SetChildAttrib(QStringLiteral("SelectState"), upLoad.SelectState);
        x.SetChildAttrib(QStringLiteral("Url"), upLoad.Url);
        x.SetChildAttrib(QStringLiteral("HasImg"), upLoad.HasImg);
    });
    return SaveConfigXml(xml, path);
}

void LoadLoginInfo(SystemSettingInfo& settings)
{
    CXmlDocument xml;
    // Unlike the other loaders, this one returns at once when the file cannot be read, so neither
    // the store is asked nor a snapshot published.
    if (!LoadSettingsXml(xml))
        return;
    LoginSettingInfo& login = settings.loginSetting;
    ForEachChildPath(xml, {kLoginInfo}, [&login](CXmlDocument& x) {
        login.UserName = x.GetChildAttrib(QStringLiteral("UserName"));
        login.PassWord = x.GetChildAttrib(QStringLiteral("PassWord"));
        login.SaveUserName = ChildInt(x, "SaveUserName");
        login.SavePassWord = ChildInt(x, "SavePassWord");
        login.LoginState = ChildInt(x, "LoginState");
        // Steps into LoginInfo so that FindChildElem walks its LoginKey children; OutOfElem
        // restores the position for the caller.
        x.IntoElem();
        while (x.FindChildElem(kLoginKey))
            login.g_vecLoginKeys.append(
                {x.GetChildAttrib(QStringLiteral("Mobile")), x.GetChildAttrib(QStringLiteral("Key"))});
        x.OutOfElem();
    });
    FillSecretsFromStore(login);
    PublishIfGlobal(settings);
}

void SaveLoginInfo(SystemSettingInfo& settings)
{
    CXmlDocument xml;
    QString path;
    if (!LoadSettingsXml(xml, &path))
        return;
    LoginSettingInfo& login = settings.loginSetting;
    QString previousUser;
    // The first pass records the user name the file held before this save and removes every
    // LoginKey child, so the second pass can rebuild them from the list.
    ForEachChildPath(xml, {kLoginInfo}, [&previousUser](CXmlDocument& x) {
        previousUser = x.GetChildAttrib(QStringLiteral("UserName"));
        x.IntoElem();
        while (x.FindChildElem(kLoginKey))
            x.RemoveChildElem();
        x.OutOfElem();
    });
    // This must run before the second pass, because it may clear SavePassWord and that flag is
    // written below.
    StoreSecrets(login, previousUser);
    // The first pass left the document positioned inside it; ResetPos makes the second walk start
    // from the root again.
    xml.ResetPos();
    ForEachChildPath(xml, {kLoginInfo}, [&login](CXmlDocument& x) {
        x.SetChildAttrib(QStringLiteral("UserName"), login.UserName);
        // The password and key attributes are written empty; their values live only in the secret
        // store.
        x.SetChildAttrib(QStringLiteral("PassWord"), QString());
        x.SetChildAttrib(QStringLiteral("SaveUserName"), login.SaveUserName);
        x.SetChildAttrib(QStringLiteral("SavePassWord"), login.SavePassWord);
        x.SetChildAttrib(QStringLiteral("LoginState"), login.LoginState);
        x.IntoElem();
        for (const LoginKeyInfo& key : login.g_vecLoginKeys) {
            x.AddChildElem(kLoginKey);
            x.SetChildAttrib(QStringLiteral("Mobile"), key.Mobile);
            x.SetChildAttrib(QStringLiteral("Key"), QString());
        }
        x.OutOfElem();
    });
    SaveConfigXml(xml, path);
    // Publishing happens even if the save failed, since StoreSecrets may already have changed
    // SavePassWord in the settings.
    PublishIfGlobal(settings);
}

void UpdateSettingFileIfOutdated(SystemSettingInfo& settings)
{
    Q_UNUSED(settings);
    CXmlDocument user;
    QString userPath;
    LoadSettingsXml(user, &userPath);
    const QString userVersion = ReadConfigVersion(user);
    CXmlDocument program;
    // Without a readable program copy there is nothing to compare against, so the per-user file is
    // kept.
    if (!program.Load(ProgramCopyPath()))
        return;
    // Any difference in ConfigVersion triggers the replacement, including a per-user file that
    // could not be read.
    if (ReadConfigVersion(program) != userVersion)
        ReplaceWithProgramCopy(userPath);
}

void LoadSystemLogIni(SystemSettingInfo& settings)
{
    const QString path = GetExeDirectory(QStringLiteral("Quorvane.exe")) + QStringLiteral("SystemLog.ini");
    if (!QFile::exists(path))
        return;
    // Each switch is read as text with a text fallback and then converted by DecimalValue.
    auto read = [&path](const char* section, const char* key, const char* fallback) {
        return DecimalValue(ReadProfileString(path, QString::fromLatin1(section), QString::fromLatin1(key),
                                              QString::fromLatin1(fallback)));
    };
    settings.IsWriteLog = read("SelectedIsWriteLog", "IsWriteLog", "0");
    settings.IsSaveImage = read("SelectedIsSaveImage", "IsSaveImage", "0");
    const int repair = read("SelectedIsRepairSQL", "IsRepairSQL", "2");
    // The value 2, which is also the fallback when the key is missing, is stored as 1; for
    // example, an absent IsRepairSQL gives 1, while "0" stays 0.
    settings.IsRepairSQL = repair == 2 ? 1 : repair;
    settings.IsShowSections = read("SelectedIsShowSections", "IsShowSections", "0");
    PublishIfGlobal(settings);
}
