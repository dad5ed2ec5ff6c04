/*
 * Maps invoice types to the paper of their form in PDF points, converted from millimetres; any
 * other type gets nothing.
 */
#include "manage/export/pdf/InvoicePageSizes.h"

namespace {

constexpr double Points(double millimetres)
{
    // There are 72 points per inch and 25.4 mm per inch, so 240 mm gives about 680.3 points.
    return millimetres * 72 / 25.4;
}

} // namespace

std::optional<InvoicePageSize> PageSizeOfType(int invoiceType)
{
    switch (invoiceType) {
    case 1:
    case 2:
    case 4:
    case 8:
    case 10:
    case 14:
        return InvoicePageSize{Points(240), Points(140), true};
    case 3:
    case 15:
        return InvoicePageSize{Points(241), Points(177), true};
    case 20:
        return InvoicePageSize{Points(90), Points(60), true};
    case 27:
        return InvoicePageSize{Points(238), Points(106), true};
    case 23:
        return InvoicePageSize{Points(110), Points(76), true};
    case 25:
        // Narrower than high, as its landscape flag of false states.
        return InvoicePageSize{Points(44), Points(127), false};
    case 11:
        return InvoicePageSize{Points(76), Points(177.8), false};
    default:
        return std::nullopt;
    }
}
