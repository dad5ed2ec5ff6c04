/*
 * Brings an opened store up to the program's schema at start-up and tracks which program version
 * last wrote its data. RunStoreStartupUpgrade runs its steps in order and stops at the first
 * nonzero code. The steps are the version table, the later columns, list support, a one-time state
 * repair when the stored version is older, and then RepairNullFullPdf. SaveStoreDataVersion writes
 * the program version only when its text differs from the stored one.
 */
#include "store/StoreStartup.h"

#include "store/DatabaseManage_sqlite.h"
#include "store/StoreSchema.h"

#include <QStringList>
#include <vector>

namespace {

int EnsureVersionTable(DatabaseManage_sqlite& store, const QString& programVersion)
{
    const QString table = QLatin1String(StoreSchema::kVersionTable);
    // A negative result is an error and 1 means present. Any other result creates the table, adds
    // its version column and inserts the program version.
    const int exists = store.IsTableExist(table);
    if (exists < 0)
        return exists;
    if (exists == 1)
        return 0;
    if (const int rc = store.CreateTable(table))
        return rc;
    if (const int rc = store.AddColumn(table, {{QStringLiteral("version"), QStringLiteral("TEXT")}}))
        return rc;
    return store.InsertDataVersion(programVersion);
}

int EnsureLaterColumns(DatabaseManage_sqlite& store)
{
    const QString table = QLatin1String(StoreSchema::kBaseTable);
    const std::vector<std::pair<QString, QString>> columns{
        {QStringLiteral("uploadstate"), QStringLiteral("TEXT")},
        {QStringLiteral("MomeInfo"), QStringLiteral("TEXT")},
        {QStringLiteral("OriImagePath"), QStringLiteral("TEXT")},
        {QStringLiteral("fullpdf"), QStringLiteral("int")},
        {QStringLiteral("mergepage"), QStringLiteral("TEXT")}};
    for (const auto& column : columns) {
        // Each column is checked on its own, so a store that lacks only some of them gets just
        // those added.
        const int exists = store.IsColumnExist(table, column.first);
        if (exists < 0)
            return exists;
        if (exists == 0) {
            if (const int rc = store.AddColumn(table, {column}))
                return rc;
        }
    }
    return 0;
}

int RepairStatesWhenOutdated(DatabaseManage_sqlite& store, const QString& programVersion)
{
    bool outdated = false;
    // Nothing is repaired unless the stored data version is older than programVersion.
    if (const int rc = IsDataVersionOutdated(store, programVersion, outdated))
        return rc;
    if (!outdated)
        return 0;
    // The data version may wait for the images to move: the repairs run once per program version.
    QString repaired;
    if (const int rc = store.GetRepairedVersion(repaired))
        return rc;
    // SetRepairedVersion runs only after every update has succeeded. A failure part way through
    // leaves the repair to run again on the next start.
    if (repaired == programVersion)
        return 0;
    QList<int> failedVerification;
    QList<int> failedRepeat;
    if (const int rc = store.RepairExamineStates(failedVerification, failedRepeat))
        return rc;
    // A failed repeat check wins over a failed verification.
    constexpr int kStateRepeat = 7;
    constexpr int kStateVerifyFailed = 6;
    for (int id : failedRepeat) {
        if (const int rc = store.UpdateExamineState(kStateRepeat, id))
            return rc;
    }
    for (int id : failedVerification) {
        if (const int rc = store.UpdateExamineState(kStateVerifyFailed, id))
            return rc;
    }
    return store.SetRepairedVersion(programVersion);
}

} // namespace

int CompareDottedVersions(const QString& a, const QString& b)
{
    const QStringList left = a.split(QLatin1Char('.'));
    const QStringList right = b.split(QLatin1Char('.'));
    // Missing parts count as 0, as do parts that are not numbers. So "1.2" equals "1.2.0", and
    // "1.10" is above "1.9".
    const qsizetype count = std::max(left.size(), right.size());
    for (qsizetype i = 0; i < count; ++i) {
        const qlonglong l = i < left.size() ? left[i].trimmed().toLongLong() : 0;
        const qlonglong r = i < right.size() ? right[i].trimmed().toLongLong() : 0;
        if (l != r)
            return l < r ? -1 : 1;
    }
    return 0;
}

int IsDataVersionOutdated(DatabaseManage_sqlite& store, const QString& programVersion, bool& outdated)
{
    outdated = false;
    QString stored;
    if (const int rc = store.GetDataVersion(stored))
        return rc;
    // An empty stored version splits into one part that reads as 0, so it is older than any
    // version with a nonzero part.
    outdated = CompareDottedVersions(stored, programVersion) < 0;
    return 0;
}

int RunStoreStartupUpgrade(DatabaseManage_sqlite& store, const QString& programVersion)
{
    if (const int rc = EnsureVersionTable(store, programVersion))
        return rc;
    if (const int rc = EnsureLaterColumns(store))
        return rc;
    if (const int rc = store.EnsureListSupport())
        return rc;
    if (const int rc = RepairStatesWhenOutdated(store, programVersion))
        return rc;
    return store.RepairNullFullPdf();
}

int SaveStoreDataVersion(DatabaseManage_sqlite& store, const QString& programVersion)
{
    QString stored;
    if (const int rc = store.GetDataVersion(stored))
        return rc;
    // The check compares text, not dotted numbers, so "1.2" stored with "1.2.0" running is still
    // rewritten.
    return stored == programVersion ? 0 : store.UpdateDataVersion(programVersion);
}
