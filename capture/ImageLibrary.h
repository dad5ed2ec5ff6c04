#pragma once

#include "core/Folders.h" // ImageLibraryFolder

#include <QString>

class CRawImage;

// The image library: one folder per server date under the scan settings' image path (or the
// default library), one file per captured page named by the server time with milliseconds.

// Today's folder ("yyyy-MM-dd/" under the library), created when missing; empty when it cannot be.
QString EnsureImageLibraryDayFolder();

// Creates a new, empty file folder + timestamp + extension (".jpg" etc.) that did not exist
// before: on a clash it waits 1 ms and takes a new timestamp, so two captures never share a
// file. Returns its path, or the empty text when no file could be created.
QString CreateLibraryFile(const QString& folder, const QString& extension);

// Copies source into a new library file with the given extension; the empty text on failure
// (nothing is left behind).
QString CopyIntoLibrary(const QString& folder, const QString& source, const QString& extension);

// Puts one chosen file into today's folder under a new name: a decodable image, shrunk to fit a
// landscape A4 page at 300 dpi, as JPEG; an ".ofd" or ".xml" file copied under its extension;
// anything else copied as ".jpg". libraryPath gets the new file's path. status: -1 when the day
// folder cannot be created, -2 when the copy or the JPEG write fails (libraryPath then empty);
// untouched on success.
void ImportFileToImageLibrary(QString sourcePath, QString& libraryPath, int& status);

// The JPEG of its first page that the import writes beside a PDF without a text layer.
QString PdfPageImagePath(const QString& pdfCopy);
// Removes a file the import put into the library, with the page JPEG written beside a PDF.
void RemoveImportedCopy(const QString& libraryPath);

// Bilinear resampling with 11-bit fixed-point weights: 1 when resampled or factor 1.0, 0 for a
// depth other than 8 or 24 bits (nothing done).
int ScaleRawImage(CRawImage& image, float factor);

// Saves the source image file as target (format by the target's extension) and removes the
// source either way; true when the target was written.
bool ConvertImageFile(const QString& target, const QString& source);
