// The two Excel list imports (the capture view's and the purchase dialog's) over books a clerk
// could be sent, each beside a bare read of the same book: the same parts inflated from the zip
// and parsed with pugixml, nothing more.
// - hostile: 800 rows of five cells, each an inline text of 20,000 digits (80 MB of sheet text,
//   a few hundred KB on disk);
// - far value: the two heading rows and one value at E1048576, so a million blank rows lie
//   inside the used range;
// - 10^5 rows: an invoice list whose rows pass every rule, written as the program writes books.
// Six repetitions a side, the first to warm up; ends with the ratios of the CPU medians.
#include "BarePartsParse.h"
#include "ListBook.h"
#include "RatioReporter.h"
#include "capture/ExcelImportRows.h"
#include "entry/purchase/CDlgBillInput_ExcelInput.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <string>
#include <vector>
#include <zip.h>

namespace {

constexpr int kHostileRows = 800;
constexpr int kHostileDigits = 20000;
constexpr int kListRows = 100000;

QTemporaryDir& Scratch()
{
    static QTemporaryDir dir;
    return dir;
}

const char* const kParts[] = {"[Content_Types].xml", "_rels/.rels", "xl/workbook.xml",
                              "xl/_rels/workbook.xml.rels", "xl/worksheets/sheet1.xml"};

std::string ContentTypes()
{
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>
<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>
</Types>)";
}

std::string PackageRels()
{
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>
</Relationships>)";
}

std::string Workbook()
{
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>)";
}

std::string WorkbookRels()
{
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>
</Relationships>)";
}

std::string ColumnName(int column)
{
    return std::string(1, char('A' + column));
}

void AppendTextCell(std::string& xml, int row, int column, const std::string& text)
{
    xml += "<c r=\"" + ColumnName(column) + std::to_string(row + 1) + "\" t=\"inlineStr\"><is><t>";
    xml += text;
    xml += "</t></is></c>";
}

void OpenRow(std::string& xml, int row)
{
    xml += "<row r=\"" + std::to_string(row + 1) + "\">";
}

// The two heading rows every list book opens with.
std::string SheetStart()
{
    std::string xml = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)";
    OpenRow(xml, 0);
    AppendTextCell(xml, 0, 0, ExcelImportNote().toStdString());
    xml += "</row>";
    OpenRow(xml, 1);
    const QStringList headings = ExcelImportHeadings();
    for (int c = 0; c < headings.size(); ++c)
        AppendTextCell(xml, 1, c, headings[c].toStdString());
    xml += "</row>";
    return xml;
}

std::string SheetEnd()
{
    return "</sheetData></worksheet>";
}

std::string HostileSheet()
{
    std::string xml = SheetStart();
    for (int r = 2; r < kHostileRows + 2; ++r) {
        OpenRow(xml, r);
        for (int c = 0; c < 5; ++c) {
            std::string digits;
            digits.reserve(kHostileDigits);
            const std::string block = std::to_string(1000000000 + r * 5 + c);
            while (digits.size() < size_t(kHostileDigits))
                digits += block;
            digits.resize(kHostileDigits);
            AppendTextCell(xml, r, c, digits);
        }
        xml += "</row>";
    }
    return xml + SheetEnd();
}

std::string FarValueSheet()
{
    std::string xml = SheetStart();
    OpenRow(xml, 1048575);
    AppendTextCell(xml, 1048575, 4, "123456");
    xml += "</row>";
    return xml + SheetEnd();
}

bool AddPart(zip_t* archive, const char* name, const std::string& bytes)
{
    void* copy = malloc(bytes.size());
    memcpy(copy, bytes.data(), bytes.size());
    zip_source_t* source = zip_source_buffer(archive, copy, bytes.size(), 1);
    return source && zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8) >= 0;
}

QString WriteBook(const char* name, const std::string& sheet)
{
    const QString path = Scratch().filePath(QString::fromLatin1(name));
    int error = 0;
    zip_t* archive = zip_open(path.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    const std::string parts[] = {ContentTypes(), PackageRels(), Workbook(), WorkbookRels(), sheet};
    for (size_t i = 0; i < std::size(kParts); ++i)
        AddPart(archive, kParts[i], parts[i]);
    zip_close(archive);
    return path;
}

QString ListBook()
{
    const QString path = Scratch().filePath(QStringLiteral("list.xlsx"));
    WriteListBook(path, kListRows);
    return path;
}

enum class Book { Hostile, FarValue, List };

QString BookPath(Book book)
{
    static const QString hostile = WriteBook("hostile.xlsx", HostileSheet());
    static const QString far = WriteBook("far.xlsx", FarValueSheet());
    static const QString list = ListBook();
    return book == Book::Hostile ? hostile : book == Book::FarValue ? far : list;
}

// The parts an import reads, inflated and parsed, and nothing else.
void BareParse(benchmark::State& state, Book book)
{
    const std::string path = BookPath(book).toStdString();
    for (auto _ : state)
        InflateAndParse(path, {"xl/workbook.xml", "xl/_rels/workbook.xml.rels", "xl/sharedStrings.xml",
                               "xl/styles.xml", "xl/worksheets/sheet1.xml"});
}

void CaptureImport(benchmark::State& state, Book book)
{
    const QString path = BookPath(book);
    for (auto _ : state) {
        QList<InvoiceElementInfo> rows;
        if (ReadExcelImportRows(path, rows) != 0)
            state.SkipWithError("book not read");
        benchmark::DoNotOptimize(rows.size());
    }
}

void PurchaseImport(benchmark::State& state, Book book)
{
    const QString path = BookPath(book);
    for (auto _ : state) {
        QList<InvoiceElementInfo> accepted;
        ExcelRowList rejected;
        if (CDlgBillInput_ExcelInput::ReadExcelRows(path, accepted, rejected) != 0)
            state.SkipWithError("book not read");
        benchmark::DoNotOptimize(rejected.size());
    }
}

// Repetitions of one or more iterations: the far-value book takes tens of microseconds, so its
// repetitions run it often enough to time.
void Register(const char* name, void (*run)(benchmark::State&, Book), Book book, int iterations = 1)
{
    benchmark::RegisterBenchmark(name, run, book)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(iterations)
        ->Repetitions(6);
}

} // namespace

int main(int argc, char** argv)
{
    // Freed memory stays in the heap on both sides: neither pays for fresh pages from the kernel,
    // and the order the benchmarks run in does not shift the figures.
    mallopt(M_MMAP_THRESHOLD, 512 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
    Register("hostile capture", CaptureImport, Book::Hostile);
    Register("hostile purchase", PurchaseImport, Book::Hostile);
    Register("hostile parse", BareParse, Book::Hostile);
    Register("far purchase", PurchaseImport, Book::FarValue, 500);
    Register("far parse", BareParse, Book::FarValue, 500);
    Register("list capture", CaptureImport, Book::List);
    Register("list parse", BareParse, Book::List);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter(
        {{"capture import of a hostile book vs raw parse", "hostile capture", "hostile parse"},
         {"purchase import of a hostile book vs raw parse", "hostile purchase", "hostile parse"},
         {"purchase import of a far-value book vs raw parse", "far purchase", "far parse"},
         {"capture import of 10^5 rows vs raw parse", "list capture", "list parse"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
