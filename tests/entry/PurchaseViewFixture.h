#pragma once

#include "EntryTestSupport.h"

#include "entry/purchase/CViewBillInputPurchase.h"
#include "shell/CQuorvaneDoc.h"

#include <memory>
#include <vector>

namespace qvtest {
class ProgramDirGuard;
}

// The purchase view against the stand-in, with a small column set, company set id 11 and a
// program folder holding "DownLoadFailed.jpg".
class PurchaseViewTest : public EntryTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds the view at 1200 x 800 and runs its first update.
    void Open();
    // Opens the view on a pool of count invoices shown perPage a page, on page 1.
    void OpenPaged(int count, int perPage);
    // Waits for every worker of the view and delivers what they posted.
    void Settle();
    // Runs the view's job worker for context on a thread of its own, serving its calls to the
    // window's thread until it ends.
    void RunJob(const CaptureThreadContext& context);
    // A verified purchase invoice in the stand-in (examine state 2); returns its id.
    int AddInvoice(const QString& number, int collectionType = 3, int invoiceType = 4);
    // Copies of the first stored invoice until the pool holds count.
    void FillPool(int count);
    // Changes the stored invoice with that id.
    void Edit(int id, const std::function<void(Json::Value&)>& change);
    std::vector<StandinRequest> Requests(const std::string& path) const;
    // The texts of one list row (from column 2).
    QStringList RowTexts(int row) const;

    CQuorvaneDoc doc;
    std::unique_ptr<CViewBillInputPurchase> view;
    std::unique_ptr<qvtest::ProgramDirGuard> programDir;
    QString library;
};
