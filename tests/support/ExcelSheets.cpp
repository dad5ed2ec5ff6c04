/*
 * Builds workbook fixtures from a list of cells. For .xlsx it uses WorkbookWriter directly. For
 * .xls it generates a Perl script that calls Spreadsheet::WriteExcel and runs it with perl -e.
 */
#include "support/ExcelSheets.h"

#include "platform/workbook/WorkbookWriter.h"

#include <QProcess>

namespace qvtest {

// The column is the text's position in the list, so {"a", "", "c"} gives cells at columns 0 and 2.
QList<Cell> RowCells(int row, const QStringList& texts)
{
    QList<Cell> cells;
    for (int c = 0; c < texts.size(); ++c)
        if (!texts[c].isEmpty())
            cells.append({row, c, 't', texts[c]});
    return cells;
}

bool WriteXlsx(const QString& path, const QList<Cell>& cells)
{
    WorkbookWriter book;
    const int sheet = book.AddSheet(QStringLiteral("Sheet1"));
    const int date = book.AddNumberFormat(14);
    for (const Cell& cell : cells) {
        if (cell.kind == 'b')
            continue; // no blank cells in .xlsx books
        if (cell.kind == 't')
            book.WriteText(sheet, cell.row, cell.column, cell.text);
        else
            book.WriteNumber(sheet, cell.row, cell.column, cell.number, cell.kind == 'd' ? date : -1);
    }
    return book.Save(path);
}

bool WriteXls(const QString& path, const QList<Cell>& cells)
{
    // The script takes the output path as $ARGV[0], so the path itself is never spliced into the
    // script text.
    QString script = QStringLiteral("use utf8; use Spreadsheet::WriteExcel;"
                                    "my $book = Spreadsheet::WriteExcel->new($ARGV[0]) or die;"
                                    "my $sheet = $book->add_worksheet('Sheet1');"
                                    "my $date = $book->add_format(num_format => 'yyyy-mm-dd');");
    for (const Cell& cell : cells) {
        const QString at = QStringLiteral("%1, %2, ").arg(cell.row).arg(cell.column);
        if (cell.kind == 't')
            script += QStringLiteral("$sheet->write_string(%1'%2');").arg(at, cell.text);
        else if (cell.kind == 'n')
            script += QStringLiteral("$sheet->write_number(%1%2);").arg(at).arg(cell.number, 0, 'f', 2);
        else if (cell.kind == 'b')
            script += QStringLiteral("$sheet->write_blank(%1$date);").arg(at);
        else
            script += QStringLiteral("$sheet->write_number(%1%2, $date);").arg(at).arg(cell.number);
    }
    script += QStringLiteral("$book->close();");
    // execute returns perl's exit code, and a negative value when perl cannot start or crashes, so
    // any of these gives false.
    return QProcess::execute(QStringLiteral("perl"), {QStringLiteral("-e"), script, path}) == 0;
}

} // namespace qvtest
