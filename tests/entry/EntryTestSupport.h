#pragma once

#include "cloud/StandinTest.h"
#include "core/config/InvoiceTypeFields.h"
#include "support/MessageBoxRecorder.h"
#include "support/OffTheUiThread.h"
#include "support/UiThreadTransfers.h"

#include <QString>
#include <QStringList>
#include <initializer_list>
#include <memory>

namespace entrytest {

// A field definition: shown (bEditShow 1) unless said otherwise.
InvoiceFieldItem Def(const char* fieldName, const char* cloudName, int sort = 0, int show = 1);
// A list definition with its sub-fields (cloud names; labels are the names in upper case).
InvoiceFieldItem ListDef(const char* fieldName, const char* cloudName,
                         std::initializer_list<const char*> cells);
InvoiceTypeFields Type(const char* name, int code, std::initializer_list<InvoiceFieldItem> fields);

// A PDF of `pages` grey pages at path (folders made).
void MakePdf(const QString& path, int pages);
// The file names of paths.
QStringList Names(const QStringList& paths);

// Installs the type table and the custom-field switch of g_SystemSetting for one test.
void UseTypes(std::initializer_list<InvoiceTypeFields> types);

} // namespace entrytest

// The stand-in in-process with a signed-in finance user and a message-box recorder. Every
// transfer started on the window's thread fails the test: a test seeds the stand-in, or calls
// what runs on a worker, through qvtest::OffTheUiThread.
class EntryTest : public StandinTest {
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<qvtest::MessageBoxRecorder> boxes;
    std::unique_ptr<qvtest::FailUiThreadTransfers> uiThreadCheck;
};
