#pragma once

// Moves an old Access database of the per-user folder into the store, once: the worker runs on
// its own thread behind the waiting dialog, which closes when the worker clears its busy flags.
// Does nothing when there is no old database. Call on the user-interface thread.
void RunLegacyMigrationIfPresent();
