/*
 * Scales an administration list's header, rows and fonts by a damped screen scale, and widens
 * columns to fit their contents.
 */
#include "admin/users/AdminListMetrics.h"

#include "shell/controls/CListCtrlCl.h"

#include <algorithm>

void ApplyAdminListMetrics(CListCtrlCl* list, double s)
{
    // Damps the scale: s = 1.5 gives f = 1.4, so rows are 33 and texts 19 high.
    const double f = 1 + 0.8 * (s - 1);
    list->m_Header.m_fHeight = static_cast<float>(26 * f);
    list->m_Header.m_nTextHeight = static_cast<int>(14 * f);
    list->m_nRowHeight = static_cast<int>(24 * f);
    list->m_nFontHeight = static_cast<int>(14 * f);
    list->m_nFontWidth = 0;
    list->m_Header.viewport()->update();
    list->ApplyMetrics();
}

void FitColumnToContents(CListCtrlCl* list, int column)
{
    // Cells and heading are measured in separate autosize passes; the first width must be saved
    // because the heading pass replaces it.
    list->SetColumnWidth(column, LVSCW_AUTOSIZE);
    const int cells = list->GetColumnWidth(column);
    list->SetColumnWidth(column, LVSCW_AUTOSIZE_USEHEADER);
    list->SetColumnWidth(column, std::max(cells, list->GetColumnWidth(column)));
}
