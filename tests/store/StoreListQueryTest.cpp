/*
 * Checks GetQueryInvoiceInfo and its neighbours against a few rows written straight into the
 * tables through RawDb. The list is checked for each filter argument, for pages of fifty, for the
 * detail each listed record carries, for detail JSON nested too deeply, and for read steps made to
 * fail through FailNextRead. GetCreateDates grouping is checked too. Query holds one value for
 * every list argument, and RunQuery passes them in the store's order and gathers the result into a
 * Page. Each test calls Store() before it writes any rows. The list reports success as 1 and
 * failure as -1, while GetInvoiceById and GetCreateDates report success as 0.
 */
#include "FailNextRead.h"
#include "StoreTestSupport.h"

#include "core/config/SystemSettingInfo.h"

#include <QSet>

using namespace storetest;

namespace {

// Empty strings apply no filter, as the "no filter" case shows by listing every row. The default
// page is 1, and a page of -1 asks for all listed rows at once.
struct Query {
    int mode = 2;
    QString year, month, day, code, number, seller, purchaser, types, states, minAmount, maxAmount;
    QString billingFrom, billingTo, goods, inputer, upload;
    int page = 1;
};

// total and pages start at -1, so a call that never assigns them can be told apart from one that
// reports zero.
struct Page {
    int rc = 0;
    int total = -1;
    int pages = -1;
    QList<InvoiceRecord> records;
    // Keeps the store's order, so comparing with an expected list also checks the ID ordering.
    QList<int> Ids() const
    {
        QList<int> ids;
        for (const InvoiceRecord& r : records)
            ids << r.id;
        return ids;
    }
};

// The argument order must match GetQueryInvoiceInfo's parameter list. The store fills records,
// total and pages through its reference parameters.
Page RunQuery(DatabaseManage_sqlite& store, const Query& q)
{
    Page p;
    p.rc = store.GetQueryInvoiceInfo(q.mode, q.year, q.month, q.day, q.code, q.number, q.seller, q.purchaser,
                                     q.types, q.states, q.minAmount, q.maxAmount, q.billingFrom, q.billingTo,
                                     q.goods, q.inputer, q.upload, p.records, p.total, p.pages, q.page);
    return p;
}

// invoice_number is the code with "9" appended, so the number filter "6609" matches only the row
// with code "0660". annexid is an empty string, so each row counts as an unlinked, listed invoice.
QVariantMap Invoice(const QString& code, const QString& seller, const QString& amount, const QString& billing,
                    int type, int state, const QString& created)
{
    return {{"invoice_code", code},   {"invoice_number", code + "9"}, {"sales_name", seller},
            {"amount_tax", amount},   {"billing_date", billing},      {"invoice_type", type},
            {"examine_state", state}, {"create_time", created},       {"annexid", QString()}};
}

} // namespace

// The four rows take IDs 1 to 4 in insertion order, which the expected ID lists depend on.
TEST_F(StoreTest, ListFiltersMatchBoundValues)
{
    Store();
    RawDb raw;
    // The seller holds a quote and a comment marker, so it is found only if the filter value is
    // bound rather than written into the SQL.
    QVariantMap r1 = Invoice("0440", "a'--", "100.5", "2024-03-01", 4, 2, "2024-05-01 10:00:00");
    r1.insert({{"purchaser_name", "甲公司"},
               {"commodity_name", "办公用品"},
               {"inputer", "张三"},
               {"uploadstate", "0&&&成功"}});
    QVariantMap r2 = Invoice("0550", "100%纯", "20", "2024-06-15", 10, 6, "2024-06-02 11:00:00");
    r2.insert({{"purchaser_name", "乙公司"},
               {"commodity_name", "服务"},
               {"inputer", "李四"},
               {"uploadstate", "2&&&未上传"}});
    QVariantMap r3 = Invoice("0660", "abc", "-5", "2023-12-31", 20, 7, "2024-06-03 12:00:00");
    r3.insert({{"purchaser_name", "丙"},
               {"commodity_name", "餐饮"},
               {"inputer", "王五"},
               {"uploadstate", "1&&&失败"}});
    QVariantMap r4 = Invoice("0770", "100x纯", "1000", "2024-07-01", 4, 2, "2024-07-09 08:00:00");
    r4.insert({{"purchaser_name", "丁"},
               {"commodity_name", "书"},
               {"inputer", "赵六"},
               {"uploadstate", "0&&&成功"}});
    for (const QVariantMap& row : {r1, r2, r3, r4})
        raw.Insert("T_InvoiceBaseInfo", row);

    struct Case {
        const char* what;
        Query query;
        QList<int> ids;
    };
    // Builds a Query with its defaults and then lets the lambda set the fields one case needs.
    auto q = [](auto&& set) {
        Query query;
        set(query);
        return query;
    };
    // "%" and "_" in a seller are matched literally. "100%" finds only "100%纯", and "100_" finds
    // nothing, although "100x纯" would match if "_" were a wildcard. Amount and billing bounds are
    // inclusive: 0 to 100.5 keeps 100.5 and 20 but drops -5 and 1000.
    const Case cases[] = {
        {"no filter", Query{}, {1, 2, 3, 4}},
        {"code", q([](Query& x) { x.code = "055"; }), {2}},
        {"number", q([](Query& x) { x.number = "6609"; }), {3}},
        {"seller with quote and comment", q([](Query& x) { x.seller = "a'--"; }), {1}},
        {"seller with percent", q([](Query& x) { x.seller = "100%"; }), {2}},
        {"seller with underscore", q([](Query& x) { x.seller = "100_"; }), {}},
        {"purchaser", q([](Query& x) { x.purchaser = "乙"; }), {2}},
        {"goods", q([](Query& x) { x.goods = "餐"; }), {3}},
        {"inputer", q([](Query& x) { x.inputer = "张"; }), {1}},
        {"types", q([](Query& x) { x.types = "4,20"; }), {1, 3, 4}},
        {"states", q([](Query& x) { x.states = "6,7"; }), {2, 3}},
        {"states with blanks after commas", q([](Query& x) { x.states = "6, 7"; }), {2, 3}},
        {"types with blanks", q([](Query& x) { x.types = " 4 , 20"; }), {1, 3, 4}},
        {"amount range",
         q([](Query& x) {
             x.minAmount = "0";
             x.maxAmount = "100.5";
         }),
         {1, 2}},
        {"amount minimum", q([](Query& x) { x.minAmount = "21"; }), {1, 4}},
        {"billing both",
         q([](Query& x) {
             x.billingFrom = "2024-01-01";
             x.billingTo = "2024-06-15";
         }),
         {1, 2}},
        {"billing from", q([](Query& x) { x.billingFrom = "2024-06-16"; }), {4}},
        {"billing to", q([](Query& x) { x.billingTo = "2023-12-31"; }), {3}},
        {"upload all", q([](Query& x) { x.upload = "全部"; }), {1, 2, 3, 4}},
        {"upload state", q([](Query& x) { x.upload = "未上传"; }), {2}},
        {"capture month",
         q([](Query& x) {
             x.year = "2024";
             x.month = "06";
         }),
         {2, 3}},
        {"capture day",
         q([](Query& x) {
             x.year = "2024";
             x.month = "06";
             x.day = "03";
         }),
         {3}},
        {"mode 1 ignores filters",
         q([](Query& x) {
             // In mode 1 the seller "abc" is ignored, yet the May capture month still narrows the
             // list to row 1.
             x.mode = 1;
             x.year = "2024";
             x.month = "05";
             x.seller = "abc";
         }),
         {1}},
    };
    // Every expected list fits on one page, so total must equal the number of expected IDs.
    for (const Case& c : cases) {
        const Page page = RunQuery(Store(), c.query);
        EXPECT_EQ(page.rc, 1) << c.what;
        EXPECT_EQ(page.Ids(), c.ids) << c.what;
        EXPECT_EQ(page.total, c.ids.size()) << c.what;
    }
    // An inverted amount range reads nothing and leaves the counts alone.
    const Page inverted = RunQuery(Store(), q([](Query& x) {
                                       x.minAmount = "10";
                                       x.maxAmount = "5";
                                   }));
    // With minimum 10 above maximum 5 the call still succeeds. total stays at the Page default of
    // -1, so the store never assigned it.
    EXPECT_EQ(inverted.rc, 1);
    EXPECT_TRUE(inverted.records.isEmpty());
    EXPECT_EQ(inverted.total, -1);
}

// For each size the table is emptied and refilled. listed collects the IDs the list should show,
// and linked attachments are left out of it. With 51 invoices there are 53 listed rows, so pages
// is max(1, 102 / 50) = 2 and the second page holds 3 rows. With 0 invoices there is one page
// holding nothing.
TEST_F(StoreTest, PagesHoldFiftyListedRowsAndReachEveryInvoice)
{
    Store();
    for (const int invoices : {0, 50, 51, 120}) {
        RawDb raw;
        raw.Exec("DELETE FROM T_InvoiceBaseInfo");
        QSet<int> listed;
        for (int i = 0; i < invoices; ++i) {
            listed << int(
                raw.Insert("T_InvoiceBaseInfo", Invoice("c", "s", "1", "2024-01-01", 4, 2, "2024-01-01")));
            // Linked attachments between the invoices are not listed; unlinked and NULL-linked rows are.
            if (i % 7 == 0)
                raw.Insert("T_InvoiceBaseInfo",
                           {{"invoice_type", 101}, {"annexid", "1"}, {"amount_tax", "0.0"}});
        }
        // The two extra rows are an attachment with empty annexid and an invoice with NULL
        // annexid. They are added only when there are invoices, so the 0 case stays empty.
        if (invoices > 0) {
            listed << int(raw.Insert("T_InvoiceBaseInfo",
                                     {{"invoice_type", 101}, {"annexid", ""}, {"amount_tax", "0"}}));
            listed << int(raw.Insert("T_InvoiceBaseInfo",
                                     {{"invoice_type", 4}, {"annexid", QVariant()}, {"amount_tax", "1"}}));
        }
        const int expectedTotal = int(listed.size());
        Query query;
        const Page first = RunQuery(Store(), query);
        EXPECT_EQ(first.total, expectedTotal) << invoices;
        EXPECT_EQ(first.pages, std::max(1, (expectedTotal + 49) / 50)) << invoices;
        QSet<int> seen;
        for (int p = 1; p <= first.pages; ++p) {
            query.page = p;
            const Page page = RunQuery(Store(), query);
            // Every page but the last must be full. The last holds the remainder: for 52 listed
            // rows, 52 - 50 = 2.
            EXPECT_EQ(page.records.size(), p < first.pages ? 50 : expectedTotal - 50 * (first.pages - 1))
                << p;
            for (int id : page.Ids())
                seen << id;
        }
        // The page sizes add up to the total and their union equals listed, so each listed row
        // appears on exactly one page and no other row appears.
        EXPECT_EQ(seen, listed) << invoices;
        query.page = -1;
        EXPECT_EQ(RunQuery(Store(), query).records.size(), expectedTotal);
    }
}

// Type 4 gets four fields: a plain value, an array whose objects have two sub-fields, a number,
// and a name absent from the detail JSON. The setting is published before the rows are read.
TEST_F(StoreTest, ListedRecordCarriesRowDetailAndChecks)
{
    InvoiceTypeFields vat;
    vat.InvoiceTypeIndex = 4;
    InvoiceFieldItem code;
    code.CloudName = "invoiceCode";
    code.FieldName = "发票代码";
    InvoiceFieldItem goods;
    goods.CloudName = "invoiceLists";
    for (const char* sub : {"name", "price"}) {
        InvoiceFieldDetail detail;
        detail.CloudName = sub;
        goods.details << detail;
    }
    InvoiceFieldItem count;
    count.CloudName = "count";
    InvoiceFieldItem missing;
    missing.CloudName = "absent";
    vat.vecFields = {code, goods, count, missing};
    g_SystemSetting.vecInvoiceType = {vat};
    PublishSystemSetting();

    Store();
    RawDb raw;
    const qint64 vid = raw.Insert(
        "T_InvoiceInfo",
        {{"val",
          R"({"invoiceCode":"0440","invoiceLists":[{"name":"A","price":"1"},{"name":"B'","price":2}],"count":3})"}});
    // Builds link_info JSON whose member i has code i and msg "m" followed by i. eight gets the
    // first eight members. ten gets the last two, each starting with a comma, and then has eight
    // put in front, giving all ten.
    QString eight, ten;
    for (int i = 0; i < 10; ++i) {
        const QString member =
            QStringLiteral("\"%1\":{\"code\":%2,\"msg\":\"m%2\"}")
                .arg(QString::fromUtf8(std::array{"ocrRecog", "redChapter", "breakLaw", "autoVer", "disHead",
                                                  "orgBlacklist", "goodsBlacklist", "repeatEntry",
                                                  "checkCrossYear", "falsePrint"}[i]))
                .arg(i);
        (i < 8 ? eight : ten) += (i ? "," : "") + member;
    }
    ten = "{" + eight + ten + "}";
    eight = "{" + eight + "}";
    raw.Insert("T_InvoiceBaseInfo", {{"invoice_type", 4},
                                     {"vid", vid},
                                     {"amount_tax", "12.5"},
                                     {"total_amount", "3"},
                                     {"link_info", eight},
                                     {"MomeInfo", R"({"a":"1","b":"x"})"},
                                     {"annexid", ""}});
    // vid 999 names no detail row, so this record gets no fields and no invoiceInfo. Its amount
    // checks rounding to two places.
    raw.Insert("T_InvoiceBaseInfo",
               {{"invoice_type", 4}, {"vid", 999}, {"amount_tax", "2.675"}, {"link_info", ten}});
    // A link_info that is not JSON gives an empty linkInfo but does not keep the row from being
    // listed.
    raw.Insert("T_InvoiceBaseInfo", {{"invoice_type", 4}, {"amount_tax", "1"}, {"link_info", "not json"}});

    const Page page = RunQuery(Store(), Query{});
    ASSERT_EQ(page.records.size(), 3);
    const InvoiceRecord& r = page.records[0];
    // amount_tax is shown with two decimals ("12.5" becomes "12.50"), while total_amount "3" is
    // passed on as stored.
    EXPECT_EQ(r.amountTax, "12.50");
    EXPECT_EQ(r.totalAmount, "3");
    EXPECT_EQ(r.momeInfo, (QMap<QString, QString>{{"a", "1"}, {"b", "x"}}));
    ASSERT_EQ(r.linkInfo.size(), 8);
    // The name at index 2 is not in the JSON, so it is supplied by the store for that position.
    // The code comes from the member's JSON.
    EXPECT_EQ(r.linkInfo[2].name, "税收违法失信企业");
    EXPECT_EQ(r.linkInfo[2].code, 2);
    EXPECT_EQ(r.linkInfo[7].msg, "m7");
    ASSERT_EQ(r.fields.size(), 4);
    EXPECT_EQ(r.fields[0].value, "0440");
    EXPECT_EQ(r.fields[0].FieldName, "发票代码");
    // Array fields are flattened. Each object's sub-fields become "key:value" joined by "&0_0&",
    // and objects are joined by "&&". The number 2 becomes "2", and the quote in "B'" is kept.
    EXPECT_EQ(r.fields[1].value, "name:A&0_0&price:1&&name:B'&0_0&price:2");
    EXPECT_EQ(r.fields[2].value, "3");
    // A configured field missing from the JSON is still listed, with an empty value.
    EXPECT_EQ(r.fields[3].value, "");
    EXPECT_TRUE(r.invoiceInfo.contains("invoiceLists"));

    EXPECT_EQ(page.records[1].amountTax, "2.68");
    EXPECT_EQ(page.records[1].linkInfo.size(), 10);
    EXPECT_EQ(page.records[1].linkInfo[9].name, "套打发票检测");
    EXPECT_TRUE(page.records[1].fields.isEmpty());
    EXPECT_TRUE(page.records[1].invoiceInfo.isEmpty());
    EXPECT_TRUE(page.records[2].linkInfo.isEmpty());
}

TEST_F(StoreTest, ARowWhoseJsonIsNestedTooDeeplyIsListedWithoutFields)
{
    InvoiceTypeFields vat;
    vat.InvoiceTypeIndex = 4;
    InvoiceFieldItem code;
    code.CloudName = "invoiceCode";
    vat.vecFields = {code};
    g_SystemSetting.vecInvoiceType = {vat};
    PublishSystemSetting();

    // The value under invoiceCode is 5000 nested arrays. It is used as the detail, the link_info
    // and the MomeInfo of the one row.
    const QString deep =
        QStringLiteral("{\"invoiceCode\":") + QString(5000, u'[') + QString(5000, u']') + u'}';
    Store();
    RawDb raw;
    const qint64 vid = raw.Insert("T_InvoiceInfo", {{"val", deep}});
    raw.Insert("T_InvoiceBaseInfo", {{"invoice_type", 4},
                                     {"vid", vid},
                                     {"amount_tax", "1"},
                                     {"link_info", deep},
                                     {"MomeInfo", deep},
                                     {"annexid", ""}});

    const Page page = RunQuery(Store(), Query{});
    EXPECT_EQ(page.rc, 1);
    ASSERT_EQ(page.records.size(), 1);
    EXPECT_TRUE(page.records[0].linkInfo.isEmpty());
    EXPECT_TRUE(page.records[0].momeInfo.isEmpty());
    EXPECT_TRUE(page.records[0].fields.isEmpty());
}

// A read step the store could not run fails the read: it never lists fewer rows, a page beyond the
// end or a row without its detail. Only a count that could not be read is taken by the scan.
TEST_F(StoreTest, AFailedReadStepFailsTheReadOrIsCountedByTheScan)
{
    // Sixty rows, each with its own detail row, make two pages: 50 rows, then 10.
    Store();
    RawDb raw;
    for (int i = 0; i < 60; ++i) {
        QVariantMap row = Invoice("0440", "s", "1", "2024-01-01", 4, 2, "2024-01-01");
        row.insert("vid", raw.Insert("T_InvoiceInfo", {{"val", R"({"invoiceCode":"0440"})"}}));
        raw.Insert("T_InvoiceBaseInfo", row);
    }
    // table and column are handed to FailNextRead. page is the page read. scanned marks the one
    // case where the list must still answer by counting with a scan.
    struct Case {
        const char* what;
        const char* table;
        const char* column;
        int page;
        bool scanned;
    };
    const Case cases[] = {
        {"a row's detail", "T_InvoiceInfo", "", 1, false},
        {"the block of a later page", "T_ListBlock", "block", 2, false},
        {"the first row of a later page", "T_InvoiceBaseInfo", "", 2, false},
        {"the count", "T_ListBlock", "listed", 2, true},
    };
    // Each case first reads the page without failure, then arms the failure on the store's own
    // handle and reads the same page again. The armed read must actually fail. Only the count case
    // may return 1, and then with the same IDs and total as the unfailed read.
    for (const Case& c : cases) {
        Query query;
        query.page = c.page;
        const Page whole = RunQuery(Store(), query); // its statements stay prepared
        ASSERT_EQ(whole.rc, 1) << c.what;
        FailNextRead fail(Store().Handle(), c.table, c.column);
        const Page read = RunQuery(Store(), query);
        EXPECT_TRUE(fail.Failed()) << c.what;
        EXPECT_EQ(read.rc, c.scanned ? 1 : -1) << c.what;
        if (c.scanned) {
            EXPECT_EQ(read.Ids(), whole.Ids()) << c.what;
            EXPECT_EQ(read.total, whole.total) << c.what;
        }
    }

    // The same for a row read by its ID.
    InvoiceRecord record;
    // GetInvoiceById returns 0 on success and -1 when its detail read fails.
    ASSERT_EQ(Store().GetInvoiceById(1, record), 0);
    FailNextRead fail(Store().Handle(), "T_InvoiceInfo");
    EXPECT_EQ(Store().GetInvoiceById(1, record), -1);
    EXPECT_TRUE(fail.Failed());
}

// Three distinct days fall in May and June, and one row has a NULL create_time that gives no day.
// May 3rd appears twice but is listed once, and days come out as "01", "03" although June's row
// was inserted between them.
TEST_F(StoreTest, CreateDatesGroupDaysByMonth)
{
    Store();
    RawDb raw;
    for (const char* created :
         {"2024-05-01 10:00:00", "2024-05-03 09:00:00", "2024-06-01 08:00:00", "2024-05-03 11:00:00"})
        raw.Insert("T_InvoiceBaseInfo", {{"create_time", created}});
    raw.Insert("T_InvoiceBaseInfo", {{"create_time", QVariant()}});
    // nodes starts with one default entry, so a size of 2 afterwards shows GetCreateDates replaces
    // the list instead of appending to it.
    QList<TimeNodeInfo> nodes{TimeNodeInfo{}};
    ASSERT_EQ(Store().GetCreateDates(nodes), 0);
    ASSERT_EQ(nodes.size(), 2);
    EXPECT_EQ(nodes[0].yeared, 2024);
    EXPECT_EQ(nodes[0].monthed, 5);
    EXPECT_EQ(nodes[0].days, (QStringList{"01", "03"}));
    EXPECT_EQ(nodes[1].monthed, 6);
    EXPECT_EQ(nodes[1].days, QStringList{"01"});
}
