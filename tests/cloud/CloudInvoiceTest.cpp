/*
 * Fixture helpers for cloud invoice tests. SetUp runs StandinTest::SetUp, signs in as the
 * administrator, points the image library at a fresh folder and loads the invoice field
 * definitions from the service into g_SystemSetting before publishing it. TearDown resets and
 * republishes the settings before the base teardown. The other helpers place files in the library
 * and look up a check result or field value on a record.
 */
#include "CloudInvoiceTest.h"

#include "cloud/CHttpsCommon.h"
#include "core/config/SystemSettingInfo.h"
#include "support/Sandbox.h"

#include <QFile>
#include "QvTreePaths.h"

void CloudInvoiceTest::SetUp()
{
    StandinTest::SetUp();
    SignInAs(QString::fromLatin1(kAdmin));
    m_library = qvtest::MakeTempFolder(QStringLiteral("library")) + u'/';
    g_SystemSetting.scanSetting.ImagePath = m_library;
    QString version;
    // ASSERT stops SetUp when the definitions cannot be read, so no test runs without them.
    ASSERT_EQ(CHttpsCommon::GetInvoiceField(version, QString(), &g_SystemSetting.vecInvoiceType), 0);
    PublishSystemSetting();
}

void CloudInvoiceTest::TearDown()
{
    g_SystemSetting = SystemSettingInfo();
    PublishSystemSetting();
    StandinTest::TearDown();
}

QString CloudInvoiceTest::CopySample(const char* sample, const QString& fileName)
{
    return WriteCapture(fileName, qvtest::ReadFile(QStringLiteral(QV_SOURCE_DIR "/standin/seed/samples/") +
                                                   QString::fromLatin1(sample)));
}

QString CloudInvoiceTest::WriteCapture(const QString& fileName, const QByteArray& bytes)
{
    // Every file goes into the same subfolder of the library, named by fileName.
    const QString path = m_library + QStringLiteral("2019-12-01/") + fileName;
    EXPECT_TRUE(qvtest::WriteFile(path, bytes));
    return path;
}

const InvoiceCheckResult* CloudInvoiceTest::Check(const InvoiceRecord& record, const QString& name)
{
    // Returns a pointer into record.linkInfo. It stays valid only while that record is alive and
    // unchanged, and is nullptr when no check has that name.
    for (const InvoiceCheckResult& check : record.linkInfo)
        if (check.name == name)
            return &check;
    return nullptr;
}

QString CloudInvoiceTest::FieldValue(const InvoiceRecord& record, const char* key)
{
    for (const InvoiceFieldItem& field : record.fields)
        if (field.CloudName == QLatin1String(key))
            return field.value;
    return QStringLiteral("<none>");
}
