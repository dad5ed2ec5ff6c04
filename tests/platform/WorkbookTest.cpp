/*
 * Tests the workbook layer end to end: WorkbookWriter builds sheets and saves an .xlsx,
 * WorkbookReader opens .xlsx and .xls files and answers per-cell questions by zero-based row and
 * column, and XlsxPackage reads raw parts of a saved package. A book to read is saved by the
 * writer, produced by a Perl script, or assembled from hand-written XML parts with WriteZip and
 * Book, so the test controls every byte the reader sees. Each fixture instance works in a
 * temporary folder, which some tests list to check that saving leaves nothing beside the book.
 * DateOf folds IsDate, Number and UnpackDate into one comparable string.
 */
#include "platform/workbook/WorkbookReader.h"
#include "platform/workbook/WorkbookWriter.h"
#include "platform/workbook/XlsxPackage.h"
#include "support/Sandbox.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStringEncoder>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <pugixml.hpp>
#include <vector>
#include <zip.h>

namespace {

using Parts = std::map<std::string, std::string>;

// An .xlsx assembled part by part, so each test shows exactly the XML it reads.
bool WriteZip(const QString& path, const Parts& parts)
{
    int error = 0;
    // ZIP_TRUNCATE makes a rewrite of an existing path drop all earlier entries.
    // XlsxDatesStringsAndRange and RefusesWhatIsNotAReadableBook rely on this when they reuse one
    // path for a second book.
    zip_t* archive = zip_open(path.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    for (const auto& [name, content] : parts) {
        // With freep 0, libzip does not take the buffer. It reads the buffer only when zip_close
        // writes the archive, so the strings in parts must stay alive until then; the caller's map
        // does.
        zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
        if (!source || zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE) < 0)
            return false;
    }
    // Nothing reaches the disk before zip_close, so a failed write shows up only in this result.
    return zip_close(archive) == 0;
}

// Sheet A is listed first, but its relationship id, rId7, comes second in the rels part and has an
// absolute target. B's rId1 has a relative target and a file name that looks like a second sheet.
// The tests expect the cells of sheetData, so the reader must follow the sheet's id to its target
// rather than go by order or file name; sheet B's lone 99 in A1 would show otherwise.
Parts Book(const std::string& sheetData, const std::string& numFmts = "", const std::string& cellXfs = "",
           bool date1904 = false)
{
    Parts parts;
    parts["xl/workbook.xml"] =
        R"(<workbook xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)" +
        std::string(date1904 ? R"(<workbookPr date1904="1"/>)" : "") +
        R"(<sheets><sheet name="A" sheetId="1" r:id="rId7"/><sheet name="B" sheetId="2" r:id="rId1"/></sheets></workbook>)";
    parts["xl/_rels/workbook.xml.rels"] = R"(<Relationships>
        <Relationship Id="rId1" Type="http://x/worksheet" Target="worksheets/sheet2.xml"/>
        <Relationship Id="rId7" Type="http://x/worksheet" Target="/xl/worksheets/first.xml"/>
        <Relationship Id="rId3" Type="http://x/sharedStrings" Target="sharedStrings.xml"/>
        <Relationship Id="rId4" Type="http://x/styles" Target="styles.xml"/></Relationships>)";
    // String 0 is plain; string 1 is rich text in two runs plus a phonetic rPh run. The tests
    // expect index 1 to read "富文本", so the runs are joined and the phonetic text is dropped.
    parts["xl/sharedStrings.xml"] =
        R"(<sst><si><t>发票代码</t></si><si><r><t>富</t></r><r><t>文本</t></r><rPh><t>ふりがな</t></rPh></si></sst>)";
    // A cell's s attribute indexes the xf elements of cellXfs in order, and each xf names a
    // numFmtId that is either built in or one of numFmts.
    parts["xl/styles.xml"] =
        "<styleSheet><numFmts>" + numFmts + "</numFmts><cellXfs>" + cellXfs + "</cellXfs></styleSheet>";
    parts["xl/worksheets/first.xml"] = "<worksheet><sheetData>" + sheetData + "</sheetData></worksheet>";
    parts["xl/worksheets/sheet2.xml"] =
        R"(<worksheet><sheetData><row r="1"><c r="A1"><v>99</v></c></row></sheetData></worksheet>)";
    return parts;
}

// Returns "no date" when the cell's format is not a date or UnpackDate fails. Otherwise month and
// day are padded to two digits, so serial 45933 in the 1900 system becomes "2025-10-03".
QString DateOf(const WorkbookReader& book, int row, int column)
{
    int y = 0, m = 0, d = 0;
    if (!book.IsDate(row, column) || !book.UnpackDate(book.Number(row, column), y, m, d))
        return QStringLiteral("no date");
    return QStringLiteral("%1-%2-%3").arg(y).arg(m, 2, 10, QLatin1Char('0')).arg(d, 2, 10, QLatin1Char('0'));
}

class WorkbookTest : public ::testing::Test {
protected:
    // The entry-list checks expect this folder to hold only what the test itself saved.
    QString dir = qvtest::MakeTempFolder(QStringLiteral("workbook"));
    QString Path(const char* name) const { return dir + QLatin1Char('/') + QLatin1String(name); }
};

} // namespace

TEST_F(WorkbookTest, WrittenBookReadsBackWithMergeAndPercentFormat)
{
    WorkbookWriter writer;
    // The returned index addresses the sheet in later writes; the first sheet's part is checked
    // below as xl/worksheets/sheet1.xml.
    const int sheet = writer.AddSheet(QStringLiteral("错误数据"));
    // The handle returned here is passed as WriteNumber's last argument. Built-in format 9 is a
    // percentage, so the styles part must carry numFmtId="9" and the reader must not take the cell
    // for a date.
    const int percent = writer.AddNumberFormat(9);
    writer.WriteText(sheet, 1, 0, QStringLiteral("发票代码"));
    writer.WriteNumber(sheet, 1, 1, 123456789012.0);
    writer.WriteNumber(sheet, 1, 2, 0.13, percent);
    // Corners are zero-based and inclusive (row 0, columns 0 to 5), which the sheet part must
    // store as A1:F1.
    writer.MergeCells(sheet, 0, 0, 0, 5);
    writer.WriteText(sheet, 0, 0, QStringLiteral("说明：请勿修改表头")); // row 0 last, into the merge
    writer.WriteText(sheet, 2, 0, QStringLiteral("先写"));
    writer.MergeCells(sheet, 2, 0, 2, 1); // a merge after its text keeps the text
    const QString path = Path("round.xlsx");
    ASSERT_TRUE(writer.Save(path));

    const auto book = WorkbookReader::Open(path);
    ASSERT_TRUE(book);
    EXPECT_EQ(book->Text(0, 0), QStringLiteral("说明：请勿修改表头"));
    EXPECT_EQ(book->Text(1, 0), QStringLiteral("发票代码"));
    EXPECT_EQ(book->Kind(1, 1), CellKind::Number);
    // 123456789012 is far below 2^53, so the double holds it exactly and plain equality is
    // expected.
    EXPECT_EQ(book->Number(1, 1), 123456789012.0);
    EXPECT_DOUBLE_EQ(book->Number(1, 2), 0.13);
    EXPECT_FALSE(book->IsDate(1, 2));
    EXPECT_EQ(book->FirstRow(), 0);
    EXPECT_EQ(book->Text(2, 0), QStringLiteral("先写"));
    // LastRow and LastCol are one past the last zero-based index that holds a cell. Rows 0 to 2
    // give 3. Columns 0 to 2 give 3 even though the merge on row 0 spans to column 5, so a merge
    // alone does not widen the range.
    EXPECT_EQ(book->LastRow(), 3);
    EXPECT_EQ(book->LastCol(), 3);

    const auto package = XlsxPackage::Open(path);
    ASSERT_TRUE(package);
    std::string sheetXml, stylesXml, bookXml;
    ASSERT_TRUE(package->Read("xl/worksheets/sheet1.xml", sheetXml));
    ASSERT_TRUE(package->Read("xl/styles.xml", stylesXml));
    ASSERT_TRUE(package->Read("xl/workbook.xml", bookXml));
    // Merges are written in A1 notation whether the merge came before or after its text.
    EXPECT_NE(sheetXml.find(R"(<mergeCell ref="A1:F1"/>)"), std::string::npos);
    EXPECT_NE(sheetXml.find(R"(<mergeCell ref="A3:B3"/>)"), std::string::npos);
    EXPECT_NE(stylesXml.find(R"(numFmtId="9")"), std::string::npos);
    EXPECT_NE(bookXml.find("错误数据"), std::string::npos);
    // No scratch or temporary file is left beside the book.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("round.xlsx")});
}

TEST_F(WorkbookTest, TextsGivenInUtf8ReachTheBookAsTextsDo)
{
    // Each text written both ways, side by side; the longest is cut by its UTF-16 length.
    const QString texts[] = {QStringLiteral("货物名称:笔,数量:2"), QString(), QStringLiteral("a<b>&c"),
                             QString(WorkbookWriter::kMaxCellText - 1, u'x') + QStringLiteral("税额"),
                             QString(WorkbookWriter::kMaxCellText, u'票')};
    // The writer takes rowByRow at construction, and both ways of writing must give the same
    // texts.
    for (const bool rowByRow : {false, true}) {
        WorkbookWriter writer(rowByRow);
        const int sheet = writer.AddSheet(QStringLiteral("S"));
        for (int k = 0; k < int(std::size(texts)); ++k) {
            writer.WriteText(sheet, k, 0, texts[k]);
            // WriteUtf8Text gets the UTF-8 bytes together with the text's UTF-16 length. Each cell
            // it writes must read back equal to the WriteText cell beside it, including a null
            // QString, markup characters, and the fourth text of kMaxCellText + 1 units.
            writer.WriteUtf8Text(sheet, k, 1, texts[k].toUtf8(), texts[k].size());
        }
        const QString path = Path(rowByRow ? "utf8-rows.xlsx" : "utf8-cells.xlsx");
        ASSERT_TRUE(writer.Save(path));
        const auto book = WorkbookReader::Open(path);
        ASSERT_TRUE(book);
        for (int k = 0; k < int(std::size(texts)); ++k) {
            EXPECT_EQ(book->Text(k, 1), book->Text(k, 0)) << rowByRow << " " << k;
            // Either way, the stored text is at most kMaxCellText UTF-16 units.
            EXPECT_LE(book->Text(k, 1).size(), WorkbookWriter::kMaxCellText) << rowByRow << " " << k;
        }
    }
}

TEST_F(WorkbookTest, CellTextsReachTheBookAsTheirUtf8)
{
    // One, two and three byte characters at their edges, a pair of surrogates and halves of one.
    const QString texts[] = {
        QStringLiteral("abc"), QString(QChar(0x7F)) + QChar(0x80) + QChar(0x7FF) + QChar(0x800),
        QStringLiteral("发票代码ÄÖé"), QString(QChar(0xFFFD)) + QChar(0xFFFF), QStringLiteral("票😀据"),
        QStringLiteral("a") + QChar(0xD83D) + QStringLiteral("b"), QStringLiteral("a") + QChar(0xDE00),
        QString(QChar(0xD83D)),
        // Runs of eight ASCII characters and what breaks them.
        QStringLiteral("invoiceCode-1234"), QStringLiteral("12345678"), QStringLiteral("ABCDEFGHIJ发票号码"),
        QStringLiteral("1234567") + QChar(0x80) + QStringLiteral("abcdefghi") + QChar(0x7F),
        QStringLiteral("abcdefgh😀")};
    // Both writer modes must carry every text the same way, lone surrogate halves included.
    for (const bool rowByRow : {false, true}) {
        WorkbookWriter writer(rowByRow);
        const int sheet = writer.AddSheet(QStringLiteral("S"));
        for (int k = 0; k < int(std::size(texts)); ++k)
            writer.WriteText(sheet, k, 0, texts[k]);
        const QString path = Path(rowByRow ? "rows.xlsx" : "cells.xlsx");
        ASSERT_TRUE(writer.Save(path));
        const auto book = WorkbookReader::Open(path);
        ASSERT_TRUE(book);
        for (int k = 0; k < int(std::size(texts)); ++k) {
            // Stateless keeps the encoder from holding back a trailing high surrogate (as in the
            // lone U+D83D text) for a next call that never comes. Every text is therefore
            // converted in full, and the book must hold exactly what that conversion yields.
            QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
            const QByteArray utf8 = encoder(texts[k]);
            EXPECT_EQ(book->Text(k, 0), QString::fromUtf8(utf8)) << rowByRow << " " << k;
        }
    }
}

TEST_F(WorkbookTest, XlsxDatesStringsAndRange)
{
    // Format 164 is a date pattern with quoted literals. The test expects 165 and 166 to read as
    // no date, although "[Red]" and the quoted "day" both contain a d, so a d inside brackets or
    // quotes is not taken for a day.
    const std::string numFmts =
        R"(<numFmt numFmtId="164" formatCode="yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;"/>)"
        R"(<numFmt numFmtId="165" formatCode="[Red]0.00"/>)"
        R"(<numFmt numFmtId="166" formatCode="&quot;day&quot;0"/>)";
    // Style s picks an xf by position: s=1 is built-in 14, s=2 built-in 31, s=3 custom 164, s=4
    // built-in 2, and s=5 and s=6 customs 165 and 166.
    const std::string xfs = R"(<xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="31"/><xf numFmtId="164"/>)"
                            R"(<xf numFmtId="2"/><xf numFmtId="165"/><xf numFmtId="166"/>)";
    // No <dimension>, a gap of rows, cells without references, a formula's cached value.
    const std::string data =
        R"(<row r="3"><c r="B3" s="1"><v>45933</v></c><c s="2"><v>45933</v></c>)"
        R"(<c s="3"><v>45933</v></c><c s="4"><v>1.5</v></c><c s="5"><v>2</v></c>)"
        R"(<c s="6"><v>3</v></c></row>)"
        R"(<row r="7"><c r="C7" t="s"><v>1</v></c><c r="D7" t="inlineStr"><is><r><t>行</t></r><r><t>内</t></r></is></c>)"
        R"(<c r="E7" t="str"><f>A1</f><v>算出</v></c><c r="F7" t="b"><v>1</v></c>)"
        R"(<c r="G7" t="e"><v>#N/A</v></c><c r="H7" s="1"/><c r="AB7" t="s"><v>0</v></c></row>)"
        R"(<row r="9" spans="1:3"></row>)";
    const QString path = Path("dates.xlsx");
    ASSERT_TRUE(WriteZip(path, Book(data, numFmts, xfs)));
    const auto book = WorkbookReader::Open(path);
    ASSERT_TRUE(book);
    EXPECT_FALSE(book->Is1904());
    // 45933 under each of the three date formats unpacks to 3 October 2025.
    for (int column : {1, 2, 3})
        EXPECT_EQ(DateOf(*book, 2, column), QStringLiteral("2025-10-03")) << column;
    for (int column : {4, 5, 6})
        EXPECT_EQ(DateOf(*book, 2, column), QStringLiteral("no date")) << column;
    // Shared string 1: its two runs are joined and its phonetic run is left out.
    EXPECT_EQ(book->Text(6, 2), QStringLiteral("富文本"));
    // The inline string's two runs are joined the same way.
    EXPECT_EQ(book->Text(6, 3), QStringLiteral("行内"));
    // For a formula cell of type str, the cached <v> is read, not the formula.
    EXPECT_EQ(book->Text(6, 4), QStringLiteral("算出"));
    EXPECT_EQ(book->Kind(6, 5), CellKind::Boolean);
    // A boolean keeps its 1 as its number.
    EXPECT_EQ(book->Number(6, 5), 1);
    EXPECT_EQ(book->Kind(6, 6), CellKind::Error);
    // H7 carries a date style but no <v>, so it stays Empty.
    EXPECT_EQ(book->Kind(6, 7), CellKind::Empty);
    // AB7 holds shared string 0, at column 27 (A to Z are 0 to 25, and AA is 26).
    EXPECT_EQ(book->Text(6, 27), QStringLiteral("发票代码"));
    // Zero-based row 4 (row 5) lies in the gap between rows 3 and 7.
    EXPECT_EQ(book->Kind(4, 1), CellKind::Empty);
    // Row 9 has no cells, so the range ends at row 7. FirstRow and FirstCol are zero-based, from
    // B3. LastRow 7 is one past zero-based row 6, and LastCol 28 is one past AB's 27.
    EXPECT_EQ(book->FirstRow(), 2);
    EXPECT_EQ(book->LastRow(), 7);
    EXPECT_EQ(book->FirstCol(), 1);
    EXPECT_EQ(book->LastCol(), 28);
    // Column B holds a value in row 3 only; C and E reach row 7.
    EXPECT_EQ(book->LastRowWithValue({1, 2}), 7);
    EXPECT_EQ(book->LastRowWithValue({1, 4}), 7);
    EXPECT_EQ(book->LastRowWithValue({1}), 3);
    EXPECT_EQ(book->LastRowWithValue({0, 8}), 0);
    const std::vector<int> used{0, 1};
    // A named vector works as well as the braced lists; column A adds nothing to B's 3.
    EXPECT_EQ(book->LastRowWithValue(used), 3);

    int y = 0, m = 0, d = 0;
    // Serial 61 must still reach 1 March 1900, although serial 60 below is given a day of its own.
    ASSERT_TRUE(book->UnpackDate(61, y, m, d));
    EXPECT_EQ(QDate(y, m, d), QDate(1900, 3, 1));
    ASSERT_TRUE(book->UnpackDate(60, y, m, d));
    EXPECT_EQ(m * 100 + d, 229); // the 1900 system's phantom leap day

    // The same path is written again, and ZIP_TRUNCATE drops the first book's parts. In the 1904
    // system the same date is serial 44471, which is 1462 less than 45933.
    ASSERT_TRUE(WriteZip(path, Book(R"(<row r="1"><c r="A1" s="1"><v>44471</v></c></row>)", "", xfs, true)));
    const auto book1904 = WorkbookReader::Open(path);
    ASSERT_TRUE(book1904);
    EXPECT_TRUE(book1904->Is1904());
    EXPECT_EQ(DateOf(*book1904, 0, 0), QStringLiteral("2025-10-03"));
}

TEST_F(WorkbookTest, NumbersAndStringIndicesInAnyFormReadAsPugixmlReadsThem)
{
    // Excel's own forms first, then what other writers may leave: spaces, signs, hex, words,
    // values out of range, subnormals, indices past the shared strings.
    const char* numbers[] = {"123",
                             "-0",
                             "0.1",
                             "4.35",
                             "-1234.56",
                             "1.5E3",
                             "1e-7",
                             "1e400",
                             "-1e400",
                             "1e-320",
                             "2.2250738585072011e-308",
                             "9007199254740993",
                             " 7",
                             "+3",
                             "0x10",
                             "12abc",
                             "1.2.3",
                             "inf",
                             "-nan",
                             ".5",
                             "-",
                             ""};
    const char* indices[] = {
        "1", "01", "0", " 1", "+1", "2", "-1", "1x", "000000000000000000001", "18446744073709551616", ""};
    std::string data = "<row r=\"1\">";
    for (const char* number : numbers)
        data += std::string("<c><v>") + number + "</v></c>";
    data += "</row><row r=\"2\">";
    for (const char* index : indices)
        data += std::string("<c t=\"s\"><v>") + index + "</v></c>";
    data += "</row>";
    const QString path = Path("forms.xlsx");
    ASSERT_TRUE(WriteZip(path, Book(data)));
    const auto book = WorkbookReader::Open(path);
    ASSERT_TRUE(book);
    const QString strings[] = {QStringLiteral("发票代码"), QStringLiteral("富文本")};
    for (int column = 0; column < int(std::size(numbers)); ++column) {
        pugi::xml_document doc;
        doc.append_child("v").text().set(numbers[column]);
        // The expected value is what pugixml's as_double makes of the same text, and 0 for an
        // empty <v>.
        const double expected = *numbers[column] ? doc.child("v").text().as_double() : 0;
        const double read = book->Number(0, column);
        // NaN equals nothing, itself included, so two NaNs count as a match.
        EXPECT_TRUE(read == expected || (std::isnan(read) && std::isnan(expected))) << numbers[column];
        // The sign bit is compared too, so "-0" and "-nan" must keep theirs.
        EXPECT_EQ(std::signbit(read), std::signbit(expected)) << numbers[column];
    }
    for (int column = 0; column < int(std::size(indices)); ++column) {
        pugi::xml_document doc;
        doc.append_child("v").text().set(indices[column]);
        // The expected text is the shared string at pugixml's as_ullong of the text, or an empty
        // QString when that index is 2 or more. The fallback ~0, also used for an empty text,
        // always falls in the second case.
        const unsigned long long index = *indices[column] ? doc.child("v").text().as_ullong(~0ULL) : ~0ULL;
        EXPECT_EQ(book->Text(1, column), index < std::size(strings) ? strings[index] : QString())
            << indices[column];
    }
}

TEST_F(WorkbookTest, XlsReadsLikeXlsx)
{
    // The same cells written by Perl's Spreadsheet::WriteExcel, in both date systems.
    const char* script = R"(
        use utf8; use Spreadsheet::WriteExcel;
        my ($path, $mode1904) = @ARGV;
        my $book = Spreadsheet::WriteExcel->new($path) or die;
        $book->set_1904() if $mode1904;
        my $sheet = $book->add_worksheet('错误数据');
        my $date = $book->add_format(num_format => 'yyyy"年"m"月"d"日"');
        my $plain = $book->add_format(num_format => '0.00');
        $sheet->write_string(2, 1, '发票代码');
        $sheet->write_number(2, 2, 123456789012);
        $sheet->write_date_time(2, 3, '2025-10-03T', $date);
        $sheet->write_number(2, 4, 0.5, $plain);
        $sheet->write_string(6, 27, '末');
        $book->close();
    )";
    // Each pass runs perl with the script, the output path, and "1" or "0" as @ARGV. The test
    // needs perl with Spreadsheet::WriteExcel, and otherwise fails at the exit-code check.
    for (const bool mode1904 : {false, true}) {
        const QString path = Path(mode1904 ? "cells1904.xls" : "cells.xls");
        ASSERT_EQ(QProcess::execute(QStringLiteral("perl"), {QStringLiteral("-e"), QString::fromUtf8(script),
                                                             path, mode1904 ? "1" : "0"}),
                  0);
        const auto book = WorkbookReader::Open(path);
        ASSERT_TRUE(book) << mode1904;
        EXPECT_EQ(book->Is1904(), mode1904);
        // The script's write calls take a zero-based row and column, the same indices the reader
        // uses.
        EXPECT_EQ(book->Kind(2, 1), CellKind::Text);
        EXPECT_EQ(book->Text(2, 1), QStringLiteral("发票代码"));
        EXPECT_EQ(book->Kind(2, 2), CellKind::Number);
        EXPECT_EQ(book->Number(2, 2), 123456789012.0);
        EXPECT_EQ(book->Kind(2, 3), CellKind::Number);
        EXPECT_EQ(DateOf(*book, 2, 3), QStringLiteral("2025-10-03"));
        // The date is stored as a serial in the book's date system; the two serials are 1462
        // apart.
        EXPECT_EQ(book->Number(2, 3), mode1904 ? 44471 : 45933);
        // 0.5 with format 0.00 is a plain number, not a date.
        EXPECT_EQ(DateOf(*book, 2, 4), QStringLiteral("no date"));
        // The range runs from B3 to the '末' at AB7. FirstRow 2 and FirstCol 1 are zero-based;
        // LastRow 7 and LastCol 28 are one past.
        EXPECT_EQ(book->FirstRow(), 2);
        EXPECT_EQ(book->LastRow(), 7);
        EXPECT_EQ(book->FirstCol(), 1);
        EXPECT_EQ(book->LastCol(), 28);
    }
}

TEST_F(WorkbookTest, CellsOutOfOrderAndCellsGivenTwiceReadAsTheSheetMeansThem)
{
    const QString path = Path("unordered.xlsx");
    // Row 9 comes twice, before and after row 2. C9 precedes A9, and C9 is given as 9, then as 7.
    ASSERT_TRUE(WriteZip(path, Book(R"(<row r="9"><c r="C9"><v>9</v></c><c r="A9"><v>1</v></c></row>
        <row r="2"><c r="B2"><v>2</v></c></row><row r="9"><c r="C9"><v>7</v></c></row>)")));
    const auto book = WorkbookReader::Open(path);
    ASSERT_TRUE(book);
    EXPECT_EQ(book->Number(8, 0), 1);
    EXPECT_EQ(book->Number(8, 2), 7); // the later of the two
    EXPECT_EQ(book->Number(1, 1), 2);
    EXPECT_EQ(book->Kind(8, 1), CellKind::Empty);
    // FirstRow is the smallest row, not the first one listed.
    EXPECT_EQ(book->FirstRow(), 1);
    EXPECT_EQ(book->LastRow(), 9);
    // Rows with a value come back zero-based and ascending, each once, although row 9 is listed
    // twice.
    EXPECT_EQ(book->RowsWithValues(0, 0, 3), (std::vector<int>{1, 8}));
    // Column B's last value is in zero-based row 1, so the result is 2.
    EXPECT_EQ(book->LastRowWithValue({1}), 2);
    // ReadRow fills one pointer per column from column 0. An absent cell comes back as a cell of
    // kind Empty, not as a null pointer, since all three are dereferenced.
    const WorkbookCell* cells[3];
    book->ReadRow(8, 0, cells);
    EXPECT_EQ(cells[0]->number, 1);
    EXPECT_EQ(cells[1]->kind, CellKind::Empty);
    EXPECT_EQ(cells[2]->number, 7);
}

TEST_F(WorkbookTest, RefusesWhatIsNotAReadableBook)
{
    const QString png = Path("picture.xlsx");
    // A valid PNG under an .xlsx name: the name alone does not make it open.
    QImage(4, 4, QImage::Format_RGB32).save(png, "PNG");
    EXPECT_FALSE(WorkbookReader::Open(png));
    EXPECT_FALSE(WorkbookReader::Open(Path("missing.xlsx")));

    const QString good = Path("good.xlsx");
    ASSERT_TRUE(WriteZip(good, Book(R"(<row r="1"><c r="A1"><v>1</v></c></row>)")));
    ASSERT_TRUE(WorkbookReader::Open(good));
    QFile file(good);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Cutting the good book in half removes the end of the zip, its central directory included.
    ASSERT_TRUE(file.resize(file.size() / 2));
    file.close();
    EXPECT_FALSE(WorkbookReader::Open(good));

    // A sheet part that inflates beyond the cap, and a sheet beyond Excel's rows.
    Parts bomb = Book("");
    // The cap counts inflated bytes: kMaxPartBytes spaces plus the tags exceed it, yet deflate to
    // very little.
    bomb["xl/worksheets/first.xml"] =
        "<worksheet><sheetData>" + std::string(XlsxPackage::kMaxPartBytes, ' ') + "</sheetData></worksheet>";
    ASSERT_TRUE(WriteZip(good, bomb));
    EXPECT_FALSE(WorkbookReader::Open(good));
    // Row 1048577 is one past Excel's last row, 1048576.
    ASSERT_TRUE(WriteZip(good, Book(R"(<row r="1048577"><c><v>1</v></c></row>)")));
    EXPECT_FALSE(WorkbookReader::Open(good));
    // XFE is one column past XFD, Excel's last column (the 16384th).
    ASSERT_TRUE(WriteZip(good, Book(R"(<row r="1"><c r="XFE1"><v>1</v></c></row>)")));
    EXPECT_FALSE(WorkbookReader::Open(good));
}

TEST_F(WorkbookTest, SaveNeverDamagesAnExistingFileAndNamesAreXlsx)
{
    const QString existing = Path("kept.xlsx");
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("old");
    file.close();
    WorkbookWriter writer;
    writer.WriteText(writer.AddSheet(QStringLiteral("a")), 0, 0, QStringLiteral("x"));
    // The folder "missing" does not exist, so the save fails.
    EXPECT_FALSE(writer.Save(dir + QStringLiteral("/missing/kept.xlsx")));
    WorkbookWriter badSheet;
    // Square brackets are not allowed in a sheet name, so this save fails too. Neither failure may
    // touch kept.xlsx or leave a file behind.
    badSheet.AddSheet(QStringLiteral("bad[name]"));
    EXPECT_FALSE(badSheet.Save(existing));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("old"));
    file.close();
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kept.xlsx")});

    // Over-long text is cut on a character boundary.
    const QString longText =
        QString(WorkbookWriter::kMaxCellText - 1, QLatin1Char('a')) + QStringLiteral("😀b");
    // Sheet 0 is sheet "a" from above, and the writer still takes cells after its failed save.
    // longText is kMaxCellText + 2 units: kMaxCellText - 1 letters, a surrogate pair, then 'b'.
    // Cutting at kMaxCellText would split the pair, so the pair goes too and kMaxCellText - 1
    // units remain.
    writer.WriteText(0, 1, 0, longText);
    ASSERT_TRUE(writer.Save(existing));
    const auto book = WorkbookReader::Open(existing);
    ASSERT_TRUE(book);
    EXPECT_EQ(book->Text(1, 0).size(), WorkbookWriter::kMaxCellText - 1);
    // A saved book can be saved again under another name, with the same cells.
    ASSERT_TRUE(writer.Save(Path("copy.xlsx")));
    const auto copy = WorkbookReader::Open(Path("copy.xlsx"));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->Text(0, 0), QStringLiteral("x"));
    EXPECT_EQ(copy->Text(1, 0).size(), WorkbookWriter::kMaxCellText - 1);

    // XlsxNameFor replaces a .xls ending in any case with .xlsx. It leaves an .xlsx name as given,
    // case included, and appends .xlsx when there is no extension.
    EXPECT_EQ(XlsxNameFor(QStringLiteral("a.xls")), QStringLiteral("a.xlsx"));
    EXPECT_EQ(XlsxNameFor(QStringLiteral("/d/A.XLS")), QStringLiteral("/d/A.xlsx"));
    EXPECT_EQ(XlsxNameFor(QStringLiteral("A.XLSX")), QStringLiteral("A.XLSX"));
    EXPECT_EQ(XlsxNameFor(QStringLiteral("a")), QStringLiteral("a.xlsx"));
}
