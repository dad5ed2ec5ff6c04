/*
 * Wraps one sqlite3_stmt, which is either prepared and finalized here or borrowed from a
 * StatementCache and given back on Finalize. Binding and column reads go straight to SQLite, with
 * NULL columns read as empty text or 0. A statement is bound, stepped, read, then reset or
 * finalized. The destructor calls Finalize, so a borrowed statement returns to its cache.
 */
#include "store/PreparedStatement.h"

#include "store/StatementCache.h"

#include <cstring>

PreparedStatement::PreparedStatement(sqlite3* db, const QString& sql)
{
    if (!db || sql.isEmpty())
        return;
    const QByteArray utf8 = sql.toUtf8();
    prepareResult = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &stmt, nullptr);
    if (prepareResult != SQLITE_OK) {
        // On failure stmt is left null, so IsValid is false and prepareResult keeps the error.
        sqlite3_finalize(stmt);
        stmt = nullptr;
    }
}

PreparedStatement::PreparedStatement(StatementCache& cache, sqlite3* db, const QString& sql)
{
    if (!db || sql.isEmpty())
        return;
    cachedSql = sql.toUtf8();
    // Take sets prepareResult. The cache pointer is kept only alongside a statement, so a failed
    // prepare leaves nothing to give back.
    stmt = cache.Take(db, cachedSql, prepareResult);
    if (stmt)
        this->cache = &cache;
}

PreparedStatement::~PreparedStatement()
{
    Finalize();
}

void PreparedStatement::BindText(int index, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which it must because utf8 is destroyed when
    // this returns.
    sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void PreparedStatement::BindInt(int index, std::int64_t value)
{
    sqlite3_bind_int64(stmt, index, value);
}

void PreparedStatement::BindDouble(int index, double value)
{
    sqlite3_bind_double(stmt, index, value);
}

void PreparedStatement::BindNull(int index)
{
    sqlite3_bind_null(stmt, index);
}

void PreparedStatement::BindValue(int index, const SqlValue& value)
{
    if (const auto* i = std::get_if<std::int64_t>(&value))
        BindInt(index, *i);
    else if (const auto* d = std::get_if<double>(&value))
        BindDouble(index, *d);
    else if (const auto* s = std::get_if<QString>(&value))
        BindText(index, *s);
    else
        BindNull(index);
}

int PreparedStatement::Step()
{
    // Without a statement, Step reports SQLITE_MISUSE, which IsFailedStep counts as a failed read.
    return stmt ? sqlite3_step(stmt) : SQLITE_MISUSE;
}

void PreparedStatement::Reset()
{
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
}

int PreparedStatement::Finalize()
{
    if (!cache) {
        const int rc = sqlite3_finalize(stmt);
        stmt = nullptr;
        return rc;
    }
    // A cached statement is reset instead of finalized. Reset reports the last step's error as
    // finalize would.
    const int rc = sqlite3_reset(stmt);
    cache->Give(cachedSql, stmt);
    cache = nullptr;
    stmt = nullptr;
    return rc;
}

bool PreparedStatement::IsNull(int column) const
{
    // A negative column, such as ColumnIndex's -1 for an unknown name, reads as NULL, so Text
    // gives empty and Int gives 0.
    return column < 0 || sqlite3_column_type(stmt, column) == SQLITE_NULL;
}

QString PreparedStatement::Text(int column) const
{
    if (IsNull(column))
        return {};
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return QString::fromUtf8(text, sqlite3_column_bytes(stmt, column));
}

int PreparedStatement::Int(int column) const
{
    return IsNull(column) ? 0 : sqlite3_column_int(stmt, column);
}

std::int64_t PreparedStatement::Int64(int column) const
{
    return IsNull(column) ? 0 : sqlite3_column_int64(stmt, column);
}

int ColumnIndexByName(sqlite3_stmt* stmt, const char* name)
{
    if (!stmt || !name)
        return -1;
    const int count = sqlite3_column_count(stmt);
    for (int i = 0; i < count; ++i) {
        const char* columnName = sqlite3_column_name(stmt, i);
        if (columnName && std::strcmp(columnName, name) == 0)
            return i;
    }
    return -1;
}
