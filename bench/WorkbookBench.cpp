// The workbook adapter next to the libraries under it: writing 10,000 rows of 25 cells through
// WorkbookWriter and through libxlsxwriter directly, each file synced to the disk as the adapter
// syncs it (aim: ratio at most 1.5), and reading and
// checking a 10,000-row invoice list next to a bare inflate and XML parse of the same parts.
#include "BarePartsParse.h"
#include "DiskSync.h"
#include "ListBook.h"
#include "RatioReporter.h"
#include "capture/ExcelImportRows.h"
#include "platform/workbook/WorkbookWriter.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <pugixml.hpp>
#include <xlsxwriter.h>
#include <zip.h>

namespace {

constexpr int kRows = 10000;
constexpr int kColumns = 25;

QTemporaryDir& Scratch()
{
    static QTemporaryDir dir;
    return dir;
}

QString CellText(int row, int column)
{
    return QStringLiteral("文本%1-%2").arg(row).arg(column);
}

void BM_AdapterWrite(benchmark::State& state)
{
    const QString path = Scratch().filePath(QStringLiteral("adapter.xlsx"));
    for (auto _ : state) {
        WorkbookWriter book;
        const int sheet = book.AddSheet(QStringLiteral("错误数据"));
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c)
                c % 2 ? book.WriteNumber(sheet, r, c, r * 0.5 + c)
                      : book.WriteText(sheet, r, c, CellText(r, c));
        benchmark::DoNotOptimize(book.Save(path));
    }
}

void BM_LibxlsxwriterWrite(benchmark::State& state)
{
    const std::string path = Scratch().filePath(QStringLiteral("direct.xlsx")).toStdString();
    for (auto _ : state) {
        lxw_workbook* book = workbook_new(path.c_str());
        lxw_worksheet* sheet = workbook_add_worksheet(book, "错误数据");
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c) {
                if (c % 2)
                    worksheet_write_number(sheet, r, c, r * 0.5 + c, nullptr);
                else
                    worksheet_write_string(sheet, r, c, CellText(r, c).toUtf8().constData(), nullptr);
            }
        benchmark::DoNotOptimize(workbook_close(book));
        disksync::SyncFileAndFolder(path); // as the adapter's save does
    }
}

// An invoice list: the two heading rows, then rows that pass every rule.
QString ListBook()
{
    const QString path = Scratch().filePath(QStringLiteral("list.xlsx"));
    if (QFile::exists(path))
        return path;
    WriteListBook(path, kRows);
    return path;
}

void BM_ReadAndCheck(benchmark::State& state)
{
    const QString path = ListBook();
    for (auto _ : state) {
        QList<InvoiceElementInfo> rows;
        ReadExcelImportRows(path, rows);
        if (rows.size() != kRows)
            state.SkipWithError("rows lost");
    }
}

void BM_BareInflateAndParse(benchmark::State& state)
{
    const std::string path = ListBook().toStdString();
    for (auto _ : state)
        InflateAndParse(path, {"xl/workbook.xml", "xl/_rels/workbook.xml.rels", "xl/sharedStrings.xml",
                               "xl/styles.xml", "xl/worksheets/sheet1.xml"});
}

} // namespace

// Warmed up so that neither side pays for the first growth of the heap.
BENCHMARK(BM_AdapterWrite)->Unit(benchmark::kMillisecond)->MinWarmUpTime(1)->MinTime(2);
BENCHMARK(BM_LibxlsxwriterWrite)->Unit(benchmark::kMillisecond)->MinWarmUpTime(1)->MinTime(2);
BENCHMARK(BM_ReadAndCheck)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareInflateAndParse)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter(
        {{"adapter write / libxlsxwriter", "BM_AdapterWrite", "BM_LibxlsxwriterWrite"},
         {"read and check / bare inflate and parse", "BM_ReadAndCheck", "BM_BareInflateAndParse"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
