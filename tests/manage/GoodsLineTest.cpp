/*
 * Tests GoodsLine, the parsed form of one goods row of flattened detail text, against the row
 * helpers it must agree with. Cells are split on "&0_0&" and named up to their first colon.
 * SplitAll returns true only when its lines are the flat rows. Those lines must then read first
 * cells and write labelled UTF-8 exactly as FlatFieldView and LabelGoodsRow do on the same row.
 */
#include "manage/export/excel/GoodsLine.h"
#include "core/TextUtils.h"
#include "manage/export/ExportFieldText.h"

#include <gtest/gtest.h>

namespace {

TEST(GoodsLine, CellsAreNamedUpToTheFirstColonAndEndAtTheNext)
{
    // A value keeps its own colons ("tax:1:2" reads 1:2), a cell with no colon has an empty value,
    // and a leading colon gives the empty name. A later cell of the same name wins, so tax reads
    // 3.5.
    const GoodsLine line(QStringLiteral("commodityName:笔&0_0&taxRate:13%&0_0&tax:1:2&0_0&bare&0_0&&0_0&"
                                        "tax:3.5&0_0&:orphan&0_0&unit:"));
    const struct {
        const char* name;
        bool has;
        const char* value;
    } cases[] = {
        {"commodityName", true, "笔"},
        {"taxRate", true, "13%"},
        {"tax", true, "3.5"}, // the last one
        {"bare", true, ""},
        {"", true, "orphan"},
        {"unit", true, ""},
        {"amount", false, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(line.Has(QString::fromUtf8(c.name)), c.has) << c.name;
        EXPECT_EQ(line.Last(QString::fromUtf8(c.name)), QString::fromUtf8(c.value)) << c.name;
    }
    // RateText writes 13% as "13.00%", and Tax reads the last tax cell as a number.
    EXPECT_EQ(line.RateText(), QStringLiteral("13.00%"));
    EXPECT_DOUBLE_EQ(line.Tax(), 3.5);
    EXPECT_FALSE(GoodsLine(QString()).Has(QString()));

    // The trailing "&&" adds no line, and the two taxes sum to 3.25.
    const QList<GoodsLine> lines = GoodsLine::SplitAll(QStringLiteral("tax:1&&tax:2.25&&"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_DOUBLE_EQ(SumOfTax(lines), 3.25);
}

TEST(GoodsLine, LinesAreTheFlatRowsWhereTheSplitSaysSo)
{
    const auto names = [](const QList<GoodsLine>& lines) {
        QStringList texts;
        for (const GoodsLine& line : lines)
            texts.append(line.Has(QStringLiteral("n")) ? line.Last(QStringLiteral("n"))
                                                       : QStringLiteral("-"));
        return texts;
    };
    // asRows is false for empty text, for a trailing separator, and for any run of more than two
    // "&", but a leading "&&" still splits into rows.
    const struct {
        const char* text;
        bool asRows;
    } cases[] = {{"", false},
                 {"n:1", true},
                 {"n:1&&n:2", true},
                 {"n:1&&&n:2", false},
                 {"n:1&&", false},
                 {"n:1&", false},
                 {"&&n:2", true},
                 {"n:1&&&&n:2", false},
                 {"&&&n:2", false},
                 {"n:1&0_0&n:3&&n:2", true},
                 {"&&", false},
                 {"&", false},
                 {"n:1&&&&&n:2", false},
                 {"n:1&&n:2&&", false}};
    for (const auto& c : cases) {
        const QString flat = QString::fromUtf8(c.text);
        // The list starts non-empty to show that SplitAll replaces its content, which must name
        // the same values as the one-argument form.
        QList<GoodsLine> lines{GoodsLine(QStringLiteral("n:old"))};
        EXPECT_EQ(GoodsLine::SplitAll(flat, lines), c.asRows) << c.text;
        EXPECT_EQ(names(lines), names(GoodsLine::SplitAll(flat))) << c.text;
        if (!c.asRows)
            continue;
        // Each line holds its row's text, every character of it.
        const QList<QStringView> rows = FlatRowViews(flat);
        ASSERT_EQ(lines.size(), rows.size()) << c.text;
        for (qsizetype k = 0; k < rows.size(); ++k) {
            QByteArray labelled;
            qsizetype units = 0;
            // The UTF-8 written must equal the labelled row text, encoded.
            EXPECT_TRUE(lines[k].AppendLabelledUtf8(labelled, u"|", units));
            EXPECT_EQ(labelled, LabelGoodsRow(rows[k], u"|").toUtf8()) << c.text << " " << k;
        }
    }
}

TEST(GoodsLine, FirstCellsOfLinesReadAsTheirRowsRead)
{
    // Where the lines are the rows, a line's first cell of a name is what a search of its row finds.
    const char* flats[] = {"taxRate:0.13&0_0&tax:1&&taxRate:13%",
                           "tax:1:2&0_0&tax:3&0_0&taxRate&0_0&taxRate:9%:x",
                           "&0_0&tax:&0_0&:tax&0_0&taxRate:1&&tax:5&0_0&x",
                           "taxRatex:1&0_0&taxRate:&&x&0_0&x&&unit:个&0_0&a:b:c",
                           "tax&0_0:1&0_0&tax:2&&&&&&tax:3",
                           "commodityName:笔&&&&tax:1&&"};
    // Counts the texts taken as rows, so the test fails if fewer than four are really compared.
    int asRows = 0;
    for (const char* text : flats) {
        const QString flat = QString::fromUtf8(text);
        const QList<QStringView> rows = FlatRowViews(flat);
        QList<GoodsLine> lines;
        if (!GoodsLine::SplitAll(flat, lines))
            continue;
        ++asRows;
        ASSERT_EQ(lines.size(), rows.size()) << text;
        // Names with a colon, a shared prefix or no cell at all must match the row search too.
        for (qsizetype k = 0; k < rows.size(); ++k)
            for (const char* name : {"tax", "taxRate", "unit", "a", "a:b", "amount"})
                EXPECT_EQ(lines[k].FirstView(QString::fromUtf8(name)),
                          FlatFieldView(rows[k], QString::fromUtf8(name)))
                    << text << " " << k << " " << name;
    }
    EXPECT_GE(asRows, 4);
}

TEST(GoodsLine, LabelledRowsNameEveryCellInChinese)
{
    // Each known cell name is replaced by its Chinese label, and the separator goes between cells
    // in place of "&0_0&", including a trailing one.
    EXPECT_EQ(
        LabelGoodsRow(QStringLiteral("commodityName:笔&0_0&specificationModel:A&0_0&unitPrice:2&0_0&"
                                     "unit:支&0_0&quantity:3&0_0&amount:6&0_0&taxRate:0.13&0_0&tax:0.78"),
                      QStringLiteral(",")),
        QStringLiteral("货物名称:笔,规格型号:A,单价:2,单位:支,数量:3,金额:6,税率:0.13,税额:0.78"));
    // Names inside values are labelled too, the longer name first.
    EXPECT_EQ(LabelGoodsRow(QStringLiteral("commodityName:taxRateunittax&0_0&"), QStringLiteral(".")),
              QStringLiteral("货物名称:税率单位税额."));
}

TEST(GoodsLine, LinesLabelThemselvesAsTheirRowsAreLabelled)
{
    const char* flats[] = {"commodityName:taxRateunittax&0_0&",
                           "unit:个&0_0&unitPrice:2&0_0&unitPricex:3&0_0&taxRate&0_0&tax&0_0&taxes:1",
                           "&0_0&&0_0&a:b:c&0_0&:tax&&&0_0&",
                           "commodityName&0_0:x&0_0&amount:&0_0&&&tax",
                           "quantity:1&0_0&specificationModel:规格&unit:y&0_0&Tax:&amp;:amount",
                           "amount:1&&tax:2&0_0&&&unit&&commodityName:笔:quantity&0_0&x:&0_0",
                           "taxRate:0.13&0_0&tax:13.00&&commodityName:办公用品&0_0&amount:100.00"};
    for (const char* text : flats) {
        const QString flat = QString::fromUtf8(text);
        // Each row's line as the writers make it, from its view into the whole text, and the
        // whole text read as one line (the rows never end with a separator).
        QList<QStringView> rows = FlatRowViews(flat);
        // The whole text is also read as one row, with GoodsLine given the full text and the row
        // view.
        rows.append(flat);
        for (const QStringView row : rows)
            for (const QStringView separator : {u",", u"", u" / ", u"、"}) {
                // The buffer starts with one character and units at 1, which checks that both are
                // appended to, units counting the UTF-16 units of the result.
                QByteArray labelled = "前";
                qsizetype units = 1;
                EXPECT_TRUE(GoodsLine(flat, row).AppendLabelledUtf8(labelled, separator, units));
                const QString expected = QStringLiteral("前") + LabelGoodsRow(row, separator);
                EXPECT_EQ(labelled, expected.toUtf8()) << text << " " << row.toString().toStdString();
                EXPECT_EQ(units, expected.size()) << text << " " << row.toString().toStdString();
            }
    }
    // A surrogate, in a name or a value, is left to the general encoding.
    for (const char* text : {"commodityName:票😀&0_0&tax:1", "😀:1", "tax:1&0_0&a😀"}) {
        QByteArray labelled;
        qsizetype units = 0;
        EXPECT_FALSE(GoodsLine(QString::fromUtf8(text)).AppendLabelledUtf8(labelled, u",", units)) << text;
    }
}

} // namespace
