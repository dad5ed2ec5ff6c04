#pragma once

#include <QString>

class DatabaseManage_sqlite;

// The upgrade the document runs once on its own connection right after ConnDataBase succeeded:
// creates T_TDataVersion when missing, adds the later columns of T_InvoiceBaseInfo, repairs the
// examine states when the program is newer than the stored data version (once per program
// version, also while the data version waits for the image migration), and clears NULL
// fullpdf flags. It also adds what keeps the list fast (indexes, listed-row counts) where missing,
// without changing the stored data version. Returns 0, or the first failure code (what succeeded before it
// stays).
int RunStoreStartupUpgrade(DatabaseManage_sqlite& store, const QString& programVersion);

// Writes the program version back to T_TDataVersion when it differs.
int SaveStoreDataVersion(DatabaseManage_sqlite& store, const QString& programVersion);

// Whether the stored data version is older than programVersion: 0 with the answer, or a failure code.
int IsDataVersionOutdated(DatabaseManage_sqlite& store, const QString& programVersion, bool& outdated);

// Compares dotted versions component by component as numbers ("2.1.0" > "2.0.5.7", "2.0" ==
// "2.0.0"): negative, 0 or positive.
int CompareDottedVersions(const QString& a, const QString& b);
