/*
 * Checks that an InvoiceRecord copy owns its lists and maps, that a new record starts empty, and
 * how SystemSettingSnapshot and PublishSystemSetting keep workers apart from edits to
 * g_SystemSetting. The settings test needs g_SystemSetting at its defaults when it starts. A
 * snapshot keeps the state as it was published, whatever later happens to the global.
 */
#include "core/config/SystemSettingInfo.h"
#include "core/records/InvoiceRecord.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Gives each container member of a record one entry, including a detail nested inside a field, so
// a change made through a copy shows at any depth.
InvoiceRecord SampleRecord()
{
    InvoiceRecord r;
    r.id = 7;
    r.invoiceType = 1;
    InvoiceFieldItem goods;
    goods.FieldName = QStringLiteral("货物");
    goods.CloudName = QStringLiteral("invoiceLists");
    InvoiceFieldDetail name;
    name.FieldName = QStringLiteral("名称");
    name.nImperSort = 2;
    goods.details.append(name);
    r.fields.append(goods);
    r.linkInfo.append({InvoiceCheckResult::Passed, QStringLiteral("查验"), QStringLiteral("检测成功")});
    r.momeInfo.insert(QStringLiteral("项目"), QStringLiteral("A"));
    r.allopatry.append(AllopatryLeg{});
    return r;
}

} // namespace

TEST(RecordCopy, ChangingACopysListsLeavesTheSourceUnchanged)
{
    const InvoiceRecord source = SampleRecord();
    InvoiceRecord copy = source;
    // Each change touches a different member, one of them two levels down.
    copy.fields[0].details[0].nImperSort = 9;
    copy.fields.append(InvoiceFieldItem{});
    copy.linkInfo[0].code = InvoiceCheckResult::Failed;
    copy.momeInfo[QStringLiteral("项目")] = QStringLiteral("B");
    copy.allopatry[0].from = QStringLiteral("北京");

    // A second fresh record is the expectation, since comparing the source with itself could not
    // show it is unchanged.
    const InvoiceRecord expected = SampleRecord();
    EXPECT_EQ(source, expected);
    EXPECT_NE(copy, expected);

    // Assigning a record to itself through a reference must keep its data, here the changed sort
    // value.
    InvoiceRecord& self = copy;
    copy = self;
    EXPECT_EQ(copy.fields[0].details[0].nImperSort, 9);
}

TEST(RecordCopy, NewRecordsAreZeroAndEmpty)
{
    const InvoiceRecord r;
    EXPECT_TRUE(r.fields.isEmpty() && r.linkInfo.isEmpty() && r.momeInfo.isEmpty() &&
                r.invoiceInfo.isEmpty());
    EXPECT_EQ(r.invoiceType, 0);
    EXPECT_FALSE(r.pdfHasText || r.pageMerged);
}

TEST(SettingsObject, StartsEmptyAndWorkersSeeOnlyPublishedStates)
{
    // Taken before any change, this snapshot must stay empty through everything below.
    const auto before = SystemSettingSnapshot();
    EXPECT_EQ(*before, SystemSettingInfo{});
    EXPECT_TRUE(g_SystemSetting.g_strAccessToken.isEmpty());
    EXPECT_EQ(g_SystemSetting.IsWriteLog | g_SystemSetting.IsSaveImage | g_SystemSetting.IsRepairSQL, 0);

    CompanyInfo company;
    company.orgName = QStringLiteral("甲公司");
    g_SystemSetting.vecCompany.append(company);
    // Editing the global does not change what snapshots give until it is published.
    EXPECT_TRUE(SystemSettingSnapshot()->vecCompany.isEmpty());
    PublishSystemSetting();
    const auto published = SystemSettingSnapshot();
    ASSERT_EQ(published->vecCompany.size(), 1);

    // Refilling on the user-interface thread never shows through a snapshot a worker holds.
    std::thread worker([published] {
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ(published->vecCompany.size(), 1);
    });
    // The UI thread keeps clearing and refilling the global with two entries while the worker
    // reads its snapshot, which must keep its one.
    for (int i = 0; i < 1000; ++i) {
        g_SystemSetting.vecCompany.clear();
        g_SystemSetting.vecCompany.append(CompanyInfo{});
        g_SystemSetting.vecCompany.append(CompanyInfo{});
    }
    worker.join();
    // The published snapshot still holds the company as it was when published.
    EXPECT_EQ(published->vecCompany[0].orgName, QStringLiteral("甲公司"));
    EXPECT_EQ(before->vecCompany.size(), 0);
}
