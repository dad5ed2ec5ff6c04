#pragma once

class CListCtrlCl;

// The administration lists' header, row and text heights for the screen scale s: the bases
// (header 26, rows 24, texts 14) times 1 + 0.8 x (s - 1), all but the header height truncated.
// Applies them at once.
void ApplyAdminListMetrics(CListCtrlCl* list, double s);
// Sets a column to the larger of its widest cell and its heading.
void FitColumnToContents(CListCtrlCl* list, int column);
