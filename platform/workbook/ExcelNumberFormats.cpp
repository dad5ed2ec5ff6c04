/*
 * Decides whether a cell's number format shows a date or time, first by the built-in format ids
 * and then by scanning the format code itself. IsDateFormat scans the code only when it is not
 * empty, so an id outside the built-in ranges that has no code counts as a plain number.
 */
#include "platform/workbook/ExcelNumberFormats.h"

namespace ExcelNumberFormats {

bool IsDateFormat(int numFmtId, const QString& formatCode)
{
    const bool builtInDate = (numFmtId >= 14 && numFmtId <= 22) || (numFmtId >= 27 && numFmtId <= 36) ||
                             (numFmtId >= 45 && numFmtId <= 47) || (numFmtId >= 50 && numFmtId <= 58);
    return builtInDate || (!formatCode.isEmpty() && IsDateFormatCode(formatCode));
}

bool IsDateFormatCode(const QString& formatCode)
{
    bool quoted = false;
    int bracketDepth = 0;
    for (qsizetype i = 0; i < formatCode.size(); ++i) {
        const QChar c = formatCode.at(i);
        // Inside quotes every character is literal text, and only the closing quote ends that
        // state.
        if (quoted) {
            quoted = c != QLatin1Char('"');
            continue;
        }
        if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            ++i; // an escaped, padded or repeated character is shown, not interpreted
        } else if (c == QLatin1Char('[')) {
            ++bracketDepth;
        } else if (c == QLatin1Char(']')) {
            // An unmatched ']' leaves the depth at 0 instead of going negative, so in "]d" the d
            // still counts and the code is a date.
            bracketDepth = std::max(0, bracketDepth - 1);
        } else if (bracketDepth == 0 && QStringLiteral("ymdhsYMDHS").contains(c)) {
            return true;
        }
    }
    return false;
}

} // namespace ExcelNumberFormats
