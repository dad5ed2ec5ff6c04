#pragma once

#include <QString>

// The text rules of the user and company entry dialogs. Each must match the whole text, ASCII
// letters and digits only.

// name@label.abc or name@label.ab.cd, the domain in lower case.
bool IsValidUserEmail(const QString& email);
// 15, 17, 18 or 20 letters and digits.
bool IsValidDutyNo(const QString& dutyNo);
// 7 or 8 digits, optionally after an area code of 3 or 4 digits and a hyphen.
bool IsValidCompanyPhone(const QString& phone);
// Digits only (the empty text too).
bool IsValidAccountNo(const QString& accountNo);
