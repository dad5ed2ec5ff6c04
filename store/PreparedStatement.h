#pragma once

#include <QString>
#include <cstdint>
#include <sqlite3.h>
#include <variant>

class StatementCache;

// A value bound to a "?" of a statement.
using SqlValue = std::variant<std::monostate, std::int64_t, double, QString>;

// Index of the first result column of stmt named exactly name (byte for byte), or -1.
int ColumnIndexByName(sqlite3_stmt* stmt, const char* name);

// A step that neither gave a row nor ended the rows: the read failed, which is not "no row".
inline bool IsFailedStep(int step)
{
    return step != SQLITE_ROW && step != SQLITE_DONE;
}

// One prepared statement of a connection; finalized when released or destroyed.
class PreparedStatement {
public:
    PreparedStatement(sqlite3* db, const QString& sql);
    // The statement taken from cache (prepared there when missing) and given back to it, reset,
    // instead of being finalized.
    PreparedStatement(StatementCache& cache, sqlite3* db, const QString& sql);
    ~PreparedStatement();
    PreparedStatement(const PreparedStatement&) = delete;
    PreparedStatement& operator=(const PreparedStatement&) = delete;

    bool IsValid() const { return stmt != nullptr; }
    sqlite3_stmt* get() const { return stmt; }
    // The result of sqlite3_prepare_v2 (SQLITE_MISUSE without a connection).
    int PrepareResult() const { return prepareResult; }

    // Text is bound as UTF-8, copied by SQLite. Parameters count from 1.
    void BindText(int index, const QString& text);
    void BindInt(int index, std::int64_t value);
    void BindDouble(int index, double value);
    void BindNull(int index);
    void BindValue(int index, const SqlValue& value);

    int Step();
    void Reset();
    // Finalizes now (or gives a cached statement back); returns the result of the last step as
    // sqlite3_finalize reports it (0 when it went well).
    int Finalize();

    // Result columns of the current row.
    bool IsNull(int column) const;
    QString Text(int column) const;
    int Int(int column) const;
    std::int64_t Int64(int column) const;
    // Index of the first result column named exactly name, or -1.
    int ColumnIndex(const char* name) const { return ColumnIndexByName(stmt, name); }

private:
    sqlite3_stmt* stmt = nullptr;
    int prepareResult = SQLITE_MISUSE;
    StatementCache* cache = nullptr;
    QByteArray cachedSql;
};
