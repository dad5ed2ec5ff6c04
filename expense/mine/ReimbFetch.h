#pragma once

#include "cloud/records/ReimbBillRecord.h"

#include <QList>
#include <QString>

// Requests of the employee's panes, run off the UI thread.

// The user's forms of one month; none when the request fails.
QList<ReimbBillRecord> FetchMonthForms(int uid, const QString& year, const QString& month);
