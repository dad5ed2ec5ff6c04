#include "cloud/CHttpsCommon.h"
#include "cloud/StandinTest.h"
#include "cloud/UserInfo.h"
#include "core/Folders.h"
#include "core/config/FieldDefinitionFiles.h"
#include "core/config/SystemSettingInfo.h"
#include "shell/BootstrapRequests.h"
#include "shell/CQuorvaneDoc.h"
#include "store/DatabaseManage_sqlite.h"
#include "store/MigrationThreadProc.h"
#include "support/MessageBoxRecorder.h"
#include "support/Sandbox.h"

#include <QFile>
#include <QFileInfo>

#include "QvTreePaths.h"
#include <gtest/gtest.h>

namespace {

// The cloud name and the field name are the same key. An order of 0 sorts last, as the
// CompareImperSort test shows.
InvoiceFieldItem Field(const QString& key, int order)
{
    InvoiceFieldItem item;
    item.CloudName = key;
    item.FieldName = key;
    item.nImperSort = order;
    return item;
}

InvoiceTypeFields Type(int code, QList<InvoiceFieldItem> fields)
{
    InvoiceTypeFields type;
    type.InvoiceTypeIndex = code;
    type.InvoiceTypeName = QStringLiteral("类型%1").arg(code);
    type.vecFields = std::move(fields);
    return type;
}

// The program folder is the build's, with the shipped defaults; the cloud is a fake that records
// the local versions it was asked with.
struct BootstrapFixture : ::testing::Test {
    qvtest::ProgramDirGuard guard{QStringLiteral(QV_BIN_DIR)};
    QStringList askedTitleVersions;
    BootstrapRequests cloud;

    BootstrapFixture()
    {
        // Echoes the local version back, so the answer means nothing newer. The columns list is
        // left untouched.
        cloud.getTitleField = [this](QString& version, const QString& local, QList<TitleFieldInfo>*) {
            askedTitleVersions << local;
            version = local; // nothing newer
            return 0;
        };
        // Type 1's fields come out of order and include a 0, so the tests can check the sorting
        // start-up does.
        cloud.getInvoiceField = [](QString& version, const QString&, QList<InvoiceTypeFields>* types) {
            version = QStringLiteral("INV-7");
            *types = {Type(1, {Field(QStringLiteral("c"), 3), Field(QStringLiteral("none"), 0),
                               Field(QStringLiteral("a"), 1), Field(QStringLiteral("b"), 2)})};
            return 0;
        };
        cloud.getAnnexField = [](QString& version, const QString&, QList<InvoiceTypeFields>* types) {
            version = QStringLiteral("ANX-3");
            *types = {Type(101, {Field(QStringLiteral("x"), 1)})};
            return 0;
        };
        SetBootstrapRequests(cloud);
    }
    // Restoring in the destructor also runs after a failed assertion, so later tests never see the
    // fakes.
    ~BootstrapFixture() override { RestoreCloudBootstrapRequests(); }
};

// The column definitions come from the stand-in, the rest of the start-up asks nothing.
struct ServiceColumnsFixture : StandinTest {
    qvtest::ProgramDirGuard guard{QStringLiteral(QV_BIN_DIR)};

    void SetUp() override
    {
        StandinTest::SetUp();
        SignInAs(QString::fromLatin1(kFinance));
        BootstrapRequests cloud;
        cloud.getTitleField = [](QString& version, const QString& local, QList<TitleFieldInfo>* columns) {
            return CHttpsCommon::GetTitleField(version, local, columns);
        };
        SetBootstrapRequests(cloud);
    }
    void TearDown() override
    {
        RestoreCloudBootstrapRequests();
        StandinTest::TearDown();
    }
};

const TitleFieldInfo* FindColumn(const QString& key)
{
    // Linear search by English name. Returns null when there is no match, or a pointer into the
    // global list that is valid until the list changes.
    for (const TitleFieldInfo& column : g_SystemSetting.vecTitleField)
        if (column.FieldNameEN == key)
            return &column;
    return nullptr;
}

} // namespace

TEST(CompareImperSort, OrdersByNumberWithZeroLast)
{
    QList<InvoiceFieldItem> fields;
    for (const int order : {3, 0, 1, 0, 2})
        fields << Field(QString::number(order), order);
    // The sort is stable, so the two zeros keep their input order. 3,0,1,0,2 becomes 1,2,3,0,0.
    std::stable_sort(fields.begin(), fields.end(), CompareImperSort);
    QList<int> orders;
    for (const InvoiceFieldItem& f : fields)
        orders << f.nImperSort;
    EXPECT_EQ(orders, (QList<int>{1, 2, 3, 0, 0}));
}

TEST_F(BootstrapFixture, FreshUserFolderGetsTheFilesAndTheDataVersion)
{
    {
        CQuorvaneDoc doc;
        doc.Bootstrap();
        ASSERT_TRUE(doc.IsStoreOpen());
        EXPECT_TRUE(QFileInfo::exists(GetAppDataDir() + QStringLiteral("/TitleField.xml")));
        ASSERT_EQ(g_SystemSetting.vecInvoiceType.size(), 1);
        QStringList keys;
        for (const InvoiceFieldItem& f : g_SystemSetting.vecInvoiceType[0].vecFields)
            keys << f.CloudName;
        // Sorted by nImperSort 1, 2, 3, with 0 last. Only the first four entries are compared.
        EXPECT_EQ(keys.mid(0, 4), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                               QStringLiteral("none")}));

        // The data version is stored during start-up, not only at the end.
        DatabaseManage_sqlite store;
        QString stored;
        store.GetDataVersion(stored);
        EXPECT_EQ(stored, QStringLiteral("2.0.5.7"));
    }
    // With the document gone, the invoice and annex XML files hold the versions the fakes
    // answered.
    QString version;
    QList<InvoiceTypeFields> types;
    LoadInvoiceFieldXml(version, types);
    EXPECT_EQ(version, QStringLiteral("INV-7"));
    types.clear();
    LoadInvoiceAnnexFieldXml(version, types);
    EXPECT_EQ(version, QStringLiteral("ANX-3"));
}

TEST_F(BootstrapFixture, TitleFieldWithoutVersionIsReplacedBeforeTheServerIsAsked)
{
    {
        CQuorvaneDoc fresh;
        fresh.LoadFieldDefinitions();
    }
    ASSERT_EQ(askedTitleVersions.size(), 1);
    const QString shipped = askedTitleVersions[0];
    ASSERT_FALSE(shipped.isEmpty());

    const QString userFile = GetAppDataDir() + QStringLiteral("/TitleField.xml");
    QByteArray text = qvtest::ReadFile(userFile);
    // Blanks only the Version attribute. The second load must restore the shipped file before
    // asking, so it asks with the shipped version again, not with an empty one.
    text.replace("Version=\"" + shipped.toUtf8() + "\"", "Version=\"\"");
    ASSERT_TRUE(qvtest::WriteFile(userFile, text));

    CQuorvaneDoc doc;
    doc.LoadFieldDefinitions();
    ASSERT_EQ(askedTitleVersions.size(), 2);
    EXPECT_EQ(askedTitleVersions[1], shipped);
    EXPECT_FALSE(g_SystemSetting.vecTitleField.isEmpty());
}

TEST_F(BootstrapFixture, OrganisationMemoBecomesCustomColumns)
{
    // A saved custom column b with bShow 2 and order 004005. The memo then maps a to x and b to y.
    TitleFieldInfo shown;
    shown.FieldNameEN = QStringLiteral("b");
    shown.bShow = 2;
    shown.OrderIndex = QStringLiteral("004005");
    ASSERT_TRUE(SaveCustomTitleFieldXml({shown}));
    cloud.selInvoiceSetups = [](int) {
        g_SystemSetting.invoiceSetups.mome = QStringLiteral(R"({"b":"y","a":"x"})");
    };
    // Set again so the document runs with the fake that fills in the memo.
    SetBootstrapRequests(cloud);

    CQuorvaneDoc doc;
    doc.LoadFieldDefinitions();
    const QList<TitleFieldInfo>& columns = g_SystemSetting.vecCustomTitleField;
    ASSERT_EQ(columns.size(), 2);
    EXPECT_EQ(columns[0].FieldNameEN, QStringLiteral("a"));
    EXPECT_EQ(columns[0].FieldNameCN, QStringLiteral("x"));
    // A column new from the memo gets order 999999999999999999 (18 digits). b keeps bShow 2, and
    // its 6-digit order is padded with twelve 9s to 004005999999999999.
    EXPECT_EQ(columns[0].OrderIndex, QStringLiteral("999999999999999999"));
    EXPECT_EQ(columns[1].bShow, 2);
    EXPECT_EQ(columns[1].OrderIndex, QStringLiteral("004005999999999999"));
}

TEST(DocumentStore, MissingStoreIsReportedAndTheDocumentStillComesUp)
{
    // An empty temporary program folder has no database template, so the store cannot open.
    // Exactly one box is shown, and Bootstrap still returns.
    qvtest::ProgramDirGuard guard(qvtest::MakeTempFolder()); // no template anywhere
    qvtest::MessageBoxRecorder boxes;
    CQuorvaneDoc doc;
    doc.Bootstrap();
    EXPECT_FALSE(doc.IsStoreOpen());
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("数据库缺失或异常，请联系客服！")});
}

TEST_F(BootstrapFixture, OldAccessDatabaseIsMigratedOnceBehindTheWaitingDialog)
{
    struct Case {
        const char* fixture;
        bool migrated;
    };
    // The basic file is migrated: the migrated copy exists, the original is gone and no box is
    // shown. The truncated file is not migrated, stays in place and causes a box. In both cases
    // the store opens.
    for (const Case c : {Case{"legacy-basic.mdb", true}, Case{"legacy-truncated.mdb", false}}) {
        SCOPED_TRACE(c.fixture);
        const QString legacy = LegacyDatabasePath();
        // Removes what the previous case left at both paths, so each case starts clean.
        QFile::remove(legacy);
        QFile::remove(MigratedLegacyDatabasePath());
        ASSERT_TRUE(QFile::copy(
            qvtest::FixturesDir() + QStringLiteral("legacy/") + QString::fromUtf8(c.fixture), legacy));
        qvtest::MessageBoxRecorder boxes;
        {
            CQuorvaneDoc doc;
            doc.Bootstrap();
            ASSERT_TRUE(doc.IsStoreOpen());
        }
        EXPECT_EQ(QFile::exists(MigratedLegacyDatabasePath()), c.migrated);
        EXPECT_EQ(QFile::exists(legacy), !c.migrated);
        EXPECT_EQ(boxes.Texts().isEmpty(), c.migrated) << boxes.Texts().join(u'|').toStdString();
    }
}

// The user's column file as the service's column version before the upload column left it.
TEST_F(ServiceColumnsFixture, AColumnNewToTheUsersFileComesHiddenAndTheUsersChoicesStay)
{
    TitleFieldInfo code;
    code.FieldNameCN = QStringLiteral("发票代码");
    code.FieldNameEN = QStringLiteral("invoiceCode");
    code.CategoryID = 1;
    code.CategoryCN = QStringLiteral("发票信息");
    code.bShow = 2;
    code.bVisible = 31;
    code.strVisible = QStringLiteral("1111");
    code.OrderIndex = QStringLiteral("007005999");
    // The user's file is at version 3 and holds only invoiceCode, shown. The service answers
    // version 4, which includes a pushState column.
    ASSERT_TRUE(SaveTitleFieldXml(QStringLiteral("3"), {code}));

    CQuorvaneDoc doc;
    doc.LoadFieldDefinitions();
    EXPECT_EQ(doc.m_strTitleFieldVersion, QStringLiteral("4"));
    const TitleFieldInfo* upload = FindColumn(QStringLiteral("pushState"));
    ASSERT_TRUE(upload);
    EXPECT_EQ(upload->FieldNameCN, QStringLiteral("上传状态"));
    // The new column comes hidden with bShow 0, order twelve 9s, and visibility "0100".
    EXPECT_EQ(upload->bShow, 0);
    EXPECT_EQ(upload->bVisible, 31);
    EXPECT_EQ(upload->OrderIndex, QStringLiteral("999999999999"));
    EXPECT_EQ(upload->strVisible, QStringLiteral("0100")); // the capture and management lists only
    const TitleFieldInfo* kept = FindColumn(QStringLiteral("invoiceCode"));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->bShow, 2);
    EXPECT_EQ(kept->OrderIndex, QStringLiteral("007005999"));

    QString version;
    QList<TitleFieldInfo> saved;
    LoadTitleFieldXml(version, saved);
    EXPECT_EQ(version, QStringLiteral("4"));
    // The merged list and the new version were written back to the user's file.
    EXPECT_EQ(saved, g_SystemSetting.vecTitleField);
}
