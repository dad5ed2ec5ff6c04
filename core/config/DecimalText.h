#pragma once

#include <QString>

// The decimal value at the start of a text, as the settings files have always been read: leading
// blanks, an optional sign, then digits up to the first other character; 0 when there are none.
int DecimalValue(const QString& text);
