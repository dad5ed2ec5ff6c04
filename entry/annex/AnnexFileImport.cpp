/*
 * Copies each chosen file into the image library. Images go through ImportFileToImageLibrary; any
 * other file, a PDF included, is copied into today's folder under its own suffix. Each successful
 * copy is recorded with the server's date.
 */
#include "entry/annex/AnnexFileImport.h"

#include "capture/ImageLibrary.h"
#include "core/ServerClock.h"
#include "entry/PdfPageImages.h"
#include "platform/pdf/PdfEngine.h"

#include <QFileInfo>

namespace {

constexpr int kServerDate = 5; // "yyyy-MM-dd"

bool IsImageFile(const QString& path)
{
    static const QStringList kImages{"jpg", "jpeg", "tif", "bmp", "png"};
    return kImages.contains(QFileInfo(path).suffix().toLower());
}

} // namespace

void AnnexFileImport::Run(PdfEngine& engine)
{
    for (const QString& path : m_files) {
        QString target;
        if (IsImageFile(path)) {
            int status = 0;
            ImportFileToImageLibrary(path, target, status);
            // Status -1 stops the whole run as a missing folder; any other nonzero status skips
            // only this file.
            if (status == -1) {
                noFolder = true;
                return;
            }
            if (status != 0)
                target.clear();
        } else {
            if (IsPdfPath(path))
                engine.CanOpenPdf(path); // asked, as the engine expects; a PDF is kept either way
            const QString folder = EnsureImageLibraryDayFolder();
            if (folder.isEmpty()) {
                noFolder = true;
                return;
            }
            // A file with no suffix is copied with no extension; otherwise the dot is put back
            // before the suffix.
            const QString suffix = QFileInfo(path).suffix();
            target = CopyIntoLibrary(folder, path, suffix.isEmpty() ? QString() : u'.' + suffix);
        }
        if (!target.isEmpty()) // a file that could not be copied is skipped; the others go on
            copied.append({target, FormatServerTime(kServerDate)});
    }
}
