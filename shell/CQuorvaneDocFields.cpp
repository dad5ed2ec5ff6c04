// The settings part of the document's bootstrap: list columns, field definitions, the
// organisation's settings, companies and departments.
#include "shell/CQuorvaneDoc.h"

#include "cloud/UserInfo.h"
#include "core/FlatJson.h"
#include "core/Folders.h"
#include "core/config/FieldDefinitionFiles.h"
#include "core/config/SettingsFile.h"
#include "core/config/SystemSettingInfo.h"
#include "shell/BootstrapRequests.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace {

// The placeholder version of a missing definition file: no server version equals it.
const QString kMissingFileVersion = QStringLiteral("ZRK");

// Writes a bootstrap log line only when the settings' IsWriteLog is exactly 1; any other value
// leaves every log call in this file silent.
void LogIfEnabled(const QString& text)
{
    if (g_SystemSetting.IsWriteLog == 1)
        WriteLog(GetLogFilePath(), text);
}

// The per-user copy of a definition file: the app-data folder and the name, joined with one slash.
QString UserFile(const QString& name)
{
    return GetAppDataDir() + u'/' + name;
}

// The user copy is removed first because QFile::copy does not overwrite an existing file. Owner
// write permission is then added so later saves can rewrite the copy even when the program
// folder's file is read-only. The name is appended directly to GetExeDirectory's result, with no
// separator added here.
void CopyFromProgramFolder(const QString& name)
{
    QFile::remove(UserFile(name));
    QFile::copy(GetExeDirectory(QStringLiteral("Quorvane.exe")) + name, UserFile(name));
    QFile::setPermissions(UserFile(name), QFile::permissions(UserFile(name)) | QFileDevice::WriteOwner);
}

// A stable sort keeps the server's order among fields with equal nImperSort, including all the
// unordered 0s that end up last.
void SortFields(QList<InvoiceTypeFields>& types)
{
    for (InvoiceTypeFields& type : types)
        std::stable_sort(type.vecFields.begin(), type.vecFields.end(), CompareImperSort);
}

// Takes the server's types when it answered with another version than the local file's.
QList<InvoiceTypeFields> ChooseTypes(int code, const QString& serverVersion, const QString& localVersion,
                                     QList<InvoiceTypeFields> server, QList<InvoiceTypeFields> local,
                                     bool (*save)(const QString&, QList<InvoiceTypeFields>))
{
    // A failed or absent request (code not 0, including the -1 used when no request function
    // exists) or a matching version keeps the local types and writes nothing. Otherwise the
    // server's types are saved to the file first and then returned. A missing local file has
    // kMissingFileVersion, which no server version equals, so any successful answer replaces it.
    if (code != 0 || serverVersion == localVersion)
        return local;
    save(serverVersion, server);
    return server;
}

} // namespace

bool CompareImperSort(const InvoiceFieldItem& a, const InvoiceFieldItem& b)
{
    // When either side is 0, the result is true only for a nonzero a against a zero b, so two
    // zeros compare equal. For example, {3, 0, 1} sorts to {1, 3, 0}.
    if (a.nImperSort == 0 || b.nImperSort == 0)
        return a.nImperSort != 0 && b.nImperSort == 0;
    return a.nImperSort < b.nImperSort;
}

// Makes sure a usable user copy of the list columns exists, then asks the service for newer
// columns with the local version. The result lands in g_SystemSetting.vecTitleField, and the
// version in force goes to m_strTitleFieldVersion, which SaveColumnFiles writes back at close.
void CQuorvaneDoc::LoadTitleFields()
{
    const BootstrapRequests& cloud = GetBootstrapRequests();
    const QString file = QStringLiteral("TitleField.xml");
    if (!QFileInfo::exists(UserFile(file))) {
        LogIfEnabled(QStringLiteral("公共目录中TitleFiled.xml文件不存在"));
        CopyFromProgramFolder(file);
    } else {
        LogIfEnabled(QStringLiteral("公共目录中TitleFiled.xml文件已存在"));
    }
    QString localVersion;
    QList<TitleFieldInfo> local;
    // An invalid load, an empty version or an empty column list each count as damage. The list is
    // cleared so the reload from the fresh copy starts from nothing.
    if (LoadTitleFieldXml(localVersion, local) == kInvalidTitleField || localVersion.isEmpty() ||
        local.isEmpty()) {
        CopyFromProgramFolder(file); // damaged: start again from the program's copy
        local.clear();
        LoadTitleFieldXml(localVersion, local);
    }
    LogIfEnabled(QStringLiteral("读取公共目录中TitleFiled文件，版本号:%1,字段数据：%2条")
                     .arg(localVersion)
                     .arg(local.size()));

    QString serverVersion;
    QList<TitleFieldInfo> server;
    // With no request function, the code is -1 and the local columns are used.
    const int code = cloud.getTitleField ? cloud.getTitleField(serverVersion, localVersion, &server) : -1;
    LogIfEnabled(QStringLiteral("访问码：%1").arg(code));
    LogIfEnabled(QStringLiteral("读取服务器数据TitleFiled文件，字段数据：%1条").arg(server.size()));

    // The server wins only when the call succeeded, returned a non-empty version and that version
    // differs. The merge fills vecTitleField, which is saved under the server version and read
    // back, so the in-memory columns match the file.
    if (code == 0 && !serverVersion.isEmpty() && serverVersion != localVersion) {
        LogIfEnabled(QStringLiteral("最新数据和本地TitleField.xml 整合到一起"));
        MergeTitleFieldSettings(local, server);
        LogIfEnabled(QStringLiteral("合并后，字段数据：%1条").arg(g_SystemSetting.vecTitleField.size()));
        SaveTitleFieldXml(serverVersion, g_SystemSetting.vecTitleField);
        QString savedVersion;
        LoadTitleFieldXml(savedVersion, g_SystemSetting.vecTitleField);
        m_strTitleFieldVersion = serverVersion;
    } else {
        g_SystemSetting.vecTitleField = local;
        m_strTitleFieldVersion = localVersion;
        LogIfEnabled(QStringLiteral("使用本地TitleField.xml里的数据"));
    }
}

void CQuorvaneDoc::LoadTypeFields()
{
    const BootstrapRequests& cloud = GetBootstrapRequests();
    // A missing file keeps the placeholder version and an empty list, so a successful answer
    // always replaces it.
    QString invoiceLocalVersion = kMissingFileVersion, annexLocalVersion = kMissingFileVersion;
    QList<InvoiceTypeFields> invoiceLocal, annexLocal;
    if (QFileInfo::exists(UserFile(QStringLiteral("InvoiceField.xml"))))
        LoadInvoiceFieldXml(invoiceLocalVersion, invoiceLocal);
    if (QFileInfo::exists(UserFile(QStringLiteral("InvoiceAnnexField.xml"))))
        LoadInvoiceAnnexFieldXml(annexLocalVersion, annexLocal);

    QString invoiceServerVersion, annexServerVersion;
    QList<InvoiceTypeFields> invoiceServer, annexServer;
    const int invoiceCode = cloud.getInvoiceField ? cloud.getInvoiceField(invoiceServerVersion,
                                                                          invoiceLocalVersion, &invoiceServer)
                                                  : -1;
    const int annexCode =
        cloud.getAnnexField ? cloud.getAnnexField(annexServerVersion, annexLocalVersion, &annexServer) : -1;
    // Only the server's lists are sorted; local lists are used in the order they were loaded.
    SortFields(invoiceServer);
    SortFields(annexServer);
    g_SystemSetting.vecInvoiceType = ChooseTypes(invoiceCode, invoiceServerVersion, invoiceLocalVersion,
                                                 invoiceServer, invoiceLocal, SaveInvoiceFieldXml);
    g_SystemSetting.vecAnnexType = ChooseTypes(annexCode, annexServerVersion, annexLocalVersion, annexServer,
                                               annexLocal, SaveInvoiceAnnexFieldXml);
}

// Rebuilds the custom columns from the member names and values of invoiceSetups.mome. Saved
// entries whose name is no longer there are dropped. A missing value gives an empty Chinese name.
void CQuorvaneDoc::LoadCustomColumns()
{
    QString version;
    QList<TitleFieldInfo> saved;
    LoadCustomTitleFieldXml(version, saved);
    QStringList values;
    const QStringList names = GetJsonMemberNames(g_SystemSetting.invoiceSetups.mome, values);
    QList<TitleFieldInfo> columns;
    for (qsizetype i = 0; i < names.size(); ++i) {
        TitleFieldInfo column;
        column.FieldNameEN = names[i];
        column.FieldNameCN = values.value(i);
        column.CategoryID = 11;
        column.CategoryCN = QStringLiteral("自定义字段");
        column.bVisible = 31;
        column.strVisible = QStringLiteral("111111");
        // The search runs backwards, so the last saved entry with the same English name supplies
        // the shown state and order.
        const auto last = std::find_if(saved.rbegin(), saved.rend(), [&](const TitleFieldInfo& old) {
            return old.FieldNameEN == names[i];
        });
        column.bShow = last != saved.rend() ? last->bShow : 0;
        if (column.bShow == 0) {
            // A hidden column sorts after every shown one through six groups of "999".
            column.OrderIndex = QStringLiteral("999999999999999999");
        } else {
            column.OrderIndex = last->OrderIndex;
            // Pads the saved order to six three-character groups. For example, "001002" has 2
            // groups, so four "999" are added, giving 18 characters. An order already 18 or more
            // characters long gets nothing added.
            const int missing = 6 - static_cast<int>(last->OrderIndex.size() / 3);
            for (int n = 0; n < missing; ++n)
                column.OrderIndex += QStringLiteral("999");
        }
        columns.append(column);
    }
    g_SystemSetting.vecCustomTitleField = columns;
}

// The companies are replaced by the service's list, but the departments of each company are
// appended to vecDepartment. The user's organisation and department names are then taken from the
// matching ids; the last match wins, and no match leaves the names unchanged.
void CQuorvaneDoc::LoadOrganisation()
{
    const BootstrapRequests& cloud = GetBootstrapRequests();
    if (cloud.selOrgSetups)
        g_SystemSetting.vecCompany = cloud.selOrgSetups(g_CurUser.orgId, g_CurUser.uid);
    if (cloud.getDepartments)
        for (const CompanyInfo& company : g_SystemSetting.vecCompany)
            g_SystemSetting.vecDepartment += cloud.getDepartments(company.orgId);
    for (const CompanyInfo& company : g_SystemSetting.vecCompany)
        if (company.orgId == g_CurUser.orgId)
            g_CurUser.orgName = company.orgName;
    for (const DepartmentInfo& department : g_SystemSetting.vecDepartment)
        if (department.depId == g_CurUser.depId)
            g_CurUser.department = department.department;
}

// Runs the settings steps in a fixed order. The log settings are loaded before any step that logs.
// PublishSystemSetting comes last, after every field of g_SystemSetting has been filled.
void CQuorvaneDoc::LoadFieldDefinitions()
{
    const BootstrapRequests& cloud = GetBootstrapRequests();
    LoadSystemLogIni(g_SystemSetting);
    LoadTitleFields();
    LoadTypeFields();
    if (cloud.getTaxRate)
        cloud.getTaxRate();
    UpdateSettingFileIfOutdated(g_SystemSetting);
    LoadScanSetting(g_SystemSetting);
    LoadUpLoadSetting(g_SystemSetting);
    if (cloud.loadExportTemplates)
        cloud.loadExportTemplates();
    if (cloud.selInvoiceSetups)
        cloud.selInvoiceSetups(g_CurUser.orgId);
    LoadCustomColumns();
    LoadOrganisation();
    if (cloud.getDeduct)
        cloud.getDeduct();
    PublishSystemSetting();
}

// Writes the columns in force under the version LoadTitleFields chose, together with the custom
// columns.
void CQuorvaneDoc::SaveColumnFiles()
{
    SaveTitleFieldXml(m_strTitleFieldVersion, g_SystemSetting.vecTitleField);
    SaveCustomTitleFieldXml(g_SystemSetting.vecCustomTitleField);
}
