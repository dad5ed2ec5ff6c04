#pragma once

class QDate;
class QTime;

// Excel date serials: days since 1899-12-31 with the phantom 29 February 1900 as day 60 (the
// 1900 system), or days since 1904-01-01 (the 1904 system); the fraction is the time of day.
namespace ExcelDates {

// The calendar date of serial; false for serials before the system's first day.
bool Unpack(double serial, bool date1904, int& year, int& month, int& day);
// The serial of a date and time (dates before 1 March 1900 keep the 1900 system's count).
double Serial(const QDate& date, const QTime& time, bool date1904);

} // namespace ExcelDates
