// Check results: their stored JSON, and the repair of examine states from them.
#include "store/CheckResultKeys.h"
#include "store/DatabaseManage_sqlite.h"
#include "store/StoreJson.h"

#include "core/JsonEscape.h"

#include <array>

// Strips one trailing "[已忽略]" suffix, so a result marked that way maps to the same position as its
// unmarked label. It then returns the index of the first entry in kCheckResultKeys whose label
// matches, or -1 when none does.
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

// Appends one member of the form "key":{"code":N,"msg":"..."} to out. The key is inserted as given
// and only msg goes through JsonQuote. A comma follows when comma is true, so the caller passes
// false for the last member to keep the object well formed.
void DatabaseManage_sqlite::FormatCheckResultJson(const QString& key, const InvoiceCheckResult& result,
                                                  bool comma, QString& out)
{
    out += QStringLiteral("\"%1\":{\"code\":%2,\"msg\":%3}")
               .arg(key)
               .arg(result.code)
               .arg(JsonQuote(result.msg));
    if (comma)
        out += QLatin1Char(',');
}

QString DatabaseManage_sqlite::BuildLinkInfoJson(InvoiceRecord record)
{
    // Each result goes under the key of its own name, so a list that lacks a check (a cloud
    // answer without "breakLaw") shifts nothing. The first eight and "checkCrossYear" are
    // always written, "falsePrint" only when known.
    std::array<const InvoiceCheckResult*, kCheckResultKeys.size()> byPosition{};
    bool any = false;
    for (const InvoiceCheckResult& result : record.linkInfo) {
        const int position = CheckPositionByName(result.name);
        // Names that match no position are skipped. If two results share a position, only the
        // first one in linkInfo is kept.
        if (position >= 0 && !byPosition[position]) {
            byPosition[position] = &result;
            any = true;
        }
    }
    // With no recognised result the method returns an empty string, not an empty JSON object.
    if (!any)
        return {};
    InvoiceCheckResult notRun;
    notRun.code = InvoiceCheckResult::NotRun;
    notRun.msg = QStringLiteral("不检测");
    // The final position is written only when a result names it. Every earlier gap is filled with
    // the not-run result. For example, with ten keys and no result for the tenth, last is 8 and
    // nine members are written.
    const size_t last = byPosition.back() ? byPosition.size() - 1 : byPosition.size() - 2;
    QString json = QStringLiteral("{");
    for (size_t i = 0; i <= last; ++i) {
        const InvoiceCheckResult& result = byPosition[i] ? *byPosition[i] : notRun;
        FormatCheckResultJson(QString::fromLatin1(kCheckResultKeys[i].key), result, i < last, json);
    }
    return json + QLatin1Char('}');
}

// Scans every base row and sorts the IDs by the stored check codes. Rows with a NULL or unparsable
// link_info are skipped. A row whose repeatEntry code is 2 goes to failedRepeat even if autoVer
// also failed, so each ID lands in at most one list. The method returns 0 when the scan ends, -1
// when the statement cannot be prepared, -2 on a failed step or any exception, or the connection's
// error code.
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

// Returns whatever RunWrite reports. An ID that matches no row is not distinguished from a
// successful update here.
int DatabaseManage_sqlite::UpdateExamineState(int state, int id)
{
    return RunWrite(QStringLiteral("UPDATE T_InvoiceBaseInfo SET examine_state = ? WHERE ID = ?"),
                    {std::int64_t(state), std::int64_t(id)});
}
