#pragma once

#include "StoreTestSupport.h"
#include "capture/CViewGetImageScanPro.h"
#include "capture/CaptureDialogs.h"
#include "shell/CQuorvaneDoc.h"
#include "support/UiThreadTransfers.h"

#include <memory>

// A capture view on a real store, with a small type table and list columns: 序号, 审核状态,
// 发票代码, 价税合计 and the custom columns 备注一 and 备注二.
class CaptureViewTest : public storetest::StoreTest {
protected:
    CaptureViewTest();
    ~CaptureViewTest() override;

    CViewGetImageScanPro& View();
    // Inserts n placeholder rows captured today; returns their IDs.
    QList<int> AddRows(int n, const QString& createTime = QString());
    // The column of a heading in the list, -1 when it is not shown.
    int ColumnOf(const QString& caption);
    QString PageLabel();
    // The import road with these files chosen, to its end, on target (none: View()).
    void ImportFiles(const QStringList& chosen, CViewGetImageScanPro* target = nullptr);
    // The scan road, to its end, with the scanner kit the test set.
    void ScanPages();
    // The workers that change the list after a tick (the import report, the reload it starts), ended.
    void JoinListWorkers();
    // The server's clock asks the stand-in for its time from now on; until then no test of the
    // view asks any service and the computer's clock stands in.
    static void TakeTimeFromService();

    CQuorvaneDoc doc;
    std::unique_ptr<CViewGetImageScanPro> view;
    qint64 m_tick = 0; // every click lands a second after the one before
    // Any transfer the view starts on the UI thread fails the test.
    const qvtest::FailUiThreadTransfers uiThreadCheck;
};

namespace capturetest {

// What the review dialog does with OK on outcome (when it is accepted): the result stored first,
// and the dialog ended only once the store holds it; dialog stands for the dialog's window.
ReviewOutcome StoredReview(QWidget* dialog, const ReviewRequest& request, ReviewOutcome outcome);

} // namespace capturetest
