// Single-column updates, deletes and reads by row ID.
#include "store/DatabaseManage_sqlite.h"
#include "store/IdList.h"

int DatabaseManage_sqlite::UpdateAngleByVid(int angle, int vid)
{
    return RunWrite(QStringLiteral("UPDATE T_InvoiceBaseInfo SET angle = ? WHERE vid = ?"),
                    {std::int64_t(angle), std::int64_t(vid)});
}

int DatabaseManage_sqlite::UpdateImagePathByOrigFileName(const QString& newPath, const QString& origFileName)
{
    return RunWrite(QStringLiteral("UPDATE T_InvoiceBaseInfo SET img_path = ? WHERE orig_file_name = ?"),
                    {newPath, origFileName});
}

int DatabaseManage_sqlite::UpdateMomeInfo(const QString& momeInfo, int id)
{
    return RunWrite(QStringLiteral("UPDATE T_InvoiceBaseInfo SET MomeInfo = ? WHERE ID = ?"),
                    {momeInfo, std::int64_t(id)});
}

int DatabaseManage_sqlite::GetMaxInvoiceInfoID(int& maxId)
{
    maxId = 0;
    if (const int rc = EnsureConnected())
        return rc;
    PreparedStatement stmt(db, QStringLiteral("SELECT MAX(ID) AS MaxID FROM T_InvoiceInfo"));
    if (!stmt.IsValid())
        return stmt.PrepareResult();
    if (stmt.Step() != SQLITE_ROW)
        return -1;
    maxId = stmt.Int(stmt.ColumnIndex("MaxID"));
    return 0;
}

int DatabaseManage_sqlite::GetAngleByVid(int& angle, int vid)
{
    if (const int rc = EnsureConnected())
        return rc;
    PreparedStatement stmt(db, QStringLiteral("SELECT angle FROM T_InvoiceBaseInfo WHERE vid = ?"));
    if (!stmt.IsValid())
        return stmt.PrepareResult();
    stmt.BindInt(1, vid);
    if (stmt.Step() != SQLITE_ROW)
        return -1;
    angle = stmt.Int(0);
    return 0;
}

namespace {

// Runs a one-row, one-column lookup bound to key: 0 with the text, 1 without a row, -2 on a failed step.
int ReadSingleText(sqlite3* db, const QString& sql, const SqlValue& key, QString& out)
{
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
    return ReadSingleText(db, QStringLiteral("SELECT val FROM T_InvoiceInfo WHERE ID = ?"), std::int64_t(id),
                          val);
}

int DatabaseManage_sqlite::GetImagePathByID(const QString& id, QString& path)
{
    if (const int rc = EnsureConnected())
        return rc;
    return ReadSingleText(db, QStringLiteral("SELECT img_path FROM T_InvoiceBaseInfo WHERE ID = ?"), id,
                          path);
}

int DatabaseManage_sqlite::GetImagePathsByIDs(const QString& idList, QStringList& fileNames,
                                              QStringList& paths)
{
    try {
        if (const int rc = EnsureConnected())
            return rc;
        const std::vector<int> ids = IdList::Parse(idList);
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
        while ((rc = stmt.Step()) == SQLITE_ROW) {
            paths << stmt.Text(0);
            fileNames << stmt.Text(1);
        }
        return rc == SQLITE_DONE ? 0 : -2;
    } catch (...) {
        return -2;
    }
}
