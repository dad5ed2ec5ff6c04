#pragma once

#include "core/records/InvoiceRecord.h"
#include "render/kit/GoodsLines.h"

// What a virtual image is drawn from: the record and its goods lines, by value.
struct VirtualInvoice {
    InvoiceRecord record;
    GoodsLines goodsLines;
};
