/*
 * Lays out a form's detail table page and sizes its scroll range from where the layout puts the
 * signature line.
 */
#include "expense/pages/CPageBillinputReimDetail.h"

#include "core/CodeTables.h"
#include "core/config/SystemSettingInfo.h"
#include "expense/forms/DetailTableLayout.h"
#include "expense/forms/ReimbMetrics.h"

CPageBillinputReimDetail::CPageBillinputReimDetail(QWidget* parent) : ReimbScrollPage(parent)
{
    setObjectName(QStringLiteral("CPageBillinputReimDetail"));
}

void CPageBillinputReimDetail::SetData(ReimbBillRecord record)
{
    m_record = std::move(record);
    m_record.invoices.removeIf([](const InvoiceRecord& r) { return r.invoiceType == kInvoiceAttachment; });
    if (m_record.createTime.size() >= 10)
        m_record.createTime.truncate(10);
    // A first estimate before layout: 20 px per invoice plus six rows and a fifth of the viewport,
    // so 10 invoices in a 500 px viewport give 420.
    SetContentHeight(static_cast<int>(20 * (m_record.invoices.size() + 6) + 0.2 * viewport()->height()));
    Relayout();
}

ReimbDrawList CPageBillinputReimDetail::Layout()
{
    const DeviceMetrics metrics(viewport());
    int signatureTop = 0;
    ReimbDrawList list = LayoutDetailTable(m_record, g_SystemSetting, GdiRect::fromQRect(viewport()->rect()),
                                           ScrollPosition(), metrics, &signatureTop);
    // Layout then resets it to the signature's top plus the scroll offset, an 80 px margin and a
    // fifth of the viewport.
    const int height = static_cast<int>(signatureTop + ScrollPosition() + 80 + 0.2 * viewport()->height());
    SetContentHeight(height);
    return list;
}
