#pragma once

// The pane sizes of the two reimbursement work areas, from the section's width W and height H
// (truncated; the last column and row of every splitter take the rest).
struct WorkAreaSizes {
    int treeWidth = 0;      // first column of the outer splitter
    int titleHeight = 0;    // first row of the right splitter
    int listWidth = 0;      // first column of the lower splitter
    int lowerRowHeight = 0; // first row of section 4's lower-left and lower-right splitters
};

WorkAreaSizes ComputeWorkAreaSizes(int width, int height);
