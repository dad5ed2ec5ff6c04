// Single-column updates, deletes and reads by row ID.
#include "store/DatabaseManage_sqlite.h"
#include "store/IdList.h"
#include "store/SqlCondition.h"
#include "store/StoreWriteLock.h"

#include "core/config/SystemSettingInfo.h"

// Every row carrying this vid gets the angle, not just one; the ints are widened to std::int64_t
// to fit the integer kind of SqlValue.
int DatabaseManage_sqlite::UpdateAngleByVid(int angle, int vid)
{
    return RunWrite(QStringLiteral("UPDATE T_InvoiceBaseInfo SET angle = ? WHERE vid = ?"),
                    {std::int64_t(angle), std::int64_t(vid)});
}

// Every row sharing the original file name gets the same new path. A match on no row is not
// reported by RunWrite, which is why UpdateVoucherPath checks sqlite3_changes itself.
int DatabaseManage_sqlite::UpdateImagePathByOrigFileName(const QString& newPath, const QString& origFileName)
{
    return RunWrite(QStringLiteral("UPDATE T_InvoiceBaseInfo SET img_path = ? WHERE orig_file_name = ?"),
                    {newPath, origFileName});
}

int DatabaseManage_sqlite::UpdateImagePathOfOrigFile(const QString& origFileName, const QString& oldPath,
                                                     const QString& newPath)
{
    // ifnull turns a NULL img_path into '', so an empty oldPath also matches rows that have no
    // path. Only rows still holding oldPath change, so a path that was already moved elsewhere is
    // not overwritten.
    return RunWrite(QStringLiteral("UPDATE T_InvoiceBaseInfo SET img_path = ? WHERE orig_file_name = ? AND "
                                   "ifnull(img_path, '') = ?"),
                    {newPath, origFileName, oldPath});
}

int DatabaseManage_sqlite::UpdateImagePath(const QString& oldPath, const QString& newPath)
{
    // Renames the path in every row that holds it; a NULL img_path never equals a bound value, so
    // such rows stay as they are.
    return RunWrite(QStringLiteral("UPDATE T_InvoiceBaseInfo SET img_path = ? WHERE img_path = ?"),
                    {newPath, oldPath});
}

int DatabaseManage_sqlite::UpdateMomeInfo(const QString& momeInfo, int id)
{
    return RunWrite(QStringLiteral("UPDATE T_InvoiceBaseInfo SET MomeInfo = ? WHERE ID = ?"),
                    {momeInfo, std::int64_t(id)});
}

int DatabaseManage_sqlite::UpdateVoucherPath(int id, const QString& serviceName, const QString& localPath)
{
    // The store lock spans the update and sqlite3_changes, so no other write under the lock can
    // run in between and change the count that is read.
    std::lock_guard<std::recursive_mutex> lock(g_StoreWriteLock);
    const int rc = RunWrite(
        QStringLiteral("UPDATE T_InvoiceBaseInfo SET voucher_path = ? WHERE ID = ? AND voucher_path = ?"),
        {localPath, std::int64_t(id), serviceName});
    // A failed write passes RunWrite's code through unchanged.
    if (rc != 0)
        return rc;
    // 0 when the row changed, 1 when no row has this ID or its voucher_path no longer equals
    // serviceName. For example, ID 7 whose voucher_path was already replaced gives 1.
    return sqlite3_changes(db) > 0 ? 0 : 1;
}

int DatabaseManage_sqlite::GetMaxInvoiceInfoID(int& maxId)
{
    // Zeroed first, so every failure path leaves maxId at 0.
    maxId = 0;
    if (const int rc = EnsureConnected())
        return rc;
    PreparedStatement stmt(db, QStringLiteral("SELECT MAX(ID) AS MaxID FROM T_InvoiceInfo"));
    if (!stmt.IsValid())
        return stmt.PrepareResult();
    // An aggregate without GROUP BY yields one row even on an empty table (MAX is then NULL), so
    // -1 here comes from a failed step.
    if (stmt.Step() != SQLITE_ROW)
        return -1;
    maxId = stmt.Int(stmt.ColumnIndex("MaxID"));
    return 0;
}

int DatabaseManage_sqlite::GetAngleByVid(int& angle, int vid)
{
    // A non-zero code from EnsureConnected is returned as is, and angle stays untouched.
    if (const int rc = EnsureConnected())
        return rc;
    PreparedStatement stmt(db, QStringLiteral("SELECT angle FROM T_InvoiceBaseInfo WHERE vid = ?"));
    if (!stmt.IsValid())
        return stmt.PrepareResult();
    stmt.BindInt(1, vid);
    // A missing vid and a failed step both give -1 and leave angle unchanged. With several rows
    // for the vid, only the first one stepped is read.
    if (stmt.Step() != SQLITE_ROW)
        return -1;
    angle = stmt.Int(0);
    return 0;
}

namespace {

// Runs a one-row, one-column lookup bound to key: 0 with the text, 1 without a row, -2 on a failed step.
int ReadSingleText(sqlite3* db, const QString& sql, const SqlValue& key, QString& out)
{
    // Cleared first, so out is empty after every non-zero return. Only the first row is read, and
    // a failed prepare gives -1 rather than SQLite's code.
    out.clear();
    PreparedStatement stmt(db, sql);
    if (!stmt.IsValid())
        return -1;
    stmt.BindValue(1, key);
    const int rc = stmt.Step();
    if (rc == SQLITE_ROW) {
        out = stmt.Text(0);
        return 0;
    }
    return rc == SQLITE_DONE ? 1 : -2;
}

} // namespace

int DatabaseManage_sqlite::GetInvoiceInfoVal(int id, QString& val)
{
    if (const int rc = EnsureConnected())
        return rc;
    // Returns 1 when no row has this ID.
    return ReadSingleText(db, QStringLiteral("SELECT val FROM T_InvoiceInfo WHERE ID = ?"), std::int64_t(id),
                          val);
}

int DatabaseManage_sqlite::GetImagePathsOfFile(const QString& origFileName, const QString& path,
                                               QStringList& paths)
{
    paths.clear();
    if (const int rc = EnsureConnected())
        return rc;
    // DISTINCT over ifnull merges NULL paths with empty ones into a single "". The rows come from
    // both the file's own rows and any row already holding path.
    PreparedStatement stmt(db, QStringLiteral("SELECT DISTINCT ifnull(img_path, '') FROM T_InvoiceBaseInfo "
                                              "WHERE orig_file_name = ? OR img_path = ?"));
    if (!stmt.IsValid())
        return stmt.PrepareResult();
    stmt.BindValue(1, origFileName);
    stmt.BindValue(2, path);
    int rc = SQLITE_ROW;
    while ((rc = stmt.Step()) == SQLITE_ROW)
        paths.append(stmt.Text(0));
    if (rc == SQLITE_DONE)
        return 0;
    // A failed step empties the list, so callers never see a partial result, and returns SQLite's
    // raw step code.
    paths.clear();
    return rc;
}

int DatabaseManage_sqlite::IsFileNamedByRows(const QString& path, bool& named)
{
    named = false;
    if (const int rc = EnsureConnected())
        return rc;
    QString id;
    const int rc = ReadSingleText(
        db,
        QStringLiteral("SELECT ID FROM T_InvoiceBaseInfo WHERE img_path = ?1 OR voucher_path = ?1 LIMIT 1"),
        path, id);
    // ReadSingleText's 1 (no row) is not an error: it becomes named = false with result 0. Only
    // the negative codes propagate.
    if (rc < 0)
        return rc;
    named = rc == 0;
    return 0;
}

int DatabaseManage_sqlite::GetImagePathByID(const QString& id, QString& path)
{
    if (const int rc = EnsureConnected())
        return rc;
    // The ID is bound as text. Like the other ReadSingleText callers, this returns 1 when no row
    // matches.
    return ReadSingleText(db, QStringLiteral("SELECT img_path FROM T_InvoiceBaseInfo WHERE ID = ?"), id,
                          path);
}

int DatabaseManage_sqlite::GetImagePathsByIDs(const QString& idList, QStringList& fileNames,
                                              QStringList& paths)
{
    try {
        if (const int rc = EnsureConnected())
            return rc;
        // The IDs are parsed to integers and bound, never spliced into SQL. Parse stops at the
        // first bad token, so "12,x,13" reads only 12.
        const std::vector<int> ids = IdList::Parse(idList);
        // An empty or unreadable list returns 0 and runs nothing.
        if (ids.empty())
            return 0;
        PreparedStatement stmt(
            db, QStringLiteral("SELECT img_path, orig_file_name FROM T_InvoiceBaseInfo WHERE ID IN (%1)")
                    .arg(IdList::Placeholders(ids.size())));
        if (!stmt.IsValid())
            return -1;
        for (size_t i = 0; i < ids.size(); ++i)
            stmt.BindInt(int(i) + 1, ids[i]);
        int rc = SQLITE_ROW;
        // The two lists are appended to, not cleared, and stay aligned pairwise. Row order follows
        // SQLite, not idList, and an ID repeated in the list yields its row once.
        while ((rc = stmt.Step()) == SQLITE_ROW) {
            paths << stmt.Text(0);
            fileNames << stmt.Text(1);
        }
        return rc == SQLITE_DONE ? 0 : -2;
    } catch (...) {
        // Any exception, including one from parsing, maps to -2.
        return -2;
    }
}

void DatabaseManage_sqlite::LogIfEnabled(const QString& text) const
{
    // The log is written only when IsWriteLog is exactly 1.
    if (SystemSettingSnapshot()->IsWriteLog == 1)
        Log(text);
}

int DatabaseManage_sqlite::DeleteByIds(const char* table, const QList<int>& ids,
                                       const DeleteMessages& messages)
{
    // The store lock is held for the whole delete, including the failure logging.
    std::lock_guard<std::recursive_mutex> lock(g_StoreWriteLock);
    try {
        if (const int rc = EnsureConnected())
            return rc;
        if (ids.isEmpty())
            return 0;
        // The table name is spliced into the SQL text because names cannot be bound. The IDs get
        // one placeholder each.
        PreparedStatement stmt(db, QStringLiteral("DELETE FROM %1 WHERE ID IN (%2)")
                                       .arg(QLatin1String(table), IdList::Placeholders(size_t(ids.size()))));
        // SQLite's message is captured straight after the prepare, before any later call can
        // replace it. It is used only when the prepare failed.
        const QString error = Utf8ToCString(sqlite3_errmsg(db));
        if (!stmt.IsValid()) {
            LogIfEnabled(QString::fromUtf8(messages.prepareFailed) + error);
            return -1;
        }
        for (qsizetype i = 0; i < ids.size(); ++i)
            stmt.BindInt(int(i) + 1, ids[i]);
        // A DELETE that ran yields SQLITE_DONE, never a row; anything else is logged with the
        // connection's current message.
        if (stmt.Step() != SQLITE_DONE) {
            LogIfEnabled(QString::fromUtf8(messages.stepFailed) + Utf8ToCString(sqlite3_errmsg(db)));
            return -1;
        }
        return 0;
    } catch (...) {
        LogIfEnabled(QString::fromUtf8(messages.caught));
        return -1;
    }
}

int DatabaseManage_sqlite::DeleteInvoiceBaseInfo(QList<InvoiceRecord> records)
{
    QList<int> ids;
    for (const InvoiceRecord& record : records)
        ids << record.id;
    // Deletes the base rows by each record's ID.
    return DeleteByIds("T_InvoiceBaseInfo", ids,
                       {"Failed to prepare statement: ", "Failed to execute statement: ",
                        "Error occurred during execution."});
}

int DatabaseManage_sqlite::DeleteInvoiceInfo(QList<InvoiceRecord> records)
{
    QList<int> ids;
    // Deletes the T_InvoiceInfo rows whose ID equals each record's vid, using its own set of log
    // texts.
    for (const InvoiceRecord& record : records)
        ids << record.vid;
    return DeleteByIds("T_InvoiceInfo", ids, {"准备语句失败: ", "执行语句失败: ", "执行过程中发生错误。"});
}

int DatabaseManage_sqlite::GetInvoicesByDateAndState(const QString& date, QList<InvoiceRecord>& records)
{
    constexpr int kWaitingForRecognition = 4;
    if (const int rc = EnsureConnected())
        return rc;
    PreparedStatement stmt(
        db, QStringLiteral("SELECT * FROM T_InvoiceBaseInfo WHERE create_time LIKE ? ESCAPE '\\' "
                           "AND examine_state = ?"));
    if (!stmt.IsValid())
        return -1;
    stmt.BindText(1, LikeContainsPattern(date));
    stmt.BindInt(2, kWaitingForRecognition);
    int rc = SQLITE_ROW;
    // Rows are appended to records, which is not cleared. A failed step keeps the rows appended so
    // far and returns -2.
    while ((rc = stmt.Step()) == SQLITE_ROW) {
        InvoiceRecord record;
        // Columns are looked up by name because SELECT * fixes no order. Only these seven members
        // are filled.
        record.id = stmt.Int(stmt.ColumnIndex("ID"));
        record.imgPath = stmt.Text(stmt.ColumnIndex("img_path"));
        record.origFileName = stmt.Text(stmt.ColumnIndex("orig_file_name"));
        record.createTime = stmt.Text(stmt.ColumnIndex("create_time"));
        record.examineState = stmt.Int(stmt.ColumnIndex("examine_state"));
        record.invoiceType = stmt.Int(stmt.ColumnIndex("invoice_type"));
        record.collectionType = stmt.Int(stmt.ColumnIndex("collection_type"));
        records.push_back(record);
    }
    return rc == SQLITE_DONE ? 0 : -2;
}
