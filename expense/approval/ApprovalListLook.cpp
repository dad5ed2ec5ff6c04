/*
 * Styles an approver list and scales its header, row and font sizes by a damped screen factor,
 * then applies them.
 */
#include "expense/approval/ApprovalListLook.h"

#include "core/Folders.h"
#include "shell/controls/CListCtrlCl.h"

void ApplyApprovalListLook(CListCtrlCl* list, unsigned extraStyles)
{
    list->SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | extraStyles);
    // At g_dDpiScale 1.5, k is 1.4: rows 33, fonts 19 pixels.
    const double k = 1 + 0.8 * (g_dDpiScale - 1);
    CHeaderCtrlCl* header = list->GetHeaderCtrl();
    header->m_fHeight = static_cast<float>(26 * k);
    header->m_nTextHeight = static_cast<int>(14 * k);
    header->m_nTextWidth = 0;
    list->m_nRowHeight = static_cast<int>(24 * k);
    list->m_nFontHeight = static_cast<int>(14 * k);
    list->m_nFontWidth = 0;
    list->m_bShowSelAlways = true;
    list->ApplyMetrics();
}
