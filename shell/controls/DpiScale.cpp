/*
 * Holds the shared screen scale factor, 1.0 until start-up sets it.
 */
#include "shell/controls/DpiScale.h"

double g_dDpiScale = 1.0;
