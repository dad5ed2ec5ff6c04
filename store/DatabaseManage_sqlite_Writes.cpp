// Invoice row writes: placeholders, details, recognised answers, edits.
#include "store/DatabaseManage_sqlite.h"
#include "store/StoreClock.h"
#include "store/StoreWriteLock.h"

int DatabaseManage_sqlite::InsertInvoiceInfo(const QString& json, int& newId)
{
    const QString today = StoreToday();
    std::lock_guard<std::recursive_mutex> lock(g_StoreWriteLock);
    const int rc =
        RunWrite(QStringLiteral("INSERT INTO T_InvoiceInfo(create_time, val) VALUES (?, ?)"), {today, json});
    if (rc == 0)
        newId = int(sqlite3_last_insert_rowid(db));
    return rc;
}

int DatabaseManage_sqlite::UpdateInvoiceInfoVal(const QString& json, int id)
{
    return RunWrite(QStringLiteral("UPDATE T_InvoiceInfo SET val = ? WHERE ID = ?"),
                    {json, std::int64_t(id)});
}

int DatabaseManage_sqlite::UpdateImagePathByImagePath(const QString& oldPath, const QString& newPath,
                                                      const QString& newOrigFileName)
{
    return RunWrite(
        QStringLiteral("UPDATE T_InvoiceBaseInfo SET img_path = ?, orig_file_name = ? WHERE img_path = ?"),
        {newPath, newOrigFileName, oldPath});
}

int DatabaseManage_sqlite::RepairNullFullPdf()
{
    return RunWrite(QStringLiteral("UPDATE T_InvoiceBaseInfo SET fullpdf = 0 WHERE ID IN "
                                   "(SELECT ID FROM T_InvoiceBaseInfo WHERE fullpdf IS NULL)"),
                    {});
}
