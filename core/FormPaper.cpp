/*
 * Looks an invoice type up in a table of form papers in millimetres and converts the match to
 * inches.
 */
#include "core/FormPaper.h"

namespace {

constexpr double kMmPerInch = 25.4;

struct PaperRow {
    int type;
    double widthMm, heightMm;
};

// Forms with a paper of their own.
constexpr PaperRow kPapers[] = {
    {3, 241, 177}, {15, 241, 177},  {20, 90, 60},  {27, 238, 106},
    {25, 44, 127}, {11, 76, 177.8}, {23, 110, 76},
};

} // namespace

QSizeF FormPaperInches(int invoiceType)
{
    for (const PaperRow& row : kPapers)
        if (row.type == invoiceType)
            return {row.widthMm / kMmPerInch, row.heightMm / kMmPerInch};
    // The default 240 x 140 mm, about 9.45 x 5.51 inches.
    return {240 / kMmPerInch, 140 / kMmPerInch};
}
