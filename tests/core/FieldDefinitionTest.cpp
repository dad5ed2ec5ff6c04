/*
 * Tests loading and saving the column and invoice-field XML files in the application data folder.
 * Each test first removes TitleField.xml, CustomTitleField.xml, InvoiceField.xml and
 * InvoiceAnnexField.xml, and holds a ProgramDirGuard on a fresh temporary folder. The loads report
 * 0 or -666 and replace the list they are given, except the custom-column load, which appends. The
 * saves return false and keep the old file when a value is out of range or the disk sync fails.
 * MergeTitleFieldSettings combines old and server columns by FieldNameEN and publishes the result.
 */
#include "core/Folders.h"
#include "core/config/FieldDefinitionFiles.h"
#include "core/config/SystemSettingInfo.h"
#include "support/DiskSyncFault.h"
#include "support/Sandbox.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

QString UserFile(const char* name)
{
    return GetAppDataDir() + u'/' + QString::fromLatin1(name);
}

// Columns default to bVisible 31, and the Chinese name is the English one plus 列.
TitleFieldInfo Column(const char* en, int bShow, const char* strVisible = "1111",
                      const char* order = "001002003004")
{
    TitleFieldInfo f;
    f.FieldNameEN = QString::fromLatin1(en);
    f.FieldNameCN = QString::fromLatin1(en) + QStringLiteral("列");
    f.CategoryID = 1;
    f.CategoryCN = QStringLiteral("公共");
    f.bShow = bShow;
    f.bVisible = 31;
    f.strVisible = QString::fromLatin1(strVisible);
    f.OrderIndex = QString::fromLatin1(order);
    return f;
}

// Every file built here declares version V9 and uses CRLF line ends.
QByteArray TitleFile(const QByteArray& fields)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<BasicInfo>\r\n<ConfigVersion Version=\"V9\"/>\r\n"
           "<AllFieldInfo>\r\n" +
           fields + "</AllFieldInfo>\r\n</BasicInfo>\r\n";
}

// strVisible is passed as a whole attribute, so an empty argument leaves it out of the line.
QByteArray FieldLine(const char* en, const char* bShow, const char* strVisible = "strVisible=\"1111\"")
{
    return QByteArray("<Field FieldNameCN=\"") + en + "\" FieldNameEN=\"" + en + "\" bShow=\"" + bShow +
           "\" " + strVisible + "/>\r\n";
}

class FieldDefinition : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name :
             {"TitleField.xml", "CustomTitleField.xml", "InvoiceField.xml", "InvoiceAnnexField.xml"})
            QFile::remove(UserFile(name));
        // The guard lives in the fixture, so it lasts for the whole test and is dropped with the
        // fixture.
        guard = std::make_unique<qvtest::ProgramDirGuard>(qvtest::MakeTempFolder(QStringLiteral("prog")));
    }
    std::unique_ptr<qvtest::ProgramDirGuard> guard;
};

} // namespace

TEST_F(FieldDefinition, ColumnReaderAndWriterHoldTheBShowLimits)
{
    struct Case {
        const char* bShow;
        int loadResult;
        const char* version;
        // The image-path column is appended after whatever columns were read.
        int columnsRead; // the column before plus the built-in image-path column
        bool saved;
    };
    const Case cases[] = {
        {"129", -666, "V1.0.0.5", 2, true},
        {"100", 0, "V9", 3, true},
        {"101", 0, "V9", 3, false},
        {"-1", -666, "V1.0.0.5", 2, true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(qvtest::WriteFile(
            UserFile("TitleField.xml"),
            TitleFile(FieldLine("first", "1") + FieldLine("probe", c.bShow) + FieldLine("after", "1"))));
        QString version;
        // The stale column must vanish, which shows the load replaces the list.
        QList<TitleFieldInfo> fields{Column("stale", 0)};
        EXPECT_EQ(LoadTitleFieldXml(version, fields), c.loadResult) << c.bShow;
        EXPECT_EQ(version, QString::fromLatin1(c.version)) << c.bShow;
        // For bShow 100 the list is first, probe, after and ImagePath: 3 + 1. For 129 it is first
        // and ImagePath: 2, so reading stops at the refused column.
        ASSERT_EQ(fields.size(), c.columnsRead + (c.loadResult == 0 ? 1 : 0)) << c.bShow;
        EXPECT_EQ(fields.last().FieldNameEN, QStringLiteral("ImagePath"));
        const QByteArray before = qvtest::ReadFile(UserFile("TitleField.xml"));
        EXPECT_EQ(SaveTitleFieldXml(version, fields), c.saved) << c.bShow;
        // A refused save leaves the file byte for byte as before and names SaveTitleFieldXml in
        // the log.
        if (!c.saved) {
            EXPECT_EQ(qvtest::ReadFile(UserFile("TitleField.xml")), before);
            const QByteArray log = qvtest::ReadFile(GetLogFilePath());
            // The log's first two bytes are skipped and the rest is read as UTF-16.
            EXPECT_TRUE(QString::fromUtf16(reinterpret_cast<const char16_t*>(log.constData() + 2),
                                           (log.size() - 2) / 2)
                            .contains(QStringLiteral("SaveTitleFieldXml")));
        }
    }
}

TEST_F(FieldDefinition, ColumnFilesRoundTripWithTheirFilters)
{
    ASSERT_TRUE(qvtest::WriteFile(UserFile("TitleField.xml"),
                                  TitleFile(FieldLine("old", "1", "") + FieldLine("归属公司", "1"))));
    QString version;
    QList<TitleFieldInfo> fields;
    // This file loads as version V1.0.0.5. The field without strVisible gets 00000, and the 归属公司
    // field is left out.
    EXPECT_EQ(LoadTitleFieldXml(version, fields), 0);
    EXPECT_EQ(version, QStringLiteral("V1.0.0.5"));
    ASSERT_EQ(fields.size(), 2);
    EXPECT_EQ(fields[0].strVisible, QStringLiteral("00000"));

    const QList<TitleFieldInfo> written{Column("invoiceCode", 3), Column("costType", 1),
                                        Column("createTime", 2)};
    ASSERT_TRUE(SaveTitleFieldXml(QStringLiteral("V10"), written));
    ASSERT_EQ(LoadTitleFieldXml(version, fields), 0);
    EXPECT_EQ(version, QStringLiteral("V10"));
    // costType is dropped, createTime is renamed 录入日期, and the image-path column is added.
    QList<TitleFieldInfo> expected{written[0], written[2], ImagePathTitleField()};
    expected[1].FieldNameCN = QStringLiteral("录入日期");
    EXPECT_EQ(fields, expected);

    // Custom columns: appended, no filter, a negative bShow is fine, 101 is not.
    QList<TitleFieldInfo> custom{Column("a", -5), Column("b", 100)};
    ASSERT_TRUE(SaveCustomTitleFieldXml(custom));
    // The custom load appends to the kept column, gets no image-path column and clears the
    // version.
    QList<TitleFieldInfo> loaded{Column("kept", 0)};
    EXPECT_EQ(LoadCustomTitleFieldXml(version, loaded), 0);
    EXPECT_TRUE(version.isEmpty());
    EXPECT_EQ(loaded, (QList<TitleFieldInfo>{Column("kept", 0), custom[0], custom[1]}));
    custom.append(Column("c", 101));
    ASSERT_TRUE(SaveCustomTitleFieldXml(custom));
    loaded.clear();
    // The save accepted 101, but the load refuses it with -666 after reading a and b.
    EXPECT_EQ(LoadCustomTitleFieldXml(version, loaded), -666);
    EXPECT_EQ(loaded.size(), 2);
}

TEST_F(FieldDefinition, MergeKeepsTheUsersChoicesByKey)
{
    TitleFieldInfo kept = Column("invoiceCode", 6, "1111", "005006007008");
    kept.bVisible = 5; // the user's, unlike the server's 31
    const QList<TitleFieldInfo> oldFields{Column("gone", 1), kept};
    TitleFieldInfo fromServer = Column("invoiceCode", 0, "0110", "001001001001");
    fromServer.FieldNameCN = QStringLiteral("新标题");
    TitleFieldInfo brandNew = Column("brandNew", 3, "1000", "000000000000");
    brandNew.bVisible = 9; // a new column starts at 31 whatever the server says
    const QList<TitleFieldInfo> newFields{fromServer, brandNew};
    // invoiceCode keeps the user's bShow, bVisible and OrderIndex, and takes strVisible and the
    // caption from the server. gone is dropped. brandNew gets bShow 0, bVisible 31 and all nines,
    // ignoring the server's 3, 9 and zeros.
    EXPECT_EQ(MergeTitleFieldSettings(oldFields, newFields), 0);
    const QList<TitleFieldInfo>& merged = g_SystemSetting.vecTitleField;
    ASSERT_EQ(merged.size(), 2);
    EXPECT_EQ(merged[0].bShow, 6);
    EXPECT_EQ(merged[0].bVisible, 5);
    EXPECT_EQ(merged[0].OrderIndex, QStringLiteral("005006007008"));
    EXPECT_EQ(merged[0].strVisible, QStringLiteral("0110"));
    EXPECT_EQ(merged[0].FieldNameCN, QStringLiteral("新标题"));
    EXPECT_EQ(merged[1].bShow, 0);
    EXPECT_EQ(merged[1].bVisible, 31);
    EXPECT_EQ(merged[1].OrderIndex, QStringLiteral("999999999999"));
    // The merged list is published as well as stored in g_SystemSetting.
    EXPECT_EQ(SystemSettingSnapshot()->vecTitleField, merged);
}

TEST_F(FieldDefinition, InvoiceFieldsRoundTripAndEndWithOneNumberItem)
{
    InvoiceTypeFields type;
    type.InvoiceTypeName = QStringLiteral("增值税专用发票");
    type.InvoiceTypeIndex = 1;
    InvoiceFieldItem goods;
    goods.FieldName = QStringLiteral("货物");
    goods.CloudName = QStringLiteral("invoiceLists");
    goods.bEditShow = 1;
    goods.nImperSort = 3;
    InvoiceFieldDetail name;
    name.FieldName = QStringLiteral("名称");
    name.CloudName = QStringLiteral("name");
    name.bEditShow = 1;
    name.nImperSort = 7;
    // Both details share a name but have sort keys 7 and 2. The equality after loading shows their
    // order is kept, not sorted.
    goods.details = {name, name};
    goods.details[1].nImperSort = 2;
    type.vecFields = {goods};
    InvoiceTypeFields empty;
    empty.InvoiceTypeName = QStringLiteral("空");
    empty.InvoiceTypeIndex = 99;

    QList<InvoiceTypeFields> types{type, empty};
    // The second cycle saves the loaded list, which already ends with the No item, and still
    // exactly one No item comes back.
    for (int cycle = 0; cycle < 2; ++cycle) {
        ASSERT_TRUE(SaveInvoiceFieldXml(QStringLiteral("V3"), types));
        ASSERT_TRUE(SaveInvoiceAnnexFieldXml(QStringLiteral("A3"), {type}));
        QString version;
        types.clear();
        LoadInvoiceFieldXml(version, types);
        EXPECT_EQ(version, QStringLiteral("V3"));
        ASSERT_EQ(types.size(), 2);
        for (const InvoiceTypeFields& t : types) {
            ASSERT_FALSE(t.vecFields.isEmpty());
            EXPECT_EQ(t.vecFields.last().CloudName, QStringLiteral("No"));
            EXPECT_EQ(t.vecFields.last().FieldName, QStringLiteral("序号"));
        }
        EXPECT_EQ(types[0].vecFields.size(), 2);
        // A type with no fields loads with the No item alone.
        EXPECT_EQ(types[1].vecFields.size(), 1);
        EXPECT_EQ(types[0].vecFields[0], goods);

        QList<InvoiceTypeFields> annex;
        LoadInvoiceAnnexFieldXml(version, annex);
        EXPECT_EQ(version, QStringLiteral("A3"));
        ASSERT_EQ(annex.size(), 1);
        // The annex load adds no No item.
        EXPECT_EQ(annex[0].vecFields, QList<InvoiceFieldItem>{goods});
    }
}

TEST_F(FieldDefinition, AFailedSaveKeepsTheOldFile)
{
    ASSERT_TRUE(SaveTitleFieldXml(QStringLiteral("V1"), {Column("invoiceCode", 1)}));
    const QByteArray before = qvtest::ReadFile(UserFile("TitleField.xml"));
    // The fault lasts while disk is alive, so it covers both saves below.
    qvtest::DiskSyncFault disk(qvtest::DiskSyncFault::Failing::WrittenFile);
    EXPECT_FALSE(SaveTitleFieldXml(QStringLiteral("V2"), {Column("other", 2)}));
    EXPECT_EQ(qvtest::ReadFile(UserFile("TitleField.xml")), before);

    EXPECT_FALSE(SaveInvoiceFieldXml(QStringLiteral("V3"), {}));
    // A failed first save creates no file.
    EXPECT_FALSE(QFile::exists(UserFile("InvoiceField.xml")));
}

TEST_F(FieldDefinition, UnreadableFilesReadAsEmpty)
{
    // version and columns start non-empty so the test can show both are cleared. With no file, no
    // image-path column is added either.
    QString version = QStringLiteral("x");
    QList<TitleFieldInfo> columns{Column("stale", 0)};
    EXPECT_EQ(LoadTitleFieldXml(version, columns), 0);
    EXPECT_TRUE(version.isEmpty());
    EXPECT_TRUE(columns.isEmpty());
    QList<InvoiceTypeFields> types;
    LoadInvoiceFieldXml(version, types);
    EXPECT_TRUE(types.isEmpty());
    EXPECT_TRUE(version.isEmpty());
}
