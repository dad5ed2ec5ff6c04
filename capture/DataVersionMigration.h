#pragma once

#include <QString>
#include <QStringList>

class DatabaseManage_sqlite;

// Older versions kept the captured images in the scratch folder. When the store's data version
// found at start is older than the program's, the files there that an old row names (images, PDF,
// OFD and XML) are copied into the default image library and those rows point at the copies; other
// files stay. An old row is outside the library and either names the file in the scratch folder
// itself, whatever its original file (a rendered OFD page, a further page), or has the file's name
// as its original file and an image path that ends in that name. Such a row whose path names a
// picture of its own (a file there other than the scratch file, with other bytes) keeps it, and
// the log names it; any other row keeps its picture too (rows captured since carry time names, in
// whatever folder was the library then). The run holds one write transaction from before its
// first copy to the commit of the rows: a store held by another program past its busy time-out
// costs one wait and copies nothing. Copying stops at the first file the library has no room for;
// libraryWithoutRoom then names the library. A run cut short is run again: the copies replace the
// earlier ones. Each file that did not move (not tried for want of room, its copy, its rows'
// update or the commit failed, or the store was busy) is logged and listed in failed, and its
// copy goes again where it was new and no row came to name it. Returns the number of files moved.
int MigrateOldImages(DatabaseManage_sqlite& store, const QString& foundVersion, const QString& programVersion,
                     QStringList* failed = nullptr, QString* libraryWithoutRoom = nullptr);
