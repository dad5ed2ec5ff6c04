/*
 * Loads every settings source from the files shipped next to the test binary, through the same
 * calls the program makes, and checks a sample of their defaults. UpdateSettingFileIfOutdated runs
 * before the Load calls, so they read whatever per-user copy it leaves. The field-definition XML
 * readers are then checked for version, list size and the entry each list ends with.
 */
#include "core/Folders.h"
#include "core/config/FieldDefinitionFiles.h"
#include "core/config/SettingsFile.h"

#include <gtest/gtest.h>

// The files shipped beside the program (the build copies them next to the test binaries).
TEST(SettingsDefaults, ShippedFilesReadCompletely)
{
    SystemSettingInfo s;
    UpdateSettingFileIfOutdated(s);
    LoadScanSetting(s);
    LoadUpLoadSetting(s);
    LoadLoginInfo(s);
    LoadSystemLogIni(s);
    EXPECT_EQ(s.scanSetting.Resolution, 1);
    EXPECT_EQ(s.scanSetting.ImagePath, GetImageDataDir());
    EXPECT_EQ(s.upLoadSetting.HasImg, QStringLiteral("0"));
    EXPECT_EQ(s.loginSetting.SaveUserName, 0);
    EXPECT_EQ(s.IsWriteLog, 0);
    EXPECT_EQ(s.IsRepairSQL, 1);

    GetConfigFilePath(QStringLiteral("TitleField.xml"));
    QString version;
    QList<TitleFieldInfo> columns;
    EXPECT_EQ(LoadTitleFieldXml(version, columns), 0);
    EXPECT_EQ(version, QStringLiteral("0"));
    // More than ten columns load, and the image-path column is always the last one.
    ASSERT_GT(columns.size(), 10);
    EXPECT_EQ(columns.last(), ImagePathTitleField());

    QList<InvoiceTypeFields> types;
    LoadInvoiceFieldXml(version, types);
    ASSERT_GT(types.size(), 10);
    EXPECT_EQ(types[0].InvoiceTypeIndex, 1);
    // The failing invoice type's name is printed, so a bad shipped entry can be found directly.
    for (const InvoiceTypeFields& t : types)
        EXPECT_EQ(t.vecFields.last().CloudName, QStringLiteral("No")) << t.InvoiceTypeName.toStdString();
    QList<InvoiceTypeFields> annex;
    LoadInvoiceAnnexFieldXml(version, annex);
    EXPECT_FALSE(annex.isEmpty());
}
