#pragma once

// The resolution CDib::Load reports for what a file states: one outside 75..1200 dpi across
// counts as the 300 dpi of a file that states none.
void NormalizeFileDpi(int& xDpi, int& yDpi);
