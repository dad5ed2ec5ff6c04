#pragma once

#include <QString>
#include <QStringList>

class DatabaseManage_sqlite;

// Older versions kept the captured images in the scratch folder. When the store's data version
// found at start is older than the program's, the files there that a row names as its original
// file (images, PDF, OFD and XML) are copied into the default image library and the rows point
// at the copies; other files stay. A run cut short is run again whole: the copies replace the
// earlier ones. Each file that did not move (its copy, or its rows' update failed) is logged
// and listed in failed. Returns the number of files moved.
int MigrateOldImages(DatabaseManage_sqlite& store, const QString& foundVersion, const QString& programVersion,
                     QStringList* failed = nullptr);
