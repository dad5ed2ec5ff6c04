#include "HeldRoute.h"
#include "PurchaseViewFixture.h"
#include "support/Sandbox.h"

#include "shell/controls/CDlgWaitingImg.h"
#include "shell/controls/CListCtrlCl.h"
#include "shell/controls/OffUiCall.h"
#include "standin/paths/StandinInvoiceStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

QString Text(QWidget* parent, int id)
{
    // Controls are found by an object name equal to their numeric id, and a label is preferred
    // over a line edit.
    if (auto* label = parent->findChild<QLabel*>(QString::number(id)))
        return label->text();
    return parent->findChild<QLineEdit*>(QString::number(id))->text();
}

TEST_F(PurchaseViewTest, TheFirstPageAsksForTheUsersPoolAndTheFiltersNarrowIt)
{
    Open();
    EXPECT_EQ(Text(view.get(), CViewBillInputPurchase::IDC_PAGE_LABEL), QStringLiteral("共0页  0条"));
    EXPECT_EQ(Text(view.get(), CViewBillInputPurchase::IDC_PAGE_EDIT), "1");
    const auto first = Requests("/invoicepur/getPur").front();
    EXPECT_EQ(first.Field("uid"), std::to_string(g_CurUser.uid));
    EXPECT_EQ(first.Field("setId"), "11");
    // With no filter chosen, both filter fields go out as empty strings.
    EXPECT_EQ(first.Field("examineState"), "");
    EXPECT_EQ(first.Field("collectionType"), "");
    EXPECT_EQ(first.Field("page"), "1");
    EXPECT_EQ(first.Field("length"), std::to_string(view->m_nPerPage));
    EXPECT_GT(view->m_nPerPage, 5);
    const size_t asked = Requests("/invoicepur/getPur").size();
    QTest::keyClick(view.get(), Qt::Key_PageDown); // no next page: nothing asked
    EXPECT_EQ(Requests("/invoicepur/getPur").size(), asked);

    AddInvoice("10000001");
    // The second invoice goes in with collection type 5, which the image-input filter below
    // matches.
    AddInvoice("10000002", 5);
    auto* state = view->findChild<QComboBox*>(QString::number(CViewBillInputPurchase::IDC_STATE_COMBO));
    auto* way = view->findChild<QComboBox*>(QString::number(CViewBillInputPurchase::IDC_WAY_COMBO));
    state->setCurrentIndex(2); // 查验失败
    way->setCurrentIndex(4);   // 图片录入
    // setCurrentIndex does not emit activated, so the test emits it to start the filtered reload.
    emit way->activated(4);
    Settle();
    const auto filtered = Requests("/invoicepur/getPur").back();
    EXPECT_EQ(filtered.Field("examineState"), "1");
    // State index 2 sends examineState 1 and way index 4 sends collectionType 5. Neither invoice
    // failed verification, so nothing is listed.
    EXPECT_EQ(filtered.Field("collectionType"), "5");
    EXPECT_EQ(view->List()->GetItemCount(), 0);
    state->setCurrentIndex(0);
    emit state->activated(0);
    Settle();
    // Index 0 drops the state filter while the way filter stays, leaving the one image invoice.
    EXPECT_EQ(view->List()->GetItemCount(), 1); // the one image input
    EXPECT_EQ(RowTexts(0).mid(0, 3), (QStringList{"1", "044031900111", "10000002"}));
    EXPECT_EQ(Text(view.get(), CViewBillInputPurchase::IDC_PAGE_LABEL), QStringLiteral("共1页  1条"));
}

TEST_F(PurchaseViewTest, TheTypedPageIsClampedAndTheCurrentOneAsksNothing)
{
    AddInvoice("10000001");
    FillPool(25);
    Open();
    view->m_nPerPage = 10;
    view->ReloadFirstPage();
    auto* edit = view->findChild<QLineEdit*>(QString::number(CViewBillInputPurchase::IDC_PAGE_EDIT));
    const auto enter = [&](const char* text) {
        edit->setText(QString::fromLatin1(text));
        QTest::keyClick(edit, Qt::Key_Return);
        Settle();
    };
    // 25 invoices at 10 a page make 3 pages, so 99 is clamped to 3, and the last page holds 25 -
    // 20 = 5 rows.
    enter("99");
    EXPECT_EQ(view->m_nCurPage, 3);
    EXPECT_EQ(Requests("/invoicepur/getPur").back().Field("page"), "3");
    EXPECT_EQ(view->List()->GetItemCount(), 5);
    EXPECT_EQ(view->RefreshTimer1().interval(), 3000);
    const size_t asked = Requests("/invoicepur/getPur").size();
    enter("3");
    EXPECT_EQ(Requests("/invoicepur/getPur").size(), asked);
    // 0 is clamped up to page 1, which is then requested.
    enter("0");
    EXPECT_EQ(view->m_nCurPage, 1);
    EXPECT_EQ(Requests("/invoicepur/getPur").back().Field("page"), "1");
    // Ctrl+PageDown jumps to the last page.
    QTest::keyClick(view->List(), Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(view->m_nCurPage, 3);
}

TEST_F(PurchaseViewTest, PollingRewritesOnlyTheSettledRowAndHandsOverToTheSlowTimer)
{
    AddInvoice("10000001");
    Open();
    const QString image = qvtest::MakeTempFolder("img") + "/a.jpg";
    QImage(20, 20, QImage::Format_RGB32).save(image);
    CaptureThreadContext job;
    // An image-input job for one file, which adds a second invoice.
    job.m_nInputWay = 5;
    job.m_vecFilePaths = {image};
    job.m_vecFileNames = {"a.jpg"};
    RunJob(job);
    // The new invoice reads as still being audited until the second listing after this call.
    State().Extension<StandinInvoiceStore>().SetSettleAfterListings(2);
    view->ReloadFirstPage(); // listing 1: still being audited
    ASSERT_EQ(view->List()->GetItemCount(), 2);
    EXPECT_EQ(view->m_vecPageRecords[1].examineState, 4);
    // A marker in row 0 shows whether a tick rewrites rows whose data did not change.
    view->List()->SetItemText(0, 2, "untouched");
    view->SetRefreshTimer(3000);
    view->OnTimer1(); // listing 2: settled
    WaitForOffUiCalls();
    EXPECT_EQ(view->m_vecPageRecords[1].examineState, 2);
    // Index 3 of RowTexts is the examine-state column.
    EXPECT_EQ(RowTexts(1)[3], QStringLiteral("审核成功"));
    EXPECT_EQ(view->List()->GetItemText(0, 2), "untouched");
    // With nothing left pending, timer 1 stops and timer 2 takes over at 5000 ms. A timer 2 tick
    // that finds no change stops timer 2 as well.
    EXPECT_FALSE(view->RefreshTimer1().isActive());
    EXPECT_TRUE(view->RefreshTimer2().isActive());
    EXPECT_EQ(view->RefreshTimer2().interval(), 5000);
    view->OnTimer2();
    WaitForOffUiCalls();
    EXPECT_FALSE(view->RefreshTimer2().isActive());
}

TEST_F(PurchaseViewTest, ARefreshWaitsOffTheWindowAndATickStartsNoSecondRequest)
{
    AddInvoice("10000001");
    Open();
    AddInvoice("10000002");
    Recorder().Clear();
    {
        HeldRoute held(Standin(), "/invoicepur/getPur");
        view->SetRefreshTimer(3000);
        view->OnTimer1();
        bool ran = false;
        // The queued lambda can only run if the window's thread is free while the list request is
        // held.
        QMetaObject::invokeMethod(
            qApp, [&ran] { ran = true; }, Qt::QueuedConnection);
        while (!ran || held.Arrived() == 0)
            QCoreApplication::processEvents();
        view->OnTimer1(); // the first is still on its way: no second request
        EXPECT_EQ(view->List()->GetItemCount(), 1);
        held.Release();
        WaitForOffUiCalls();
        // The second tick sent nothing, so only one request arrived while the route was held.
        EXPECT_EQ(held.Arrived(), 1);
    }
    EXPECT_EQ(view->List()->GetItemCount(), 2);
    EXPECT_EQ(view->m_nTotalRows, 2);
    view->OnTimer1(); // answered: the next tick asks again
    WaitForOffUiCalls();
    // Two requests in all: the held one and the one after its answer.
    EXPECT_EQ(Requests("/invoicepur/getPur").size(), 2u);
}

TEST_F(PurchaseViewTest, AnAnswerOvertakenByAPageLoadIsDropped)
{
    AddInvoice("10000001");
    FillPool(4);
    Open();
    view->m_nPerPage = 2;
    view->ReloadFirstPage();
    const int firstOfPage1 = view->m_vecPageRecords[0].id;
    {
        HeldRoute held(Standin(), "/invoicepur/getPur");
        view->SetRefreshTimer(3000);
        view->OnTimer1(); // page 1, held
        while (held.Arrived() == 0)
            QCoreApplication::processEvents();
        // Released before the next-page press, so the answer for page 1 may arrive after page 2
        // has loaded; the list must show page 2.
        held.Release();
        view->OnBnClickedNextPage(); // page 2 loads while the answer for page 1 is on its way
        WaitForOffUiCalls();
    }
    EXPECT_EQ(view->m_nCurPage, 2);
    ASSERT_EQ(view->m_vecPageRecords.size(), 2);
    EXPECT_NE(view->m_vecPageRecords[0].id, firstOfPage1);
}

TEST_F(PurchaseViewTest, PageLoadsWaitOffTheWindowAndStartNoSecondLoadMeanwhile)
{
    OpenPaged(4, 2);
    const int firstOfPage1 = view->m_vecPageRecords[0].id;
    // press waits on the held list; meanwhile a posted event runs, and neither another page
    // button nor a refresh tick asks for a page.
    const auto whileHeld = [&](const std::function<void()>& press) {
        HeldRoute held(Standin(), "/invoicepur/getPur");
        bool ran = false;
        // Runs on the view while the press still waits for the held list.
        held.WhenArrived(view.get(), [&] {
            ran = true;
            view->OnBnClickedFirstPage();
            view->OnTimer1();
            held.Release();
        });
        press();
        EXPECT_TRUE(ran) << "the window waited for the service";
        EXPECT_EQ(held.Arrived(), 1);
    };

    whileHeld([&] { view->OnBnClickedNextPage(); });
    EXPECT_EQ(view->m_nCurPage, 2);
    ASSERT_EQ(view->m_vecPageRecords.size(), 2);
    EXPECT_NE(view->m_vecPageRecords[0].id, firstOfPage1);
    EXPECT_EQ(Text(view.get(), CViewBillInputPurchase::IDC_PAGE_LABEL), QStringLiteral("共2页  4条"));

    // A tick on page 2, where the re-audit sends one verification and reloads the same page while
    // the route is held; the ticks are cleared afterwards.
    view->List()->SetCheck(0, true);
    view->UpdateCheckedButtons();
    const size_t verified = Requests("/invoicepur/verInvoicePur").size();
    whileHeld([&] { view->OnBnClickedReAudit(); });
    EXPECT_EQ(Requests("/invoicepur/verInvoicePur").size(), verified + 1);
    EXPECT_EQ(view->m_nCurPage, 2);
    EXPECT_EQ(view->List()->GetItemCount(), 2);
    EXPECT_TRUE(view->m_vecChecked.isEmpty());
}

TEST_F(PurchaseViewTest, AFilterChosenWhileAPageLoadsIsTheQueryTheListShows)
{
    OpenPaged(4, 2);
    const int refused = view->m_vecPageRecords[1].id;
    // Marks one invoice as failed verification, which the state filter at index 2 selects.
    Edit(refused, [](Json::Value& row) { row["examineState"]["val"] = 1; });
    auto* state = view->findChild<QComboBox*>(QString::number(CViewBillInputPurchase::IDC_STATE_COMBO));
    {
        HeldRoute held(Standin(), "/invoicepur/getPur");
        held.WhenArrived(view.get(), [&] {
            state->setCurrentIndex(2); // 查验失败, chosen while page 2 is on its way
            view->OnCbnSelchangeFilter();
            held.Release();
        });
        view->OnBnClickedNextPage();
    }
    // The filter wins over the page press: page 1 of the filtered query is asked for, and only the
    // refused invoice is listed.
    const auto asked = Requests("/invoicepur/getPur").back();
    EXPECT_EQ(asked.Field("examineState"), "1");
    EXPECT_EQ(asked.Field("page"), "1");
    EXPECT_EQ(state->currentText(), QStringLiteral("查验失败"));
    EXPECT_EQ(view->m_nCurPage, 1);
    ASSERT_EQ(view->m_vecPageRecords.size(), 1);
    EXPECT_EQ(view->m_vecPageRecords[0].id, refused);
    EXPECT_EQ(Text(view.get(), CViewBillInputPurchase::IDC_PAGE_LABEL), QStringLiteral("共1页  1条"));
    view->OnTimer1(); // the refresh asks for the same query
    WaitForOffUiCalls();
    EXPECT_EQ(Requests("/invoicepur/getPur").back().Field("page"), "1");
    EXPECT_EQ(view->List()->GetItemCount(), 1);
}

TEST_F(PurchaseViewTest, PreviewTabsComeOnceTheServiceIsBackAfterAFailedFirstLoad)
{
    AddInvoice("10000001");
    // The list route answers empty, so the first load fails and no preview tabs are built.
    Standin().Faults().Set("/invoicepur/getPur", {StandinFault::Kind::Empty});
    Open();
    EXPECT_EQ(view->ImageTabs()->count(), 0);
    EXPECT_EQ(view->OriginalPage(), nullptr);
    view->SetRefreshTimer(3000);
    view->OnTimer1(); // still failing
    WaitForOffUiCalls();
    EXPECT_EQ(view->ImageTabs()->count(), 0);
    Standin().Faults().Clear();
    // With the fault cleared, a timer 2 tick reloads; the two tabs and the original page follow.
    view->OnTimer2();
    WaitForOffUiCalls();
    Settle();
    EXPECT_EQ(view->ImageTabs()->count(), 2);
    EXPECT_NE(view->OriginalPage(), nullptr);
    EXPECT_EQ(view->List()->GetItemCount(), 1);
}

TEST_F(PurchaseViewTest, TicksSurvivePagingAndSelectAllGathersEveryPage)
{
    AddInvoice("10000001");
    FillPool(250);
    Open();
    view->m_nPerPage = 100;
    view->ReloadFirstPage();
    // A tick on page 1 must survive a trip to page 2 and back.
    view->List()->SetCheck(1, true);
    view->UpdateCheckedButtons();
    view->OnBnClickedNextPage();
    view->OnBnClickedPrevPage();
    EXPECT_TRUE(view->List()->GetCheck(1));
    ASSERT_EQ(view->m_vecChecked.size(), 1);

    Recorder().Clear();
    auto* box = view->findChild<QCheckBox*>(QString::number(CViewBillInputPurchase::IDC_SELECT_ALL));
    // Ctrl+A gathers every page, 100 at a time: 250 invoices need 3 requests, for pages 1 to 3.
    // All 250 end up ticked, with no message shown.
    QTest::keyClick(view->List(), Qt::Key_A, Qt::ControlModifier);
    const auto asked = Requests("/invoicepur/getPur");
    ASSERT_EQ(asked.size(), 3u);
    for (size_t i = 0; i < asked.size(); ++i) {
        EXPECT_EQ(asked[i].Field("page"), std::to_string(i + 1));
        EXPECT_EQ(asked[i].Field("length"), "100");
    }
    EXPECT_EQ(view->m_vecChecked.size(), 250);
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(boxes->Texts().isEmpty());

    box->click(); // cleared: nothing ticked any more
    EXPECT_TRUE(view->m_vecChecked.isEmpty());
    EXPECT_FALSE(view->List()->GetCheck(0));

    // A total above the select-all limit brings a warning. Cancel leaves the box unticked and
    // sends no request.
    view->m_nTotalRows = 2001;
    boxes->QueueAnswer(QMessageBox::Cancel);
    Recorder().Clear();
    box->click();
    EXPECT_EQ(boxes->Last(), QStringLiteral("数据量偏大,全选操作耗时增加！"));
    EXPECT_FALSE(box->isChecked());
    EXPECT_TRUE(Requests("/invoicepur/getPur").empty());
}

TEST_F(PurchaseViewTest, ATickedAttachmentRowStaysTickedOnReloadAndPagingAndIsActedOn)
{
    const int annex = AddInvoice("10000001");
    FillPool(3);
    Edit(annex, [](Json::Value& row) {
        // Type 101 with annexid "7,8" makes this invoice an attachment row.
        row["invoiceType"]["value"] = 101;
        row["annexid"] = "7,8";
    });
    Open();
    view->m_nPerPage = 2;
    view->ReloadFirstPage();
    ASSERT_EQ(view->m_vecPageRecords[0].id, annex);
    view->List()->SetCheck(0, true);
    view->UpdateCheckedButtons();
    view->SetRefreshTimer(3000);
    // A refresh tick must not untick it either.
    view->OnTimer1();
    WaitForOffUiCalls();
    view->OnBnClickedNextPage();
    view->OnBnClickedPrevPage();
    EXPECT_TRUE(view->List()->GetCheck(0));
    ASSERT_EQ(view->m_vecChecked.size(), 1);
    EXPECT_EQ(view->m_vecChecked[0].id, annex);

    // Ok confirms the delete, which sends the attachment row's id alone.
    boxes->QueueAnswer(QMessageBox::Ok);
    view->OnBnClickedDelete();
    const auto deleted = Requests("/invoicepur/deletePur");
    ASSERT_EQ(deleted.size(), 1u);
    EXPECT_EQ(deleted[0].Field("invIds"), std::to_string(annex));
}

TEST_F(PurchaseViewTest, EscStopsSelectAllAfterThePageInHand)
{
    AddInvoice("10000001");
    FillPool(250);
    Open();
    Recorder().Clear();
    // The first page answers only once Esc has reached the waiting dialog.
    Standin().Router().Add(
        "/invoicepur/getPur", StandinAccess::Session,
        [this](const StandinRequest& request, StandinState& state) {
            // On the first page of 100, the route presses Esc on the view's waiting dialog.
            // BlockingQueuedConnection holds the answer until that key press has run on the view's
            // thread.
            if (request.Field("length") == "100" && request.Field("page") == "1")
                QMetaObject::invokeMethod(
                    view.get(),
                    [this] { QTest::keyClick(static_cast<QWidget*>(view->WaitingDialog()), Qt::Key_Escape); },
                    Qt::BlockingQueuedConnection);
            std::vector<Json::Value> rows = state.Extension<StandinInvoiceStore>().PurchaseInvoices(
                [](const Json::Value&) { return true; });
            Json::Value data(Json::objectValue);
            // Every call answers 250 in 3 pages with the first 100 stored rows, so the store must
            // hold at least 100.
            data["total"] = 250;
            data["totalPage"] = 3;
            data["purs"] = Json::Value(Json::arrayValue);
            for (int i = 0; i < 100; ++i)
                data["purs"].append(rows[i]);
            return StandinReply::Success(data);
        });
    view->findChild<QCheckBox*>(QString::number(CViewBillInputPurchase::IDC_SELECT_ALL))->click();
    // Esc stops select-all after the first page: one request, 100 ticked.
    EXPECT_EQ(Requests("/invoicepur/getPur").size(), 1u);
    EXPECT_EQ(view->m_vecChecked.size(), 100);
}

} // namespace
