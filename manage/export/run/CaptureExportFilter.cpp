/*
 * Filters capture records for an export template by invoice type and goods names. A record must
 * match one of the template's type entries. Types in the goods list must also have an invoice line
 * whose goods name passes LineQualifies, which applies either the deduction rules or the
 * template's export words. The three static lists are alternative sets of goods-line types.
 */
#include "manage/export/run/CaptureExportFilter.h"

#include "core/TextUtils.h"
#include "manage/export/ExportFieldText.h"

namespace {

// The value of a line's first "commodityName" cell: the text between its first ":" and the next.
QString GoodsName(const QString& line)
{
    // Cells are separated by "&0_0&", and each cell splits on ':' into key and value. A line
    // without a commodityName cell gives an empty name.
    for (const QString& cell : SplitString(QStringLiteral("&0_0&"), line)) {
        const QStringList pieces = SplitString(QStringLiteral(":"), cell);
        if (pieces.value(0) == u"commodityName")
            return pieces.value(1);
    }
    return {};
}

} // namespace

const QStringList& CaptureExportFilter::SelectionGoodsTypes()
{
    // Built once on the first call and returned by reference afterwards.
    static const QStringList types{"1",  "2",  "4",  "10", "11", "8",  "14", "21",
                                   "24", "36", "38", "83", "9",  "91", "92"};
    return types;
}

const QStringList& CaptureExportFilter::TimeNodeGoodsTypes()
{
    static const QStringList types{"1", "2", "4", "10", "11", "8", "14", "21"};
    return types;
}

const QStringList& CaptureExportFilter::ManageGoodsTypes()
{
    static const QStringList types{"1", "2", "4", "10", "11"};
    return types;
}

// The type list is split on ',' and the export rules on '#' once here, so Keeps does not parse
// them again for each record.
CaptureExportFilter::CaptureExportFilter(const ExportTemplateInfo& chosen, const QStringList& goodsTypes,
                                         const QList<DeductInfo>& rules, bool deductionRules)
    : m_template(chosen), m_goodsTypes(goodsTypes), m_rules(rules),
      m_typeEntries(SplitString(QStringLiteral(","), chosen.invTypeList)),
      m_words(SplitString(QStringLiteral("#"), chosen.exportRules)), m_bDeductionRules(deductionRules)
{
}

QList<InvoiceRecord> CaptureExportFilter::Apply(const QList<InvoiceRecord>& records) const
{
    QList<InvoiceRecord> kept;
    for (const InvoiceRecord& record : records)
        if (Keeps(record))
            kept.append(record);
    return kept;
}

bool CaptureExportFilter::Keeps(const InvoiceRecord& record) const
{
    // Entries are matched by integer value, and only the first entry equal to the type is used
    // afterwards.
    const auto entry = std::find_if(m_typeEntries.begin(), m_typeEntries.end(),
                                    [&record](const QString& t) { return _wtoi(t) == record.invoiceType; });
    if (entry == m_typeEntries.end())
        return false;
    // Type entries are compared as written: "01" is no goods-line type.
    if (!m_goodsTypes.contains(*entry))
        return true;
    QString goods;
    GetExportFieldText(QStringLiteral("invoiceLists"), goods, record.fields);
    // The lines of the invoiceLists field are split on "&&"; when no line qualifies, the record is
    // dropped.
    for (const QString& line : SplitString(QStringLiteral("&&"), goods))
        if (LineQualifies(GoodsName(line), *entry))
            return true;
    return false;
}

bool CaptureExportFilter::LineQualifies(const QString& goodsName, const QString& typeEntry) const
{
    // This branch applies only with deduction rules on, template id 3 and type entry "10". It
    // rejects goods names containing the fixed excluded phrase and requires some rule's "one" text
    // within the name.
    if (m_bDeductionRules && m_template.id == 3 && typeEntry == u"10")
        return !goodsName.contains(QStringLiteral("货物运输")) &&
               std::any_of(m_rules.begin(), m_rules.end(),
                           [&goodsName](const DeductInfo& rule) { return goodsName.contains(rule.one); });
    // Without export words every line qualifies, even one with an empty goods name.
    return m_words.isEmpty() || std::any_of(m_words.begin(), m_words.end(),
                                            [&goodsName](const QString& w) { return goodsName.contains(w); });
}
