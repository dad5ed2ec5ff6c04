#pragma once

#include <QString>
#include <QStringList>

class DatabaseManage_sqlite;

// Older versions kept the captured images in the scratch folder. When the store's data version
// found at start is older than the program's, the files there that a row outside the image library
// names as its original file (images, PDF, OFD and XML) are copied into the default image library
// and those rows point at the copies; other files stay. A row whose image is in the library keeps
// it: it was captured since (maybe under the same common name) or moved already. A run cut short
// is run again: the copies replace the earlier ones. The first store operation refused as busy
// ends the run's store work, so a held store costs one busy time-out. Each file that did not move
// (its copy or its rows' update failed, or the store was busy) is logged and listed in failed, and
// its copy goes again where it was new and no row came to name it. Returns the number of files
// moved.
int MigrateOldImages(DatabaseManage_sqlite& store, const QString& foundVersion, const QString& programVersion,
                     QStringList* failed = nullptr);
