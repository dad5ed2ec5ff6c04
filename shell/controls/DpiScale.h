#pragma once

// The screen scale factor: the screen's logical dots per inch / 96 when that is above 1.0,
// else 1.0. Start-up sets it once; layouts multiply their pixel sizes by it.
extern double g_dDpiScale;
