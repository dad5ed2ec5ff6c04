#pragma once

#include "core/records/DeductInfo.h"
#include "core/records/ExportTemplateInfo.h"
#include "core/records/InvoiceRecord.h"

#include <QList>
#include <QStringList>

// Which invoices an Excel export writes: those whose type the template lists, and of the
// goods-line types only those with a goods line that the template's goods words (or, on the
// capture list, for template 3's type "10" the deduction rules) accept.
class CaptureExportFilter {
public:
    // The goods-line types of an export of checked invoices and of a month-tree node.
    static const QStringList& SelectionGoodsTypes();
    static const QStringList& TimeNodeGoodsTypes();
    // The goods-line types of the management view's exports.
    static const QStringList& ManageGoodsTypes();

    CaptureExportFilter(const ExportTemplateInfo& chosen, const QStringList& goodsTypes,
                        const QList<DeductInfo>& rules, bool deductionRules = true);

    // The kept records, in their order.
    QList<InvoiceRecord> Apply(const QList<InvoiceRecord>& records) const;

private:
    bool Keeps(const InvoiceRecord& record) const;
    bool LineQualifies(const QString& goodsName, const QString& typeEntry) const;

    const ExportTemplateInfo& m_template;
    const QStringList& m_goodsTypes;
    const QList<DeductInfo>& m_rules;
    QStringList m_typeEntries;
    QStringList m_words;
    bool m_bDeductionRules;
};
