#pragma once

#include <QByteArray>
#include <QString>

// File helpers shared by the image readers and writers.

// True when the last three characters of the path equal ext3, ignoring case.
bool PathEndsWith(const QString& path, const char* ext3);

// The whole file, or a null array when it cannot be read.
QByteArray ReadWholeFile(const QString& path);

// At most the first size bytes of the file, or a null array when it cannot be read.
QByteArray ReadFileStart(const QString& path, qint64 size);

// Writes through a temporary file that replaces the target only when complete, so a failed
// write never destroys a good file. False when nothing was written.
bool WriteWholeFile(const QString& path, const QByteArray& bytes);

// Writes why an image could not be read to the program log.
void ReportImageFailure(const QString& reason);
