#pragma once

#include "core/records/InvoiceRecord.h"
#include "render/kit/GoodsLines.h"

#include <QImage>
#include <QRect>
#include <QSize>

// Who exports a virtual image: the details dialog and the export engine draw type 8 as a field
// list, the reimbursement prints as a VAT form.
enum class VirtualImageCaller { Details, Expense };

// The management side's drawing of an invoice into a fresh white image of the given size.
// `link` receives where a goods-list link was drawn (empty when none).
QImage RenderVirtualInvoiceImage(const InvoiceRecord& record, const GoodsLines& goodsLines, const QSize& size,
                                 VirtualImageCaller caller, QRect* link = nullptr);
