#include "platform/workbook/WorkbookWriter.h"

#include "core/Folders.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cstdio>
#include <xlsxwriter.h>

namespace {

// Cuts text to at most limit UTF-16 units without splitting a surrogate pair.
QString CutText(const QString& text, int limit)
{
    qsizetype end = limit;
    if (end > 0 && text.at(end - 1).isHighSurrogate())
        --end;
    return text.left(end);
}

class LxwBook {
public:
    LxwBook(const QString& file, const QString& scratch)
        : m_scratch(QDir::toNativeSeparators(scratch).toUtf8())
    {
        lxw_workbook_options options{};
        options.constant_memory = LXW_FALSE;
        options.tmpdir = m_scratch.data();
        m_book = workbook_new_opt(QFile::encodeName(file).constData(), &options);
    }
    ~LxwBook()
    {
        if (m_book)
            workbook_close(m_book);
    }
    LxwBook(const LxwBook&) = delete;
    LxwBook& operator=(const LxwBook&) = delete;
    lxw_workbook* get() const { return m_book; }
    // Writes the file and frees the book: true when it was written without error.
    bool Close()
    {
        const lxw_error error = workbook_close(m_book);
        m_book = nullptr;
        return error == LXW_NO_ERROR;
    }

private:
    QByteArray m_scratch;
    lxw_workbook* m_book = nullptr;
};

} // namespace

int WorkbookWriter::AddSheet(const QString& name)
{
    m_sheets.push_back(name.toStdString());
    return int(m_sheets.size()) - 1;
}

int WorkbookWriter::AddNumberFormat(int builtInFormat)
{
    m_formats.push_back(builtInFormat);
    return int(m_formats.size()) - 1;
}

void WorkbookWriter::WriteText(int sheet, int row, int column, const QString& text)
{
    QString kept = text;
    if (text.size() > kMaxCellText) {
        kept = CutText(text, kMaxCellText);
        WriteLog(GetLogFilePath(),
                 QStringLiteral("WorkbookWriter: text of %1 characters cut to %2 at row %3, column %4")
                     .arg(text.size())
                     .arg(kept.size())
                     .arg(row)
                     .arg(column));
    }
    m_cells.push_back(Cell{sheet, row, column, true, kept.toStdString(), 0, -1});
}

void WorkbookWriter::WriteNumber(int sheet, int row, int column, double value, int format)
{
    m_cells.push_back(Cell{sheet, row, column, false, {}, value, format});
}

void WorkbookWriter::MergeCells(int sheet, int firstRow, int firstColumn, int lastRow, int lastColumn)
{
    m_merges.push_back(Merge{sheet, firstRow, firstColumn, lastRow, lastColumn});
}

bool WorkbookWriter::Save(const QString& path) const
{
    const QFileInfo target(path);
    QTemporaryFile temporary(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                             QStringLiteral(".XXXXXX"));
    if (!temporary.open()) {
        WriteLog(GetLogFilePath(),
                 QStringLiteral("WorkbookWriter: cannot write into %1").arg(target.absolutePath()));
        return false;
    }
    temporary.close();
    if (!WriteBook(temporary.fileName())) {
        WriteLog(GetLogFilePath(), QStringLiteral("WorkbookWriter: writing %1 failed").arg(path));
        return false;
    }
    // The temporary file is private; the book itself is an ordinary file of the user's.
    temporary.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                             QFileDevice::ReadOther);
    if (std::rename(QFile::encodeName(temporary.fileName()).constData(),
                    QFile::encodeName(path).constData()) != 0) {
        WriteLog(GetLogFilePath(), QStringLiteral("WorkbookWriter: cannot replace %1").arg(path));
        return false;
    }
    temporary.setAutoRemove(false);
    return true;
}

bool WorkbookWriter::WriteBook(const QString& file) const
{
    LxwBook book(file, GetTempWorkDir());
    if (!book.get())
        return false;
    std::vector<lxw_worksheet*> sheets;
    for (const std::string& name : m_sheets) {
        lxw_worksheet* sheet = workbook_add_worksheet(book.get(), name.empty() ? nullptr : name.c_str());
        if (!sheet)
            return false;
        sheets.push_back(sheet);
    }
    std::vector<lxw_format*> formats;
    for (const int builtIn : m_formats) {
        lxw_format* format = workbook_add_format(book.get());
        format_set_num_format_index(format, uint8_t(builtIn));
        formats.push_back(format);
    }
    const auto sheetAt = [&sheets](int index) {
        return index >= 0 && size_t(index) < sheets.size() ? sheets[index] : nullptr;
    };
    // Merges first: the cells written afterwards keep their values inside a merged range.
    for (const Merge& m : m_merges) {
        lxw_worksheet* sheet = sheetAt(m.sheet);
        if (!sheet ||
            worksheet_merge_range(sheet, lxw_row_t(m.firstRow), lxw_col_t(m.firstColumn),
                                  lxw_row_t(m.lastRow), lxw_col_t(m.lastColumn), "", nullptr) != LXW_NO_ERROR)
            return false;
    }
    for (const Cell& c : m_cells) {
        lxw_worksheet* sheet = sheetAt(c.sheet);
        if (!sheet)
            return false;
        lxw_format* format = c.format >= 0 && size_t(c.format) < formats.size() ? formats[c.format] : nullptr;
        const lxw_error error =
            c.isText ? worksheet_write_string(sheet, lxw_row_t(c.row), lxw_col_t(c.column), c.text.c_str(),
                                              nullptr)
                     : worksheet_write_number(sheet, lxw_row_t(c.row), lxw_col_t(c.column), c.number, format);
        if (error != LXW_NO_ERROR)
            return false;
    }
    return book.Close();
}

QString XlsxNameFor(const QString& path)
{
    if (path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        return path;
    if (path.endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive))
        return path.chopped(4) + QStringLiteral(".xlsx");
    return path + QStringLiteral(".xlsx");
}
