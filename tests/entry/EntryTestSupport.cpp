/*
 * Builds invoice field definitions and type tables and installs them into g_SystemSetting for a
 * test, writes small image-only PDFs, and reduces paths to file names. EntryTest's SetUp signs in
 * as kFinance and then creates the message-box recorder and the check that fails transfers started
 * on the UI thread. TearDown first waits out pending off-UI calls, then releases those two helpers
 * in the reverse order and runs the base teardown.
 */
#include "EntryTestSupport.h"

#include "shell/controls/OffUiCall.h"

#include "cloud/UserInfo.h"
#include "core/config/SystemSettingInfo.h"
#include "platform/pdf/PdfWriter.h"
#include "support/Sandbox.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <gtest/gtest.h>

namespace entrytest {

// Copies both names from UTF-8 and stores sort and show unchanged; through the header defaults a
// plain Def is shown with sort 0.
InvoiceFieldItem Def(const char* fieldName, const char* cloudName, int sort, int show)
{
    InvoiceFieldItem item;
    item.FieldName = QString::fromUtf8(fieldName);
    item.CloudName = QString::fromUtf8(cloudName);
    item.nImperSort = sort;
    item.bEditShow = show;
    return item;
}

// Each cell becomes a shown sub-field whose label is its cloud name in upper case, so "unitPrice"
// is labelled "UNITPRICE".
InvoiceFieldItem ListDef(const char* fieldName, const char* cloudName,
                         std::initializer_list<const char*> cells)
{
    InvoiceFieldItem item = Def(fieldName, cloudName);
    for (const char* cell : cells) {
        InvoiceFieldDetail detail;
        detail.CloudName = QString::fromUtf8(cell);
        detail.FieldName = detail.CloudName.toUpper();
        detail.bEditShow = 1;
        item.details.append(detail);
    }
    return item;
}

InvoiceTypeFields Type(const char* name, int code, std::initializer_list<InvoiceFieldItem> fields)
{
    InvoiceTypeFields type;
    type.InvoiceTypeName = QString::fromUtf8(name);
    type.InvoiceTypeIndex = code;
    type.vecFields = fields;
    return type;
}

// Draws one 60×80 dark grey PNG and adds it once per page, so pages 0 adds none; a failed save
// returns from here early through ASSERT_TRUE.
void MakePdf(const QString& path, int pages)
{
    const QString picture = qvtest::MakeTempFolder("pic") + "/page.png";
    QImage image(60, 80, QImage::Format_RGB888);
    image.fill(Qt::darkGray);
    ASSERT_TRUE(image.save(picture));
    PdfWriter writer;
    for (int i = 0; i < pages; ++i)
        writer.AddImagePage(picture);
    // Makes the target folder first so a path into a fresh sandbox folder can be written.
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_TRUE(writer.SaveToFile(path));
}

QStringList Names(const QStringList& paths)
{
    QStringList names;
    for (const QString& path : paths)
        names.append(QFileInfo(path).fileName());
    return names;
}

// Switches the custom-field memo off and empties it, so a test that wants custom fields must set
// them after this call.
void UseTypes(std::initializer_list<InvoiceTypeFields> types)
{
    g_SystemSetting.vecInvoiceType = types;
    g_SystemSetting.invoiceSetups.openMome = 0;
    g_SystemSetting.invoiceSetups.mome.clear();
}

} // namespace entrytest

void EntryTest::SetUp()
{
    StandinTest::SetUp();
    g_CurUser = SignInAs(QString::fromLatin1(kFinance));
    boxes = std::make_unique<qvtest::MessageBoxRecorder>();
    uiThreadCheck = std::make_unique<qvtest::FailUiThreadTransfers>();
}

void EntryTest::TearDown()
{
    WaitForOffUiCalls(); // nothing of a test reaches the stand-in after it
    // Released only after the wait above, so a late call still finds the recorder and the
    // UI-thread check in place.
    uiThreadCheck.reset();
    boxes.reset();
    StandinTest::TearDown();
}
