#pragma once

#include <QString>
#include <cstdint>

// What a cell of a sheet holds, as the readers report it.
enum class CellKind : std::uint8_t { Empty, Number, Text, Boolean, Error };

// One cell read from a sheet. Dates are numbers (Excel serials in the book's date system) with
// isDate set; a boolean's number is 0 or 1. Packed small: a sheet holds hundreds of thousands.
struct WorkbookCell {
    QString text;
    double number = 0;
    int numberFormat = 0; // a number cell's format id in an .xlsx book (9 is "0%"); 0 otherwise
    CellKind kind = CellKind::Empty;
    bool isDate = false;
};
