#pragma once

#include "EntryTestSupport.h"
#include "store/StoreTestSupport.h"

#include "entry/annex/CDlgEditAnnex.h"
#include "shell/CQuorvaneDoc.h"
#include "support/Sandbox.h"

#include <QWidget>
#include <memory>

// The attachment editor on the document's own store (in the test's folder), with the stand-in
// for the session probe and a library folder of its own. The editor's parent is a main window
// that counts restart requests.
class AnnexEditorTest : public EntryTest {
protected:
    class MainWindow : public QWidget {
    public:
        int restarts = 0;

    protected:
        bool event(QEvent* e) override;
    };

    void SetUp() override;
    void TearDown() override;

    void AddRow(int id, int type, const QString& links, int vid = 0);
    QString Links(int id);
    CDlgEditAnnex& Open(const QString& links = QStringLiteral("12"));
    void Tick(int row, bool checked);
    int RowOf(int id);
    // Lets the preview finish its renders.
    void WaitForPreview();

    QString library;
    MainWindow mainWindow;
    std::unique_ptr<qvtest::ProgramDirGuard> programDir;
    std::unique_ptr<CQuorvaneDoc> doc;
    std::unique_ptr<storetest::RawDb> raw;
    std::unique_ptr<CDlgEditAnnex> dialog;
};
