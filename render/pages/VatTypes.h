#pragma once

// The invoice types whose records carry goods lines: 1, 2, 4, 10, 11 and 14.
inline bool HasGoodsLines(int invoiceType)
{
    switch (invoiceType) {
    case 1:
    case 2:
    case 4:
    case 10:
    case 11:
    case 14:
        return true;
    default:
        return false;
    }
}
