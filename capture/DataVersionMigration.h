#pragma once

#include <QString>

class DatabaseManage_sqlite;

// Older versions kept the captured images in the scratch folder. When the store's data version
// found at start is older than the program's, the files there that a row names as its original
// file (images, PDF, OFD and XML) are copied into the default image library and the rows point
// at the copies; other files stay. Returns the number of files moved.
int MigrateOldImages(DatabaseManage_sqlite& store, const QString& foundVersion,
                     const QString& programVersion);
