#pragma once

#include "core/FileBatch.h"
#include "manage/export/files/FileExportJob.h"

#include <functional>

// How the writing of an image or PDF export came out, from what its file batch reports.

// A run that ended at end, with the files its batch could not write (failed, as FinishWithReasons
// gives them) counted and named; a run that missed a file never ends as Finished.
FileExportResult ExportResultOf(FileExportOutcome end, const QList<FileBatch::Failure>& failed);

// The run's one file (a multi-page PDF) written by write and brought to the disk: Finished, or
// Failed. A file that failed for want of room is counted and named, so that the end box says the
// disk is full; any other failure is the plain Failed of a file that could not be saved.
FileExportResult WriteRunsOneFile(const std::function<bool()>& write);
