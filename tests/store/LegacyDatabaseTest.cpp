/*
 * Reads legacy .mdb fixture files through CLegacyDatabase. Open takes a path and a second string
 * argument; ReadTable then fills a LegacyTable with column names and rows of variant cells. A NULL
 * cell is kept as std::monostate, text is a std::string, and any failure returns false with a
 * message in error.
 */
#include "platform/legacydb/CLegacyDatabase.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

namespace {

std::string Fixture(const char* name)
{
    // Builds the fixture path under FixturesDir()/legacy as a std::string, the form that Open
    // takes.
    return (qvtest::FixturesDir() + QStringLiteral("legacy/") + QString::fromLatin1(name)).toStdString();
}

// Returns the index of the named column, or -1 when there is none. Callers index rows with the
// result directly, so the column must exist.
int Column(const LegacyTable& table, const char* name)
{
    for (size_t i = 0; i < table.columns.size(); ++i) {
        if (table.columns[i] == name)
            return int(i);
    }
    return -1;
}

} // namespace

TEST(LegacyDatabase, ReadsWholeTablesKeepingNullApartFromEmptyText)
{
    CLegacyDatabase legacy;
    std::string error;
    ASSERT_TRUE(legacy.Open(Fixture("legacy-basic.mdb"), "zqv", error)) << error;

    LegacyTable info;
    ASSERT_TRUE(legacy.ReadTable("T_InvoiceInfo", info, error)) << error;
    ASSERT_EQ(info.rows.size(), 3u);
    const int val = Column(info, "val");
    ASSERT_GE(val, 0);
    // The third row's val is empty text and not NULL, which shows that the two are kept apart.
    EXPECT_EQ(std::get<std::string>(info.rows[2][val]), "");
    EXPECT_NE(std::get<std::string>(info.rows[0][val]).find('{'), std::string::npos);

    LegacyTable base;
    ASSERT_TRUE(legacy.ReadTable("T_InvoiceBaseInfo", base, error)) << error;
    ASSERT_EQ(base.rows.size(), 4u);
    EXPECT_EQ(base.columns.front(), "ID");
    for (size_t i = 0; i < base.rows.size(); ++i)
        EXPECT_EQ(LegacyValueToInt(base.rows[i][0]), std::int64_t(i + 1));
    EXPECT_EQ(std::get<std::string>(base.rows[0][Column(base, "create_time")]), "2019-06-03 09:15:30");
    EXPECT_EQ(std::get<std::string>(base.rows[0][Column(base, "annexid")]), "3,4");
    // NULL cells come back as monostate rather than as empty strings.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(base.rows[1][Column(base, "annexid")]));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(base.rows[1][Column(base, "voucher_path")]));
    // The apostrophe and the non-ASCII characters survive the read unchanged.
    EXPECT_EQ(std::get<std::string>(base.rows[1][Column(base, "sales_name")]), "O'Brien 贸易");
    EXPECT_EQ(LegacyValueToInt(base.rows[1][Column(base, "examine_state")]), 7);
}

TEST(LegacyDatabase, DamagedOrMissingFilesAreReported)
{
    std::string error;
    CLegacyDatabase missing;
    EXPECT_FALSE(missing.Open(Fixture("no-such.mdb"), "zqv", error));

    CLegacyDatabase truncated;
    LegacyTable table;
    // The && stops at the first failing step. The test only needs that some step fails and that it
    // leaves a message.
    const bool read = truncated.Open(Fixture("legacy-truncated.mdb"), "zqv", error) &&
                      truncated.ReadTable("T_InvoiceInfo", table, error) &&
                      truncated.ReadTable("T_InvoiceBaseInfo", table, error);
    EXPECT_FALSE(read);
    EXPECT_FALSE(error.empty());
}
