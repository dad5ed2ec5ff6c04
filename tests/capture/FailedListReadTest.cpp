#include "PushRoadsFixture.h"
#include "support/MessageBoxRecorder.h"

namespace {

// Gives row id a detail the store cannot read: each step that reads it fails (a column computed on
// read finds its text malformed), as on a damaged store. The column comes last: a write computes it.
void MakeDetailUnreadable(int id)
{
    storetest::RawDb raw;
    const qint64 vid = raw.Insert("T_InvoiceInfo", {{"val", "unreadable"}});
    raw.Exec(QStringLiteral("UPDATE T_InvoiceBaseInfo SET vid = %1 WHERE ID = %2").arg(vid).arg(id));
    raw.Exec("ALTER TABLE T_InvoiceInfo ADD COLUMN unreadable AS "
             "(CASE WHEN val = 'unreadable' THEN json(val) END)");
}

using UnreadRowPushTest = PushRoadsTest;

} // namespace

// The upload reads each ticked row before it sends it: a row whose detail could not be read is no
// invoice without fields. It is neither sent nor changed, and counts as not uploaded; the rows
// after it still go.
TEST_F(UnreadRowPushTest, ARowThatCouldNotBeReadIsNotSent)
{
    const int unread = AddUnpushedRow();
    const int readable = AddUnpushedRow();
    MakeDetailUnreadable(unread);
    qvtest::MessageBoxRecorder boxes;
    UploadTicked({unread, readable});
    EXPECT_EQ(server->Recorder().Count("/pushData"), 1u);
    EXPECT_EQ(UploadState(unread), QStringLiteral("2&&&未上传"));
    EXPECT_EQ(UploadState(readable), QStringLiteral("0&&&成功"));
    EXPECT_EQ(boxes.Last(), QStringLiteral("已经上传1张发票,未上传1张发票!"));
}
