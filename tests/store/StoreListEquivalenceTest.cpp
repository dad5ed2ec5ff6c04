// The list query reads by index, per-block counts and keys; these tests hold it to the plain
// statements it replaced (a full count and ORDER BY ID LIMIT 50 OFFSET n) on the same file.
#include "StoreTestSupport.h"

#include "core/ProgramDir.h"
#include "store/StoreStartup.h"

using namespace storetest;

namespace {

struct Filter {
    const char* what;
    int mode = 2;
    QString year, month, day, seller, types, states, minAmount, maxAmount, billingFrom, billingTo, upload;
    // The condition of the statements the list query replaced, values written in.
    QString plainWhere;
};

QString DefaultRange()
{
    return QStringLiteral(" AND CAST(amount_tax AS REAL) BETWEEN -1000000000 AND 100000000000");
}

const QString kHideLinked =
    QStringLiteral(" AND NOT (IFNULL(invoice_type, 0) = 101 AND IFNULL(annexid, '') <> '')");

QList<Filter> Filters()
{
    QList<Filter> f;
    auto add = [&f](const char* what, QString where, auto&& set) {
        Filter filter;
        filter.what = what;
        filter.plainWhere = where + kHideLinked;
        set(filter);
        f << filter;
    };
    add("none", "1=1" + DefaultRange(), [](Filter&) {});
    add("upload all", "1=1" + DefaultRange(), [](Filter& x) { x.upload = "全部"; });
    add("default minimum typed", "1=1" + DefaultRange(), [](Filter& x) { x.minAmount = "-1000000000"; });
    add("capture month", "create_time LIKE '%2024-05-%'" + DefaultRange(), [](Filter& x) {
        x.year = "2024";
        x.month = "05";
    });
    // The capture view's loads carry both lists; with the default amounts the listed-rows index serves.
    add("capture month, the view's lists",
        "create_time LIKE '%2024-05-%' AND examine_state IN (1, 2, 3, 4, 5, 6, 7) AND invoice_type IN (4, "
        "101)" +
            DefaultRange(),
        [](Filter& x) {
            x.year = "2024";
            x.month = "05";
            x.states = "1,2,3,4,5,6,7";
            x.types = "4,101";
        });
    add("capture day, some states, default amounts typed",
        "create_time LIKE '%2024-05-03%' AND examine_state IN (2, 6) AND invoice_type IN (4, 101)" +
            DefaultRange(),
        [](Filter& x) {
            x.year = "2024";
            x.month = "05";
            x.day = "03";
            x.states = "2,6";
            x.types = "4,101";
            x.minAmount = "-1000000000";
            x.maxAmount = "100000000000";
        });
    add("capture month, the view's lists, amounts",
        "create_time LIKE '%2024-05-%' AND examine_state IN (2, 3, 6) AND invoice_type IN (4)"
        " AND CAST(amount_tax AS REAL) BETWEEN 10 AND 100",
        [](Filter& x) {
            x.year = "2024";
            x.month = "05";
            x.states = "2,3,6";
            x.types = "4";
            x.minAmount = "10";
            x.maxAmount = "100";
        });
    add("mode 1 day", "create_time LIKE '%2024-05-03%'", [](Filter& x) {
        x.mode = 1;
        x.year = "2024";
        x.month = "05";
        x.day = "03";
        x.seller = "seller 1";
    });
    add("mode 1 no date", "1=1", [](Filter& x) { x.mode = 1; });
    add("seller", "sales_name LIKE '%seller 1%'" + DefaultRange(), [](Filter& x) { x.seller = "seller 1"; });
    add("states", "examine_state IN (6, 7)" + DefaultRange(), [](Filter& x) { x.states = "6,7"; });
    add("types", "invoice_type IN (4, 101)" + DefaultRange(), [](Filter& x) { x.types = "4,101"; });
    add("amounts", "CAST(amount_tax AS REAL) BETWEEN 10 AND 100", [](Filter& x) {
        x.minAmount = "10";
        x.maxAmount = "100";
    });
    add("billing dates", "billing_date BETWEEN '2024-02-01' AND '2024-03-15'" + DefaultRange(),
        [](Filter& x) {
            x.billingFrom = "2024-02-01";
            x.billingTo = "2024-03-15";
        });
    add("nothing matches", "sales_name LIKE '%nobody%'" + DefaultRange(),
        [](Filter& x) { x.seller = "nobody"; });
    return f;
}

struct Listed {
    int rc = 0, total = -1, pages = -1;
    QList<int> ids;
};

Listed ListPage(DatabaseManage_sqlite& store, const Filter& f, int page)
{
    Listed out;
    QList<InvoiceRecord> records;
    out.rc = store.GetQueryInvoiceInfo(f.mode, f.year, f.month, f.day, "", "", f.seller, "", f.types,
                                       f.states, f.minAmount, f.maxAmount, f.billingFrom, f.billingTo, "", "",
                                       f.upload, records, out.total, out.pages, page);
    for (const InvoiceRecord& r : records)
        out.ids << r.id;
    return out;
}

Listed PlainPage(const RawDb& raw, const Filter& f, int page)
{
    Listed out;
    out.rc = 1;
    out.total = raw.Value("SELECT count(*) FROM T_InvoiceBaseInfo WHERE " + f.plainWhere).toInt();
    out.pages = std::max(1, (out.total + 49) / 50);
    QString sql = "SELECT ID FROM T_InvoiceBaseInfo WHERE " + f.plainWhere + " ORDER BY ID";
    if (page != -1)
        sql += QStringLiteral(" LIMIT 50 OFFSET %1").arg((page - 1) * 50);
    for (const QString& id : raw.Column(sql))
        out.ids << id.toInt();
    return out;
}

// Every filter, on the first, second, a middle, the last but one, the last and a page past the
// end, and on all rows at once.
void ExpectSameAsPlainStatements(DatabaseManage_sqlite& store, const char* stage)
{
    RawDb raw;
    for (const Filter& f : Filters()) {
        const int pages = PlainPage(raw, f, 1).pages;
        for (const int page : {1, 2, (pages + 1) / 2, pages - 1, pages, pages + 1, -1}) {
            if (page == 0)
                continue;
            const Listed ours = ListPage(store, f, page);
            const Listed plain = PlainPage(raw, f, page);
            const std::string where = std::string(stage) + ", " + f.what + ", page " + std::to_string(page);
            EXPECT_EQ(ours.rc, 1) << where;
            EXPECT_EQ(ours.total, plain.total) << where;
            EXPECT_EQ(ours.pages, plain.pages) << where;
            EXPECT_EQ(ours.ids, plain.ids) << where;
        }
    }
}

// About 2,600 rows over three blocks of IDs: ties in every column but ID, linked and unlinked
// attachments, NULL and unreadable amounts and links, amounts outside the default range, and
// capture times out of order, NULL or not in the usual form.
void FillStore(const RawDb& raw)
{
    raw.Exec(R"(
        WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2600)
        INSERT INTO T_InvoiceBaseInfo (amount_tax, annexid, billing_date, create_time, invoice_type,
                                       examine_state, sales_name, uploadstate)
        SELECT CASE i % 23 WHEN 0 THEN NULL WHEN 1 THEN 'abc' WHEN 2 THEN '200000000000'
                           WHEN 3 THEN '-2000000000' ELSE printf('%.2f', (i % 200) / 1.5) END,
               CASE WHEN i % 11 = 0 THEN '7,8' WHEN i % 13 = 0 THEN NULL ELSE '' END,
               printf('2024-%02d-%02d', 1 + i % 4, 1 + i % 28),
               CASE i % 97 WHEN 0 THEN NULL WHEN 1 THEN 'not a time' WHEN 2 THEN '2024/05/03'
                           ELSE printf('2024-%02d-%02d 10:00:00', 1 + (i * 7) % 12, 1 + i % 5) END,
               CASE WHEN i % 5 = 0 THEN 101 WHEN i % 17 = 0 THEN NULL ELSE 4 END,
               2 + i % 6, 'seller ' || (i % 30), '2&&&未上传'
        FROM n;
        -- Rows that tie with one another in everything but their ID.
        INSERT INTO T_InvoiceBaseInfo (amount_tax, annexid, create_time, invoice_type, examine_state,
                                       sales_name, billing_date)
        SELECT '50.00', '', '2024-05-03 09:00:00', 4, 6, 'seller 1', '2024-03-01' FROM T_InvoiceBaseInfo
        WHERE ID <= 120;
    )");
}

} // namespace

TEST_F(StoreTest, ListMatchesThePlainStatementsThroughWrites)
{
    Store();
    RawDb raw;
    FillStore(raw);
    ExpectSameAsPlainStatements(Store(), "filled");

    // Linking, unlinking, amounts read differently, deletions that empty a block, an ID far ahead.
    raw.Exec("UPDATE T_InvoiceBaseInfo SET annexid = '3' WHERE invoice_type = 101 AND ID % 3 = 0");
    raw.Exec("UPDATE T_InvoiceBaseInfo SET annexid = '' WHERE ID % 11 = 0 AND ID < 600");
    raw.Exec("UPDATE T_InvoiceBaseInfo SET amount_tax = NULL WHERE ID % 19 = 0");
    raw.Exec("UPDATE T_InvoiceBaseInfo SET amount_tax = '12.00' WHERE ID % 23 = 0");
    raw.Exec("DELETE FROM T_InvoiceBaseInfo WHERE ID BETWEEN 1024 AND 2047 OR ID % 7 = 0");
    raw.Exec("UPDATE T_InvoiceBaseInfo SET ID = 9000 WHERE ID = 5");
    raw.Insert("T_InvoiceBaseInfo",
               {{"ID", 20000}, {"amount_tax", "1"}, {"annexid", ""}, {"invoice_type", 4}});
    ExpectSameAsPlainStatements(Store(), "changed");

    // A column added under the statements the list keeps prepared.
    raw.Exec("ALTER TABLE T_InvoiceBaseInfo ADD COLUMN later_note TEXT");
    ExpectSameAsPlainStatements(Store(), "widened");

    raw.Exec("DELETE FROM T_InvoiceBaseInfo");
    ExpectSameAsPlainStatements(Store(), "emptied");
}

TEST_F(StoreTest, UpgradeCountsTheRowsOfAnOlderStore)
{
    Store();
    {
        // A store as the previous version left it: rows, but none of the list's indexes and counts.
        RawDb raw;
        raw.Exec("DROP TABLE T_ListBlock");
        for (const char* trigger : {"insert", "delete", "update_old", "update_new"})
            raw.Exec(QStringLiteral("DROP TRIGGER TR_ListBlock_%1").arg(trigger));
        for (const char* index : {"create_day", "examine_state", "billing_date", "listed_time"})
            raw.Exec(QStringLiteral("DROP INDEX IX_InvoiceBaseInfo_%1").arg(index));
        FillStore(raw);
    }
    DatabaseManage_sqlite store;
    // Before the upgrade the list still answers, counting by a scan.
    ExpectSameAsPlainStatements(store, "not upgraded");
    ASSERT_EQ(RunStoreStartupUpgrade(store, QString::fromLatin1(kProgramVersion)), 0);
    ExpectSameAsPlainStatements(store, "upgraded");
    // A second start changes nothing, and the data version stays the program's.
    ASSERT_EQ(RunStoreStartupUpgrade(store, QString::fromLatin1(kProgramVersion)), 0);
    ExpectSameAsPlainStatements(store, "started again");
    RawDb raw;
    EXPECT_EQ(raw.Value("SELECT version FROM T_TDataVersion WHERE ID = 1").toString(),
              QString::fromLatin1(kProgramVersion));
    EXPECT_EQ(raw.Value("SELECT count(*) FROM sqlite_master WHERE name LIKE 'IX_InvoiceBaseInfo_%'").toInt(),
              10);
}

TEST_F(StoreTest, MonthTreeMatchesADistinctScan)
{
    Store();
    RawDb raw;
    FillStore(raw);
    raw.Exec("DELETE FROM T_InvoiceBaseInfo WHERE ID % 5 = 1");
    // The distinct days of a plain scan, in date order.
    QStringList scanned;
    for (const QString& day : raw.Column("SELECT DISTINCT strftime('%Y-%m-%d', create_time) FROM "
                                         "T_InvoiceBaseInfo NOT INDEXED"))
        if (day != "<null>")
            scanned << day;
    scanned.sort();
    QList<TimeNodeInfo> nodes;
    ASSERT_EQ(Store().GetCreateDates(nodes), 0);
    QStringList listed;
    for (const TimeNodeInfo& node : nodes)
        for (const QString& day : node.days)
            listed << QStringLiteral("%1-%2-%3")
                          .arg(node.yeared)
                          .arg(node.monthed, 2, 10, QLatin1Char('0'))
                          .arg(day);
    // Days group under their month in the order each month first occurs.
    QStringList grouped;
    QStringList months;
    for (const QString& day : scanned)
        if (!months.contains(day.left(7)))
            months << day.left(7);
    for (const QString& month : months)
        for (const QString& day : scanned)
            if (day.startsWith(month))
                grouped << day;
    EXPECT_EQ(listed, grouped);
    EXPECT_GT(nodes.size(), 5);
}

TEST_F(StoreTest, ListCountFollowsTheStoresOwnWritesAndRollbacks)
{
    DatabaseManage_sqlite& store = Store();
    RawDb raw;
    FillStore(raw);
    Filter states;
    states.what = "state 6";
    states.states = "6";
    states.plainWhere = "examine_state = 6" + DefaultRange() + kHideLinked;
    const QStringList others = raw.Column("SELECT ID FROM T_InvoiceBaseInfo WHERE examine_state <> 6 AND " +
                                          DefaultRange().mid(5) + kHideLinked + " ORDER BY ID LIMIT 2");
    ASSERT_EQ(others.size(), 2);
    const int before = ListPage(store, states, 1).total;
    EXPECT_EQ(before, PlainPage(raw, states, 1).total);

    // A write through the list's own connection is counted at once.
    ASSERT_EQ(store.UpdateExamineState(6, others[0].toInt()), 0);
    EXPECT_EQ(ListPage(store, states, 1).total, before + 1);

    // A count taken inside a transaction that is then rolled back is not kept.
    ASSERT_EQ(store.BeginTransaction(), 0);
    ASSERT_EQ(store.UpdateExamineState(6, others[1].toInt()), 0);
    EXPECT_EQ(ListPage(store, states, 1).total, before + 2);
    ASSERT_EQ(store.RollbackTransaction(), 0);
    const Listed after = ListPage(store, states, 1);
    EXPECT_EQ(after.total, before + 1);
    EXPECT_EQ(after.ids, PlainPage(raw, states, 1).ids);
}
