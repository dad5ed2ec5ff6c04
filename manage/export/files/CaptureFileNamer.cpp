/*
 * Builds the target path of each exported capture file. It uses the template's naming fields for
 * the invoice type when there are any, and otherwise a stem with a running four-digit number.
 * Folder and stem are fixed once by the constructor. DefaultName advances the counter, while
 * CustomName joins truncated field values and then sanitises and fits the name. TargetFor picks
 * between them for each record.
 */
#include "manage/export/files/CaptureFileNamer.h"

#include "core/CodeTables.h"
#include "core/TextUtils.h"
#include "manage/export/ExportFieldText.h"
#include "manage/export/ExportFileNaming.h"
#include "manage/export/files/ExportFileOps.h"

namespace {

// Each field value is cut to 25 characters for images and 30 for PDFs, and the joined name to 128.
constexpr qsizetype kImageValueChars = 25;
constexpr qsizetype kPdfValueChars = 30;
constexpr qsizetype kMaxNameChars = 128;
// "commodityName:" before the first goods line's name.
constexpr qsizetype kGoodsNamePrefix = 14;

const QList<InvoiceFieldItem>* NamingFields(const FileExportJob& job, int invoiceType)
{
    // Null means default naming, which also covers naming by goods.
    if (!job.naming || job.naming->isByGoodsExport)
        return nullptr; // default naming
    const QString type = QString::number(invoiceType);
    // Template items hold the type as decimal text; an item with no fields counts as no naming.
    for (const ExportTemplateItem& item : job.naming->items)
        if (item.invoiceType == type)
            return item.fields.isEmpty() ? nullptr : &item.fields;
    return nullptr;
}

} // namespace

QString NamingFieldValue(const InvoiceRecord& record, const InvoiceFieldItem& field)
{
    QString value;
    // Record column text wins; otherwise the first field with that cloud name is used.
    if (GetRecordColumnText(value, record, field))
        return value;
    for (const InvoiceFieldItem& item : record.fields) {
        if (item.CloudName != field.CloudName)
            continue;
        if (field.CloudName == u"invoiceType")
            return GetInvoiceTypeName(item.value.toInt());
        if (field.CloudName == u"invoiceLists") {
            // Takes the first goods name, for example "笔" from "commodityName:笔&0_0&...", and
            // nothing when the separator comes at or before the prefix's end.
            const qsizetype end = item.value.indexOf(QStringLiteral("&0_0&"));
            return end > kGoodsNamePrefix ? item.value.mid(kGoodsNamePrefix, end - kGoodsNamePrefix)
                                          : QString();
        }
        return item.value;
    }
    return {};
}

CaptureFileNamer::CaptureFileNamer(const FileExportJob& job, Flavour flavour) : m_job(job), m_flavour(flavour)
{
    const qsizetype slash = job.chosenPath.lastIndexOf(u'/');
    // The folder keeps its trailing slash; with no slash it is empty and the stem is the whole
    // path.
    m_strFolder = job.chosenPath.left(slash + 1);
    m_strStem = job.proposedName ? MultiPageFileName() : job.chosenPath.mid(slash + 1);
    // Image stems drop everything from the first dot.
    if (flavour == Flavour::Images)
        m_strStem = m_strStem.section(u'.', 0, 0);
}

QString CaptureFileNamer::DefaultName()
{
    // Incremented first, so the third call gives the stem plus "0003".
    ++m_nRunning;
    return m_strFolder +
           FitExportName(m_strStem + QStringLiteral("%1").arg(m_nRunning, 4, 10, QLatin1Char('0')),
                         m_job.extension) +
           m_job.extension;
}

QString CaptureFileNamer::CustomName(const InvoiceRecord& record) const
{
    // Precondition: fields is non-null, which TargetFor checks before calling.
    const QList<InvoiceFieldItem>* fields = NamingFields(m_job, record.invoiceType);
    const qsizetype limit = m_flavour == Flavour::Images ? kImageValueChars : kPdfValueChars;
    QString name;
    // Empty values are skipped, but the separator follows any value that is not from the last
    // field.
    for (qsizetype j = 0; j < fields->size(); ++j) {
        const QString value = NamingFieldValue(record, fields->at(j));
        if (value.isEmpty())
            continue;
        name += value.left(limit);
        if (j < fields->size() - 1)
            name += u'_';
        if (name.size() >= kMaxNameChars)
            name.truncate(kMaxNameChars);
        SanitizeFileName(name);
    }
    return FitExportName(CleanFileName(name), m_job.extension);
}

QString CaptureFileNamer::TargetFor(const InvoiceRecord& record, int index)
{
    if (!NamingFields(m_job, record.invoiceType))
        return DefaultName();
    const QString name = CustomName(record);
    if (!name.isEmpty())
        return m_strFolder + name + m_job.extension;
    // Other flavours fall back to a fixed-prefix name numbered by index + 1 and the current
    // counter, which it does not advance.
    if (m_flavour == Flavour::PdfFiles)
        return DefaultName();
    return m_strFolder +
           QStringLiteral("未识别发票影像_%1_%2").arg(index + 1).arg(m_nRunning, 4, 10, QLatin1Char('0')) +
           m_job.extension;
}
