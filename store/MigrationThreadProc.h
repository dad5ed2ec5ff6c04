#pragma once

#include "platform/legacydb/ILegacyDatabase.h"

#include <QString>

// What the migration worker needs of the document that starts it.
class IMigrationHost {
public:
    virtual ~IMigrationHost() = default;
    // Shows the failure to the user (the document asks its user-interface thread).
    virtual void ShowMigrationFailure(const QString& text) = 0;
    // Clears the two busy flags of the waiting dialog, which then closes.
    virtual void ClearBusyFlags() = 0;
};

// The legacy database of the per-user folder, and the name it is moved to once migrated.
QString LegacyDatabasePath();
QString MigratedLegacyDatabasePath();

// The worker of the one-time legacy migration: copies "LumdrakePro.mdb" into the store and moves
// it aside on success; on failure tells the user and leaves it for the next start. Always clears
// the busy flags at the end. Returns 0.
int MigrationThreadProc(IMigrationHost& host, ILegacyDatabase& legacy);
