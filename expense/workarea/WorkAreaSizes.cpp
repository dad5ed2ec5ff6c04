/*
 * Scales the size by fixed fractions and truncates. For example, 1000 by 800 gives tree 150, title
 * 48, list 400 and lower row 376.
 */
#include "expense/workarea/WorkAreaSizes.h"

WorkAreaSizes ComputeWorkAreaSizes(int width, int height)
{
    WorkAreaSizes sizes;
    sizes.treeWidth = static_cast<int>(0.15 * width);
    sizes.titleHeight = static_cast<int>(0.06 * height);
    sizes.listWidth = static_cast<int>(0.4 * width);
    sizes.lowerRowHeight = static_cast<int>(0.47 * height);
    return sizes;
}
