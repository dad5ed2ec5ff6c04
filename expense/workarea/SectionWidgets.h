#pragma once

#include <functional>

class QSplitter;
class QWidget;

// Gives a pane a white background.
void MakeWhite(QWidget* pane);
// The outer splitter filling a work area.
QSplitter* MakeOuterSplitter(QWidget* area);

// A splitter of the reimbursement work areas: thin white handles, panes never collapse.
QSplitter* MakeSplitter(int orientation, QWidget* parent);
// Gives a two-pane splitter of length `total` a first pane of `first`; the second takes the rest.
void SetFirstPane(QSplitter* splitter, int first, int total);

// The shortcuts of a reimbursement section, live anywhere inside it: Ctrl+Enter runs submit (or
// pass), Ctrl+P print when given, and Ctrl+N is swallowed.
void AddSectionShortcuts(QWidget* section, std::function<void()> submit, std::function<void()> print = {});
