#include "CaptureCloudFixture.h"

#include "capture/CaptureDialogs.h"
#include "core/Conversions.h"
#include "core/config/SystemSettingInfo.h"
#include "store/DatabaseManage_sqlite.h"

#include <QTimer>

namespace {

using storetest::RawDb;

// A review saved while data push is on: its JSON row and one push carry the edited values.
class ReviewPushTest : public CaptureCloudTest {};

TEST_F(ReviewPushTest, TheSavedReviewIsStoredAndPushedWithItsEditedValues)
{
    QString address = QString::fromStdString(server->HttpBaseUrl());
    address.chop(1);
    g_SystemSetting.upLoadSetting = {1, address, "0"};
    PublishSystemSetting();
    int vid = 0;
    Store().InsertInvoiceInfo("{}", vid);
    const int id = int(RawDb().Insert("T_InvoiceBaseInfo", {{"invoice_type", 1},
                                                            {"examine_state", 2},
                                                            {"invoice_code", "3200191130"},
                                                            {"invoice_number", "00461218"},
                                                            {"annex_type", -1},
                                                            {"annexid", ""},
                                                            {"amount_tax", "10.00"},
                                                            {"collection_type", 1},
                                                            {"vid", vid},
                                                            {"create_time", FormatServerTime(8)}}));
    View().OnBnClickedQuery();
    SetReviewDialogRunner([](CQuorvaneDoc&, QWidget*, const ReviewRequest& request) {
        ReviewOutcome outcome;
        outcome.accepted = true;
        outcome.current = request.current;
        outcome.result = request.current;
        InvoiceFieldItem number;
        number.CloudName = "invoiceNumber";
        number.value = "00461299"; // corrected by the user
        outcome.result.fields = {number};
        outcome.result.invoiceNumber = "00461299";
        return outcome;
    });
    // The push waits for the receiving system with the window still running, the detail and the
    // row both stored before it: a kill meanwhile leaves them agreeing.
    const auto stored = [&] {
        QString val;
        Store().GetInvoiceInfoVal(vid, val);
        const QVariant number = RawDb().Value(
            QStringLiteral("SELECT invoice_number FROM T_InvoiceBaseInfo WHERE ID = %1").arg(id));
        return QStringLiteral("%1|%2").arg(val.contains("00461299")).arg(number.toString()).toStdString();
    };
    server->Faults().Hold("/pushData");
    bool ranMeanwhile = false;
    QTimer::singleShot(0, [&] {
        ranMeanwhile = true;
        EXPECT_EQ(stored(), "1|00461299");
        EXPECT_EQ(
            RawDb()
                .Value(QStringLiteral("SELECT uploadstate FROM T_InvoiceBaseInfo WHERE ID = %1").arg(id))
                .toString()
                .toStdString(),
            "");
        EXPECT_TRUE(server->Faults().Release("/pushData"));
    });
    EXPECT_TRUE(View().OnNMDblclkList(0));
    SetReviewDialogRunner({});
    EXPECT_TRUE(ranMeanwhile);

    ASSERT_EQ(server->Recorder().Count("/pushData"), 1u);
    const auto request = server->Recorder().Last("/pushData");
    ASSERT_TRUE(request);
    const std::string& body = request->body;
    const size_t start = body.find("data=") + 5;
    const QString pushed =
        QString::fromStdString(Base64Decode(body.substr(start, body.find("&type=") - start)));
    EXPECT_TRUE(pushed.contains("00461299")) << pushed.toStdString();
    QString val;
    Store().GetInvoiceInfoVal(vid, val);
    EXPECT_TRUE(val.contains("00461299")) << val.toStdString();
    EXPECT_EQ(RawDb()
                  .Value(QStringLiteral("SELECT uploadstate FROM T_InvoiceBaseInfo WHERE ID = %1").arg(id))
                  .toString()
                  .toStdString(),
              "0&&&成功");
}

} // namespace
