/*
 * Turns the failures that a FileBatch reports into a FileExportResult, both for runs of many files
 * and for the one file of the PDF list.
 */
#include "manage/export/files/ExportResults.h"

#include <algorithm>

FileExportResult ExportResultOf(FileExportOutcome end, const QList<FileBatch::Failure>& failed)
{
    // Finished with any failure becomes Failed; Stopped and Failed stay as given, with the failure
    // count attached.
    FileExportResult result(
        end == FileExportOutcome::Finished && !failed.isEmpty() ? FileExportOutcome::Failed : end,
        int(failed.size()));
    for (const FileBatch::Failure& failure : failed) {
        result.unwrittenFiles.append(failure.target);
        result.noRoom = result.noRoom || failure.noRoom;
    }
    return result;
}

FileExportResult WriteRunsOneFile(const std::function<bool()>& write)
{
    FileBatch batch;
    const bool written = write();
    const QList<FileBatch::Failure> failed = batch.FinishWithReasons();
    // Only a failure for want of room gets its file named; any other failure yields a plain Failed
    // with a count of 0.
    if (std::any_of(failed.begin(), failed.end(), [](const FileBatch::Failure& f) { return f.noRoom; }))
        return ExportResultOf(FileExportOutcome::Failed, failed);
    // Success needs both the write's own result and an empty failure list from the batch.
    return written && failed.isEmpty() ? FileExportResult() : FileExportResult(FileExportOutcome::Failed);
}
