// The Excel export writers over 10,000 invoices of 25 columns and 5 goods lines each: the invoice
// sheet (10,000 rows) and the goods sheet (50,000 rows), each beside a plain libxlsxwriter loop
// that writes the same cells, precomputed, in the same row-by-row (constant memory) mode and syncs
// its file as the writers' save does. The two
// sides take turns, one run each per repetition, so that a change in the machine's load falls on
// both alike, and each goes first in every other pair; two pairs warm up, then nine are timed.
// Ends with the ratios of the medians of the process's CPU time. The writers alone report the
// process's peak memory (peak_rss_MB): run one alone for its own figure
// (--benchmark_filter=BM_InvoiceWriter or BM_GoodsWriter).
#include "BenchClock.h"
#include "DiskSync.h"
#include "RatioReporter.h"
#include "manage/export/excel/CaptureGoodsSheetWriter.h"
#include "manage/export/excel/CaptureInvoiceSheetWriter.h"
#include "platform/workbook/WorkbookReader.h"
#include "platform/workbook/WorkbookWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <iostream>
#include <sstream>
#include <sys/resource.h>
#include <xlsxwriter.h>

namespace {

constexpr int kInvoices = 10000;
constexpr int kGoodsLines = 5;

QString BenchFolder()
{
    static QTemporaryDir folder;
    return folder.path();
}

InvoiceFieldItem Column(const QString& key, const QString& header)
{
    InvoiceFieldItem column;
    column.CloudName = key;
    column.FieldName = column.auxText = header;
    return column;
}

QList<InvoiceFieldItem> Columns()
{
    QList<InvoiceFieldItem> columns{Column("invoiceCode", "发票代码"),
                                    Column("invoiceNumber", "发票号码"),
                                    Column("billingDate", "开票日期"),
                                    Column("salesName", "销方名称"),
                                    Column("salesTaxNo", "销方税号"),
                                    Column("purchaserName", "购方名称"),
                                    Column("amountTax", "价税合计"),
                                    Column("totalAmount", "金额"),
                                    Column("totalTax", "税额"),
                                    Column("proportion", "抵扣率"),
                                    Column("deductionTax", "可抵扣税额"),
                                    Column("name", "报销人"),
                                    Column("state", "状态"),
                                    Column("collectionType", "采集方式"),
                                    Column("createTime", "录入时间"),
                                    Column("checkCode", "校验码"),
                                    Column("inputer", "录入人"),
                                    Column("examineState", "查验状态"),
                                    Column("costType", "费用类型"),
                                    Column("cause", "事由"),
                                    Column("remarks", "备注"),
                                    Column("taxRate", "税率"),
                                    Column("commodityName", "货物名称"),
                                    Column("isCheck", "是否查验")};
    InvoiceFieldItem goods = Column("invoiceLists", "货物明细");
    for (const auto& [key, label] : {std::pair{"commodityName", "货物名称"},
                                     {"quantity", "数量"},
                                     {"amount", "金额"},
                                     {"taxRate", "税率"},
                                     {"tax", "税额"}}) {
        InvoiceFieldDetail detail;
        detail.CloudName = key;
        detail.FieldName = label;
        goods.details.append(detail);
    }
    columns.append(goods);
    return columns;
}

ExcelExportJob MakeJob(bool byGoods)
{
    auto settings = std::make_shared<SystemSettingInfo>();
    settings->vecTaxRate = {TaxRateInfo{1, "0.13", 0}, TaxRateInfo{10, "0.03", 0}};
    ExcelExportJob job;
    job.columns = Columns();
    job.exportTemplate.invTypeList = QStringLiteral("1,10");
    job.exportTemplate.isByGoodsExport = byGoods;
    job.settings = settings;
    job.reimbursingUser = [](int) { return QStringLiteral("孙员工"); };
    QStringList lines;
    for (int k = 0; k < kGoodsLines; ++k)
        lines.append(
            QStringLiteral("commodityName:办公用品%1&0_0&quantity:2&0_0&amount:100.00&0_0&taxRate:0.13"
                           "&0_0&tax:13.00")
                .arg(k));
    for (int i = 0; i < kInvoices; ++i) {
        InvoiceRecord r;
        r.invoiceType = 1;
        r.vid = 1000 + i;
        r.inputType = 5;
        for (const InvoiceFieldItem& c : job.columns)
            r.fields.append(Column(c.CloudName, c.FieldName));
        for (InvoiceFieldItem& f : r.fields)
            f.value = f.CloudName == u"invoiceLists" ? lines.join("&&")
                                                     : QStringLiteral("%1-%2").arg(f.CloudName).arg(i);
        r.fields[6].value = QStringLiteral("1130.00");
        job.records.append(r);
    }
    return job;
}

template <typename Writer> bool WriteWithWriter(const ExcelExportJob& job, const QString& path)
{
    WorkbookWriter book(true); // as the export writes the capture sheets
    const int sheet = book.AddSheet(QStringLiteral("发票明细"));
    Writer writer(job, book, sheet);
    writer.Run();
    return book.Save(path);
}

struct PlainCell {
    int row, column;
    bool isText, isPercent;
    std::string text;
    double number;
};

// The cells the writer wrote, read back once.
std::vector<PlainCell> CellsOf(const QString& path)
{
    std::vector<PlainCell> cells;
    const auto book = WorkbookReader::Open(path);
    for (int r = 0; book && r < book->LastRow(); ++r)
        for (int c = 0; c < book->LastCol(); ++c) {
            if (book->Kind(r, c) == CellKind::Text)
                cells.push_back({r, c, true, false, book->Text(r, c).toStdString(), 0});
            else if (book->Kind(r, c) == CellKind::Number)
                cells.push_back({r, c, false, book->NumberFormat(r, c) == 9, {}, book->Number(r, c)});
        }
    return cells;
}

bool PlainLoop(const std::vector<PlainCell>& cells, const QString& path)
{
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* book = workbook_new_opt(path.toUtf8().constData(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(book, "发票明细");
    lxw_format* percent = workbook_add_format(book);
    format_set_num_format_index(percent, 9);
    for (const PlainCell& c : cells) {
        if (c.isText)
            worksheet_write_string(sheet, c.row, c.column, c.text.c_str(), nullptr);
        else
            worksheet_write_number(sheet, c.row, c.column, c.number, c.isPercent ? percent : nullptr);
    }
    // Synced as the writer's save syncs its file.
    return workbook_close(book) == LXW_NO_ERROR && disksync::SyncFileAndFolder(path.toStdString());
}

constexpr int kPairs = 9;
std::vector<std::string> g_ratioLines;

template <typename Writer> void BM_Writer(benchmark::State& state, bool byGoods)
{
    const ExcelExportJob job = MakeJob(byGoods);
    const QString path = BenchFolder() + (byGoods ? "/writer-goods.xlsx" : "/writer-invoices.xlsx");
    for (auto _ : state)
        if (!WriteWithWriter<Writer>(job, path))
            state.SkipWithError("save failed");
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MB"] = double(usage.ru_maxrss) / 1024.0;
}

// The writer over the job, then the plain loop over the cells the writer wrote, in turns.
template <typename Writer> void BM_WriterAndPlain(benchmark::State& state, bool byGoods, const char* what)
{
    const ExcelExportJob job = MakeJob(byGoods);
    const QString written = BenchFolder() + (byGoods ? "/writer-goods.xlsx" : "/writer-invoices.xlsx");
    const QString plain = BenchFolder() + "/plain.xlsx";
    if (!WriteWithWriter<Writer>(job, written))
        state.SkipWithError("save failed");
    const std::vector<PlainCell> cells = CellsOf(written);
    state.counters["cells"] = double(cells.size());
    benchclock::Laps ours, peer;
    int pair = 0;
    for (auto _ : state) {
        // Each side goes first in every other pair: what one run leaves behind (the heap, the
        // file cache) then falls on both alike.
        const bool writerFirst = pair++ % 2 == 0;
        std::pair<double, double> writerLap, plainLap;
        bool done = true;
        benchclock::Stopwatch watch;
        for (int turn = 0; turn < 2; ++turn)
            if ((turn == 0) == writerFirst) {
                done = WriteWithWriter<Writer>(job, written) && done;
                writerLap = watch.Lap();
            } else {
                done = PlainLoop(cells, plain) && done;
                plainLap = watch.Lap();
            }
        if (!done)
            state.SkipWithError("save failed");
        if (pair > 2) { // the first two pairs, one in each order, warm up
            ours.Add(writerLap);
            peer.Add(plainLap);
        }
    }
    state.counters["writer_cpu_ms"] = ours.CpuMedian();
    state.counters["plain_cpu_ms"] = peer.CpuMedian();
    std::ostringstream line;
    PrintRatioLine(line, what, ours.CpuMedian() / peer.CpuMedian());
    g_ratioLines.push_back(line.str());
}

void BM_InvoiceWriter(benchmark::State& state)
{
    BM_Writer<CaptureInvoiceSheetWriter>(state, false);
}
void BM_GoodsWriter(benchmark::State& state)
{
    BM_Writer<CaptureGoodsSheetWriter>(state, true);
}
void BM_InvoiceSheets(benchmark::State& state)
{
    BM_WriterAndPlain<CaptureInvoiceSheetWriter>(state, false, "xlsx invoice sheet vs libxlsxwriter");
}
void BM_GoodsSheets(benchmark::State& state)
{
    BM_WriterAndPlain<CaptureGoodsSheetWriter>(state, true, "xlsx goods sheet vs libxlsxwriter");
}

BENCHMARK(BM_InvoiceSheets)->Unit(benchmark::kMillisecond)->Iterations(kPairs + 2);
BENCHMARK(BM_GoodsSheets)->Unit(benchmark::kMillisecond)->Iterations(kPairs + 2);
BENCHMARK(BM_InvoiceWriter)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_GoodsWriter)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const std::string& line : g_ratioLines)
        std::cout << line;
    return 0;
}
