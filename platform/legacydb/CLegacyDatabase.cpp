/*
 * Reads legacy database tables through libmdb into LegacyTable values. Open keeps the MdbHandle
 * with its table catalog loaded, and ReadTable looks a table up in that catalog. ReadTable fetches
 * each row, then finds and cracks that row again so FieldValue can turn each field into a
 * LegacyValue. It then checks the row count and orders the rows by an "ID" column. Close, also run
 * by Open and the destructor, frees the handle.
 */
#include "platform/legacydb/CLegacyDatabase.h"

#include <mdbtools.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <strings.h>

namespace {

// Keeps only the low 13 bits of the row start that mdb_find_row reports; only that offset is
// passed to mdb_crack_row.
constexpr int kRowOffsetMask = 0x1fff;

// Formats through mdb_date_to_tm; tm years count from 1900 and months from 0, hence the +1900 and
// +1.
std::string DateText(double value)
{
    std::tm t{};
    mdb_date_to_tm(value, &t);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1,
                  t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    return text;
}

// Copies the library-allocated string and frees it with g_free; a null pointer gives empty text.
std::string TakeText(char* text)
{
    std::string result = text ? text : "";
    g_free(text);
    return result;
}

// The value of one cracked field; the row's page is in mdb->pg_buf.
LegacyValue FieldValue(MdbHandle* mdb, const MdbColumn* column, const MdbField& field)
{
    // A boolean lives in the null bit itself: a set bit is true.
    if (column->col_type == MDB_BOOL)
        return bool(!field.is_null);
    if (field.is_null)
        return std::monostate{};
    switch (column->col_type) {
    case MDB_BYTE:
        return std::int64_t(mdb_get_byte(mdb->pg_buf, field.start));
    case MDB_INT:
        // Read as signed 16-bit, so stored bytes 0xFFFF come out as -1, not 65535.
        return std::int64_t(static_cast<std::int16_t>(mdb_get_int16(mdb->pg_buf, field.start)));
    case MDB_LONGINT:
        return std::int64_t(static_cast<std::int32_t>(mdb_get_int32(mdb->pg_buf, field.start)));
    case MDB_FLOAT:
        return double(mdb_get_single(mdb->pg_buf, field.start));
    case MDB_DOUBLE:
        return mdb_get_double(mdb->pg_buf, field.start);
    case MDB_DATETIME:
        return DateText(mdb_get_double(mdb->pg_buf, field.start));
    case MDB_NUMERIC:
        return TakeText(mdb_numeric_to_string(mdb, field.start, column->col_scale, column->col_prec));
    default:
        // A zero-size field is empty text, distinct from the null returned above.
        if (field.siz == 0)
            return std::string();
        return TakeText(mdb_col_to_string(mdb, mdb->pg_buf, field.start, column->col_type, field.siz));
    }
}

struct TableDeleter {
    void operator()(MdbTableDef* table) const { mdb_free_tabledef(table); }
};

} // namespace

CLegacyDatabase::~CLegacyDatabase()
{
    Close();
}

bool CLegacyDatabase::Open(const std::string& path, const std::string& /*password*/, std::string& error)
{
    // An earlier handle is closed first, so a failed Open leaves the object closed.
    Close();
    MdbHandle* mdb = mdb_open(path.c_str(), MDB_NOFLAGS);
    if (!mdb) {
        error = "cannot open " + path;
        return false;
    }
    if (!mdb_read_catalog(mdb, MDB_TABLE)) {
        mdb_close(mdb);
        error = "cannot read the catalog of " + path;
        return false;
    }
    handle = mdb;
    return true;
}

void CLegacyDatabase::Close()
{
    if (handle)
        mdb_close(static_cast<MdbHandle*>(handle));
    handle = nullptr;
}

bool CLegacyDatabase::ReadTable(const std::string& name, LegacyTable& result, std::string& error)
{
    auto* mdb = static_cast<MdbHandle*>(handle);
    if (!mdb) {
        error = "the legacy database is not open";
        return false;
    }
    MdbCatalogEntry* entry = mdb_get_catalogentry_by_name(mdb, name.c_str());
    // TableDeleter frees the table definition on every return path.
    std::unique_ptr<MdbTableDef, TableDeleter> table(entry ? mdb_read_table(entry) : nullptr);
    if (!table || !mdb_read_columns(table.get())) {
        error = "cannot read table " + name;
        return false;
    }
    result = LegacyTable{};
    // Index of the column named ID in any letter case; it stays -1 when there is none, and the
    // rows then keep file order.
    int idColumn = -1;
    for (unsigned i = 0; i < table->num_cols; ++i) {
        const auto* column = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
        result.columns.emplace_back(column->name);
        if (strcasecmp(column->name, "ID") == 0)
            idColumn = int(i);
    }

    // Each fetched row is cracked again to tell NULL from empty text, which bound values cannot.
    std::vector<MdbField> fields(table->num_cols + 1);
    mdb_rewind_table(table.get());
    while (mdb_fetch_row(table.get())) {
        int start = 0;
        size_t length = 0;
        // The row just fetched is looked up at cur_row - 1 to get its start and length on the
        // current page.
        if (mdb_find_row(mdb, int(table->cur_row) - 1, &start, &length) != 0) {
            error = "damaged row in table " + name;
            return false;
        }
        const int count = mdb_crack_row(table.get(), start & kRowOffsetMask, length, fields.data());
        // Fewer cracked fields than columns counts as damage rather than being filled with nulls.
        if (count < int(table->num_cols)) {
            error = "damaged row in table " + name;
            return false;
        }
        std::vector<LegacyValue> row(table->num_cols);
        for (unsigned i = 0; i < table->num_cols; ++i) {
            const MdbField& field = fields[i];
            const auto* column = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, field.colnum));
            row[field.colnum] = FieldValue(mdb, column, field);
        }
        result.rows.push_back(std::move(row));
    }
    // A short read means pages that could not be read.
    if (result.rows.size() != table->num_rows) {
        error = "table " + name + " is damaged: read " + std::to_string(result.rows.size()) + " of " +
                std::to_string(table->num_rows) + " rows";
        return false;
    }
    if (idColumn >= 0) {
        // stable_sort keeps file order among equal IDs; text and null IDs count as 0 through
        // LegacyValueToInt.
        std::stable_sort(result.rows.begin(), result.rows.end(), [idColumn](const auto& a, const auto& b) {
            return LegacyValueToInt(a[idColumn]) < LegacyValueToInt(b[idColumn]);
        });
    }
    return true;
}
