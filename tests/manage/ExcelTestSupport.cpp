/*
 * Builds the fixtures for the Excel export tests: flattened detail text, invoice records, template
 * columns, tax-rate and deduction entries, and a job that carries its own settings. MakeJob
 * bundles records and columns with a new settings object. ExportAndRead then runs the capture or
 * the management export into a fresh temporary folder and reopens the saved book. FirstSheetName
 * reads the sheet list straight from the package's workbook part.
 */
#include "ExcelTestSupport.h"

#include "ManageTestSupport.h"
#include "manage/export/excel/ExcelExport.h"
#include "platform/workbook/XlsxPackage.h"
#include "support/Sandbox.h"

#include <QRegularExpression>

namespace qvtest {

QString FlatLines(std::initializer_list<QStringList> lines)
{
    QStringList rows;
    // Cells of a line are joined by "&0_0&" and lines by "&&", so {{"a:1","b:2"},{"a:3"}} becomes
    // "a:1&0_0&b:2&&a:3".
    for (const QStringList& cells : lines)
        rows.append(cells.join(QStringLiteral("&0_0&")));
    return rows.join(QStringLiteral("&&"));
}

InvoiceRecord Invoice(int type, const QList<InvoiceFieldItem>& fields, int vid, int inputType)
{
    InvoiceRecord r;
    r.invoiceType = type;
    r.fields = fields;
    r.vid = vid;
    r.inputType = inputType;
    return r;
}

QList<InvoiceFieldItem> Columns(std::initializer_list<std::pair<const char*, const char*>> keysAndHeaders)
{
    QList<InvoiceFieldItem> columns;
    for (const auto& [key, header] : keysAndHeaders) {
        // The goods-list key becomes a column with four fixed goods sub-columns rather than a
        // plain field, and the given header goes into both its field name and auxText.
        if (QLatin1String(key) == QLatin1String("invoiceLists")) {
            InvoiceFieldItem list = GoodsList({{"commodityName", "货物名称"},
                                               {"quantity", "数量"},
                                               {"amount", "金额"},
                                               {"taxRate", "税率"}});
            list.FieldName = list.auxText = QString::fromUtf8(header);
            columns.append(list);
        } else {
            columns.append(Field(QString::fromUtf8(key), QString::fromUtf8(header)));
        }
    }
    return columns;
}

ExcelExportJob MakeJob(const QList<InvoiceRecord>& records, const QList<InvoiceFieldItem>& columns,
                       const QString& invTypeList, const QList<TaxRateInfo>& rates,
                       const QList<DeductInfo>& rules, bool byGoods)
{
    auto settings = std::make_shared<SystemSettingInfo>();
    settings->vecTaxRate = rates;
    settings->vecDeduct = rules;
    // The type table holds only type 1, with no fields.
    settings->vecInvoiceType = {InvoiceType(QStringLiteral("增值税专用发票"), 1, {})};
    ExcelExportJob job;
    job.records = records;
    job.columns = columns;
    job.exportTemplate.invTypeList = invTypeList;
    job.exportTemplate.isByGoodsExport = byGoods;
    job.settings = settings;
    return job;
}

TaxRateInfo Rate(int type, const char* proportion, double factor)
{
    return TaxRateInfo{type, QString::fromUtf8(proportion), factor};
}

DeductInfo Rule(int use, const char* one, QStringList two)
{
    return DeductInfo{use, QString::fromUtf8(one), two};
}

std::unique_ptr<WorkbookReader> ExportAndRead(const ExcelExportJob& job, bool management)
{
    const QString path = MakeTempFolder(QStringLiteral("excel")) + QStringLiteral("/book.xlsx");
    // The management flag picks ExportExcel, otherwise ExportToExcel; both get a null third
    // argument.
    const bool saved = management ? ExportExcel(job, path, nullptr) : ExportToExcel(job, path, nullptr);
    // A failed save yields null instead of opening whatever may already lie at the path.
    return saved ? WorkbookReader::Open(path) : nullptr;
}

QString FirstSheetName(const QString& path)
{
    const auto package = XlsxPackage::Open(path);
    std::string xml;
    if (!package || !package->Read("xl/workbook.xml", xml))
        return {};
    // Only the first sheet element's name is captured; an empty string comes back when there is
    // none, or when the package or its workbook part can't be read.
    const auto match =
        QRegularExpression(QStringLiteral("<sheet name=\"([^\"]*)\"")).match(QString::fromStdString(xml));
    return match.captured(1);
}

} // namespace qvtest
