// Check results: their stored JSON, and the repair of examine states from them.
#include "store/CheckResultKeys.h"
#include "store/DatabaseManage_sqlite.h"
#include "store/StoreJson.h"

int CheckPositionByName(const QString& name)
{
    QString label = name;
    if (label.endsWith(QStringLiteral("[已忽略]")))
        label.chop(QStringLiteral("[已忽略]").size());
    for (size_t i = 0; i < kCheckResultKeys.size(); ++i) {
        if (label == QString::fromUtf8(kCheckResultKeys[i].label))
            return int(i);
    }
    return -1;
}

int DatabaseManage_sqlite::RepairExamineStates(QList<int>& failedVerification, QList<int>& failedRepeat)
{
    try {
        if (const int rc = EnsureConnected())
            return rc;
        PreparedStatement stmt(db, QStringLiteral("SELECT ID, link_info FROM T_InvoiceBaseInfo"));
        if (!stmt.IsValid())
            return -1;
        int rc = SQLITE_ROW;
        while ((rc = stmt.Step()) == SQLITE_ROW) {
            if (stmt.IsNull(1))
                continue;
            Json::Value checks;
            if (!StoreJson::Parse(stmt.Text(1), checks))
                continue;
            constexpr int kFailed = 2;
            if (StoreJson::NestedInt(checks, "repeatEntry", "code") == kFailed)
                failedRepeat.push_back(stmt.Int(0));
            else if (StoreJson::NestedInt(checks, "autoVer", "code") == kFailed)
                failedVerification.push_back(stmt.Int(0));
        }
        return rc == SQLITE_DONE ? 0 : -2;
    } catch (...) {
        return -2;
    }
}

int DatabaseManage_sqlite::UpdateExamineState(int state, int id)
{
    return RunWrite(QStringLiteral("UPDATE T_InvoiceBaseInfo SET examine_state = ? WHERE ID = ?"),
                    {std::int64_t(state), std::int64_t(id)});
}
