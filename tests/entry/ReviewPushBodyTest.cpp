#include "CaptureReviewFixture.h"
#include "support/ModalWatcher.h"

#include "core/ServerClock.h"
#include "core/config/SystemSettingInfo.h"
#include "shell/controls/CDlgProgress.h"

#include <QDate>
#include <QImage>

namespace {

// Push with the image, and rows of scanned pages in the library, each with its file name, full
// capture time, turn and attachment link, held 人工审核 so that 保存并审核 has the service verify
// the invoice again.
class ReviewPushBodyTest : public CaptureReviewTest {
protected:
    void SetUp() override
    {
        CaptureReviewTest::SetUp();
        g_SystemSetting.upLoadSetting.HasImg = "1";
        PublishSystemSetting();
    }

    int AddRowToReview(const QString& number, const QString& uploadState)
    {
        const QString image = library + QStringLiteral("/%1.jpg").arg(number);
        QImage page(60, 40, QImage::Format_RGB888);
        page.fill(Qt::white);
        EXPECT_TRUE(page.save(image));
        const QString code = QStringLiteral("3200%1130").arg(QDate::currentDate().toString("yy"));
        const QString date = QDate::currentDate().toString(Qt::ISODate);
        const qint64 detail = raw->Insert(
            "T_InvoiceInfo",
            {{"val", QStringLiteral(R"({"invoiceCode":"%1","invoiceNumber":"%2","billingDate":"%3",)"
                                    R"("checkCode":"","salesName":"南京测试公司","totalAmount":"200.00",)"
                                    R"("amountTax":"226.00"})")
                         .arg(code, number, date)}});
        return int(raw->Insert("T_InvoiceBaseInfo", {{"invoice_type", 1},
                                                     {"examine_state", 3},
                                                     {"invoice_code", code},
                                                     {"invoice_number", number},
                                                     {"billing_date", date},
                                                     {"total_amount", "200.00"},
                                                     {"amount_tax", "226.00"},
                                                     {"collection_type", 1},
                                                     {"annex_type", -1},
                                                     {"annexid", "7"},
                                                     {"angle", 90},
                                                     {"inputer", "赵会计"},
                                                     {"img_path", image},
                                                     {"orig_file_name", number + ".jpg"},
                                                     {"create_time", FormatServerTime(8)},
                                                     {"uploadstate", uploadState},
                                                     {"vid", detail}}));
    }
    // 上传 of the row, to its end.
    void Upload(int id)
    {
        InvoiceRecord ticked;
        ticked.id = id;
        view->SetCheckedRecords({ticked});
        qvtest::WhenModalShows<CDlgProgress>([](CDlgProgress& progress) { progress.hide(); });
        view->OnBnClickedUpload();
        Join(view->WorkerState()->pushWorker);
    }
};

} // namespace

// 保存并审核 of a row verified again pushes the row as 上传 then sends it: the service's verified
// fields and check results, with the row's own image, file name, capture time, place in the
// library, turn and attachments; a row pushed before goes as pushed before.
TEST_F(ReviewPushBodyTest, TheReviewPushCarriesTheRowAsTheUploadSendsIt)
{
    const struct {
        const char* number;
        const char* uploadState;
        int pushState;
    } rows[] = {{"00000501", "0&&&成功", 1}, {"00000502", "2&&&未上传", 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.uploadState);
        const int id = AddRowToReview(row.number, row.uploadState);
        view->OnBnClickedQuery();
        Review(row.number, true);
        ASSERT_EQ(Pushed(row.number).size(), 1) << boxes->Texts().join(',').toStdString();
        const Json::Value reviewed = Pushed(row.number).constLast();
        EXPECT_EQ(reviewed["info"]["examineState"]["value"].asInt(), 2); // the service's verdict
        EXPECT_EQ(reviewed["info"]["pushState"].asInt(), row.pushState);
        EXPECT_FALSE(reviewed["img"].asString().empty());

        Upload(id);
        ASSERT_EQ(Pushed(row.number).size(), 2);
        Json::Value uploaded = Pushed(row.number).constLast();
        EXPECT_EQ(uploaded["info"]["pushState"].asInt(), 1); // the review's push answered
        uploaded["info"]["pushState"] = row.pushState;
        EXPECT_EQ(reviewed, uploaded) << reviewed.toStyledString() << uploaded.toStyledString();
    }
}
