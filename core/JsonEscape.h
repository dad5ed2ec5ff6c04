#pragma once

#include <QString>

// The one escaper for JSON that the program writes by hand (where member order matters to the
// peer, so a sorting writer cannot be used): "\"" and "\\" are escaped, control characters become
// \b \f \n \r \t or \u00XX. Everything else, Chinese text included, stays as it is.
QString JsonEscape(const QString& text);

// text escaped and between double quotes: a complete JSON string value.
inline QString JsonQuote(const QString& text)
{
    return u'"' + JsonEscape(text) + u'"';
}
