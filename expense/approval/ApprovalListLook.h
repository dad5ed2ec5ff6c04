#pragma once

class CListCtrlCl;

// The look of the approver's lists (the invoice list and the fee grid), scaled with the screen:
// header 26, fonts 14 and rows 24 pixels at 96 dpi, grid lines and whole-row selection.
void ApplyApprovalListLook(CListCtrlCl* list, unsigned extraStyles = 0);
