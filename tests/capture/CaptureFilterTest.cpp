/*
 * Checks three capture filter helpers against tables of expected results: type codes from the type
 * combo's text, examine-state lists from a status item, and page counts from row counts. The type
 * table is published first, so the codes come from the configured types.
 */
#include "capture/CaptureFilter.h"
#include "core/config/SystemSettingInfo.h"

#include <gtest/gtest.h>

TEST(CaptureFilter, TypeCodesOfTheTypeComboText)
{
    g_SystemSetting.vecInvoiceType = {
        {"增值税专用发票", 1, {}}, {"增值税普通发票", 4, {}}, {"出租车发票", 25, {}}};
    PublishSystemSetting();
    const QList<InvoiceTypeFields>& types = g_SystemSetting.vecInvoiceType;
    const struct {
        const char* text;
        const char* codes;
    } cases[] = {
        {"全部", "1,4,25,99,101"},
        {"", "1,4,25,99,101"},
        {"增值税专用发票, 出租车发票", "1,25"},
        {"增值税专用发票, 未知发票", "1,4,25,99,101"},
        {"未知发票, 增值税普通发票", "4"},
        {"出租车发票", "25"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TypeCodesOfComboText(QString::fromUtf8(c.text), types), c.codes) << c.text;
}

TEST(CaptureFilter, ExamineStatesAndPageCounts)
{
    const char* states[] = {"1,2,3,4,5,6,7", "1,6,7", "2", "3", "5", "7"};
    for (int item = 0; item < 6; ++item)
        EXPECT_EQ(ExamineStatesOfItem(item, "x"), states[item]);
    // Item -1 passes the given text through unchanged, while items 0 to 5 ignore it.
    EXPECT_EQ(ExamineStatesOfItem(-1, "2,3"), "2,3");
    // Fifty rows fill one page: 0 and 50 rows give one page, 51 give two and 120 give three.
    for (const auto& [rows, pages] : {std::pair{0, 1}, {1, 1}, {50, 1}, {51, 2}, {120, 3}})
        EXPECT_EQ(PageCountOf(rows), pages) << rows;
}
