#pragma once

#include <QString>

// What a cell of a sheet holds, as the readers report it.
enum class CellKind { Empty, Number, Text, Boolean, Error };

// One cell read from a sheet. Dates are numbers (Excel serials in the book's date system) with
// isDate set; a boolean's number is 0 or 1.
struct WorkbookCell {
    CellKind kind = CellKind::Empty;
    double number = 0;
    QString text;
    bool isDate = false;
    int numberFormat = 0; // a number cell's format id in an .xlsx book (9 is "0%"); 0 otherwise
};
