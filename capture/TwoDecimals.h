#pragma once

#include <QString>

// A number as the C library's "%.2f" writes it: the exact binary value rounded to cents, ties to
// even, a negative zero signed.
QString TwoDecimalsText(double value);
