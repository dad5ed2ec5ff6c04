#include "platform/workbook/WorkbookWriter.h"

#include "core/FileReplacement.h"
#include "core/Folders.h"
#include "core/Utf8Text.h"

#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryFile>
#include <algorithm>
#include <cstring>
#include <vector>
#include <xlsxwriter.h>

namespace {

// Cuts text to at most limit UTF-16 units without splitting a surrogate pair.
QStringView CutText(QStringView text, int limit)
{
    qsizetype end = limit;
    if (end > 0 && text.at(end - 1).isHighSurrogate())
        --end;
    return text.left(end);
}

void Log(const QString& text)
{
    WriteLog(GetLogFilePath(), QStringLiteral("WorkbookWriter: ") + text);
}

// Copies the whole of source into the open file target.
bool CopyInto(const QString& source, QFile& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    char chunk[1 << 16];
    for (;;) {
        const qint64 n = in.read(chunk, sizeof chunk);
        if (n < 0)
            return false;
        if (n == 0)
            return target.flush();
        if (target.write(chunk, n) != n)
            return false;
    }
}

} // namespace

// The libxlsxwriter book being filled. It is written on close into a private scratch file, from
// which Save copies it beside its target: the target's name is not known while cells arrive.
class WorkbookWriter::Book {
public:
    explicit Book(bool rowByRow) : m_tmpdir(QFile::encodeName(GetTempWorkDir()))
    {
        QTemporaryFile scratch(GetTempWorkDir() + QStringLiteral("workbook-XXXXXX.xlsx"));
        if (!scratch.open()) {
            Log(QStringLiteral("cannot make a scratch file in %1").arg(GetTempWorkDir()));
            return;
        }
        scratch.setAutoRemove(false);
        m_scratch = scratch.fileName();
        lxw_workbook_options options{};
        options.constant_memory = rowByRow ? LXW_TRUE : LXW_FALSE;
        options.tmpdir = m_tmpdir.data();
        m_lxw = workbook_new_opt(QFile::encodeName(m_scratch).constData(), &options);
    }
    ~Book()
    {
        if (m_lxw)
            lxw_workbook_free(m_lxw);
        if (!m_scratch.isEmpty())
            QFile::remove(m_scratch);
    }
    Book(const Book&) = delete;
    Book& operator=(const Book&) = delete;

    int AddSheet(const QString& name)
    {
        lxw_worksheet* sheet = nullptr;
        if (Open()) {
            const QByteArray utf8 = name.toUtf8();
            sheet = workbook_add_worksheet(m_lxw, utf8.isEmpty() ? nullptr : utf8.constData());
        }
        m_failed = m_failed || !sheet;
        m_sheets.push_back(sheet);
        return int(m_sheets.size()) - 1;
    }
    int AddNumberFormat(int builtInFormat)
    {
        lxw_format* format = Open() ? workbook_add_format(m_lxw) : nullptr;
        if (format)
            format_set_num_format_index(format, uint8_t(builtInFormat));
        m_formats.push_back(format);
        return int(m_formats.size()) - 1;
    }
    // The sheet to write into, or null (and the book failed) for an unknown or refused one.
    lxw_worksheet* Sheet(int index)
    {
        lxw_worksheet* sheet =
            Open() && index >= 0 && size_t(index) < m_sheets.size() ? m_sheets[size_t(index)] : nullptr;
        m_failed = m_failed || !sheet;
        return sheet;
    }
    lxw_format* Format(int index) const
    {
        return index >= 0 && size_t(index) < m_formats.size() ? m_formats[size_t(index)] : nullptr;
    }
    void Check(lxw_error error) { m_failed = m_failed || error != LXW_NO_ERROR; }

    // Cells are gathered and handed to libxlsxwriter a batch at a time rather than one by one
    // between the caller's own work: the library's row writing then runs with its code and data
    // still in the cache, as in a loop over cells worked out beforehand. The order of the calls,
    // and so the book, stays the same.
    void QueueText(lxw_worksheet* sheet, int row, int column, QStringView text)
    {
        const qsizetype at = m_textsUsed;
        char* start = TextRoom(3 * text.size() + 1); // at most three bytes a unit here
        char* end = AppendUtf8(text, start);
        if (!end) {
            start = TextRoom(m_encoder.requiredSpace(text.size()) + 1);
            end = m_encoder.appendToBuffer(start, text);
        }
        EndText(sheet, row, column, at, end);
    }
    void QueueUtf8(lxw_worksheet* sheet, int row, int column, QByteArrayView utf8)
    {
        const qsizetype at = m_textsUsed;
        char* start = TextRoom(utf8.size() + 1);
        if (!utf8.isEmpty()) // an empty view may hold no pointer at all
            std::memcpy(start, utf8.data(), size_t(utf8.size()));
        EndText(sheet, row, column, at, start + utf8.size());
    }
    void QueueNumber(lxw_worksheet* sheet, int row, int column, double value, lxw_format* format)
    {
        Queue({sheet, lxw_row_t(row), lxw_col_t(column), format, value, -1});
    }
    void Flush()
    {
        for (const PendingCell& c : m_pending)
            Check(c.text < 0
                      ? worksheet_write_number(c.sheet, c.row, c.column, c.number, c.format)
                      : worksheet_write_string(c.sheet, c.row, c.column, m_texts.get() + c.text, nullptr));
        m_pending.clear();
        m_textsUsed = 0; // keeps the storage
    }

    // Writes the book into the scratch file once; true while that file holds the whole book.
    bool Close()
    {
        if (m_closed)
            return m_written;
        Flush();
        if (m_failed || !m_lxw)
            return false;
        const lxw_error error = workbook_close(m_lxw); // frees the book
        m_lxw = nullptr;
        m_closed = true;
        m_written = error == LXW_NO_ERROR;
        return m_written;
    }
    const QString& Scratch() const { return m_scratch; }

private:
    bool Open() const { return m_lxw && !m_closed; }

    struct PendingCell {
        lxw_worksheet* sheet;
        lxw_row_t row;
        lxw_col_t column;
        lxw_format* format;
        double number;
        qsizetype text; // where its UTF-8 text, ended by a zero, begins in m_texts; -1 for a number
    };
    // A batch of a few dozen rows: small enough to stay in the cache.
    static constexpr size_t kBatchCells = 1024;
    // Queues the text written from at to end in the batch's texts.
    void EndText(lxw_worksheet* sheet, int row, int column, qsizetype at, char* end)
    {
        *end = '\0';
        m_textsUsed = end - m_texts.get() + 1;
        Queue({sheet, lxw_row_t(row), lxw_col_t(column), nullptr, 0, at});
    }
    // Room for size more bytes after the texts in the batch.
    char* TextRoom(qsizetype size)
    {
        if (m_textsUsed + size > m_textsCapacity) {
            const qsizetype capacity =
                std::max({2 * m_textsCapacity, m_textsUsed + size, qsizetype(1) << 16});
            auto grown = std::make_unique_for_overwrite<char[]>(size_t(capacity));
            if (m_textsUsed > 0)
                std::memcpy(grown.get(), m_texts.get(), size_t(m_textsUsed));
            m_texts = std::move(grown);
            m_textsCapacity = capacity;
        }
        return m_texts.get() + m_textsUsed;
    }
    void Queue(const PendingCell& cell)
    {
        m_pending.push_back(cell);
        if (m_pending.size() >= kBatchCells)
            Flush();
    }

    QByteArray m_tmpdir;
    QString m_scratch;
    lxw_workbook* m_lxw = nullptr;
    std::vector<lxw_worksheet*> m_sheets;
    std::vector<lxw_format*> m_formats;
    bool m_failed = false;
    bool m_closed = false;
    bool m_written = false;
    std::vector<PendingCell> m_pending;
    // The batch's texts, one after the other; grown by hand, as a container's checks on every
    // resize cost more per cell than the text's own encoding.
    std::unique_ptr<char[]> m_texts;
    qsizetype m_textsUsed = 0;
    qsizetype m_textsCapacity = 0;
    QStringEncoder m_encoder{QStringConverter::Utf8, QStringConverter::Flag::Stateless};
};

WorkbookWriter::WorkbookWriter() : WorkbookWriter(false) {}

WorkbookWriter::WorkbookWriter(bool rowByRow) : m_book(std::make_unique<Book>(rowByRow)) {}

WorkbookWriter::~WorkbookWriter() = default;

int WorkbookWriter::AddSheet(const QString& name)
{
    return m_book->AddSheet(name);
}

int WorkbookWriter::AddNumberFormat(int builtInFormat)
{
    return m_book->AddNumberFormat(builtInFormat);
}

void WorkbookWriter::WriteText(int sheet, int row, int column, QStringView text)
{
    lxw_worksheet* target = m_book->Sheet(sheet);
    if (!target)
        return;
    QStringView kept = text;
    if (text.size() > kMaxCellText) {
        kept = CutText(text, kMaxCellText);
        Log(QStringLiteral("text of %1 characters cut to %2 at row %3, column %4")
                .arg(text.size())
                .arg(kept.size())
                .arg(row)
                .arg(column));
    }
    m_book->QueueText(target, row, column, kept);
}

void WorkbookWriter::WriteUtf8Text(int sheet, int row, int column, QByteArrayView utf8, qsizetype units)
{
    if (units > kMaxCellText) {
        WriteText(sheet, row, column, QString::fromUtf8(utf8));
        return;
    }
    if (lxw_worksheet* target = m_book->Sheet(sheet))
        m_book->QueueUtf8(target, row, column, utf8);
}

void WorkbookWriter::WriteNumber(int sheet, int row, int column, double value, int format)
{
    if (lxw_worksheet* target = m_book->Sheet(sheet))
        m_book->QueueNumber(target, row, column, value, m_book->Format(format));
}

void WorkbookWriter::MergeCells(int sheet, int firstRow, int firstColumn, int lastRow, int lastColumn)
{
    // An empty text without a format only records the range: no cell is written or cleared.
    lxw_worksheet* target = m_book->Sheet(sheet);
    m_book->Flush(); // the cells before it go first, as they came
    if (target)
        m_book->Check(worksheet_merge_range(target, lxw_row_t(firstRow), lxw_col_t(firstColumn),
                                            lxw_row_t(lastRow), lxw_col_t(lastColumn), "", nullptr));
}

bool WorkbookWriter::Save(const QString& path)
{
    FileReplacement file(path);
    if (!file.Open()) {
        Log(QStringLiteral("cannot write into %1").arg(QFileInfo(path).absolutePath()));
        return false;
    }
    if (!m_book->Close() || !CopyInto(m_book->Scratch(), file.File()) || !file.Commit()) {
        Log(QStringLiteral("writing %1 failed").arg(path));
        return false;
    }
    return true;
}

QString XlsxNameFor(const QString& path)
{
    if (path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        return path;
    if (path.endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive))
        return path.chopped(4) + QStringLiteral(".xlsx");
    return path + QStringLiteral(".xlsx");
}
