#pragma once

#include <QStringView>

// Checks of the texts of an invoice list row, done by hand: a cell holds up to 32,767 characters,
// and a pattern engine would copy and walk each of them.

// Only the ASCII digits 0 to 9 (true for an empty text).
bool IsAsciiDigits(QStringView text);
// Exactly count ASCII digits.
bool IsDigitsOfLength(QStringView text, qsizetype count);
// Four, two and two digits joined by "-", whatever their values.
bool IsDateShape(QStringView text);
// A real calendar day written yyyy-MM-dd, leap years included; the year 0000 is none.
bool IsCalendarDate(QStringView text);
// "0" or a whole number without a leading zero (at most 15 digits), then optionally "." and at
// most two decimals.
bool IsAmountText(QStringView text);
