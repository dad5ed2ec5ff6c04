#pragma once

#include <QString>

// Dates the store writes follow China Standard Time (UTC+8), whatever the computer's zone.
QString StoreToday(); // "yyyy-MM-dd"
