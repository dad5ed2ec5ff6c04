/*
 * Decides what a row's voucher path refers to, and fetches, names and stores voucher files on that
 * basis. KindOfVoucher resolves the path canonically and counts it as Written only when it lies
 * under the image library or image data folder, or in the same folder as the row's picture. Any
 * other path is Service only if it has the service name form. FetchVoucher copies or downloads
 * according to that kind. StoreServiceVoucher places a download in a newly created file, and
 * LocalVoucherName and VoucherPathBeside build the names.
 */
#include "cloud/VoucherFiles.h"

#include "cloud/InvoiceAnswerReader.h"
#include "cloud/ScratchFile.h"
#include "cloud/requests/DownloadRequests.h"
#include "core/FileReplacement.h"
#include "core/Folders.h"
#include "core/ServerClock.h"
#include "core/records/InvoiceRecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr int kExcelRows = 3;     // InputTypeCode of the rows of an Excel import
constexpr int kServerTimeMs = 12; // yyyyMMddhhmmss + milliseconds

bool DownloadStored(const QString& serviceName, const QString& target)
{
    // A return of 0 from the download request counts as success, and any other value as failure.
    return CDownloadRequests::DownloadImg(target, serviceName, true) == 0;
}

bool Download(const QString& serviceName, const QString& target, VoucherRoute route)
{
    if (route == VoucherRoute::Answer)
        return CDownloadRequests::DownloadVoucher(target, serviceName, true) == 0;
    return DownloadStored(serviceName, target);
}

// The canonical folder of an absolute path (links followed and ".." applied after them, as the
// system does when the file is opened); empty when it does not resolve.
QString ResolvedFolder(const QString& path)
{
    if (!QDir::isAbsolutePath(path))
        return {};
    // Only the folder part, through the last "/", is canonicalised, so a file not yet created can
    // still be placed. A folder that does not exist gives the empty text.
    return QFileInfo(path.left(path.lastIndexOf(u'/') + 1)).canonicalFilePath();
}

// The canonical path of a file, or of one still to come in a folder that resolves; empty for a
// relative path, a folder, a link that leads nowhere, or a name that is not a file's.
QString ResolvedFile(const QString& path)
{
    const QFileInfo info(path);
    // An existing path is accepted only when it is an absolute regular file, and canonicalFilePath
    // follows its links.
    if (info.exists())
        return info.isFile() && QDir::isAbsolutePath(path) ? info.canonicalFilePath() : QString();
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    const QString folder = ResolvedFolder(path);
    // A link whose target does not exist is rejected, because opening it would follow it to a
    // place that never resolved.
    if (info.isSymLink() || folder.isEmpty() || name.isEmpty() || name == u"." || name == u"..")
        return {};
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

bool LiesBelow(const QString& resolved, const QString& folder)
{
    const QString root = QFileInfo(folder).canonicalFilePath();
    // The trailing "/" keeps "/lib2/a" from counting as below "/lib".
    return !root.isEmpty() && resolved.startsWith(root.endsWith(u'/') ? root : root + u'/');
}

bool LiesBeside(const QString& resolved, const QString& picturePath)
{
    const QString folder = ResolvedFolder(picturePath);
    // An empty picture path resolves to nothing and gives false. A file in a subfolder of the
    // picture's folder is not beside it.
    return !folder.isEmpty() && ResolvedFolder(resolved) == folder;
}

} // namespace

bool IsServiceVoucherName(const QString& voucherPath)
{
    return voucherPath.contains(QStringLiteral("invoiceimg"));
}

VoucherKind KindOfVoucher(const QString& voucherPath, const QString& picturePath)
{
    if (voucherPath.isEmpty())
        return VoucherKind::None;
    const QString resolved = ResolvedFile(voucherPath);
    // The location check comes before the name check, so a local file whose path contains
    // "invoiceimg" is still Written.
    if (!resolved.isEmpty() && (LiesBelow(resolved, ImageLibraryFolder()) ||
                                LiesBelow(resolved, GetImageDataDir()) || LiesBeside(resolved, picturePath)))
        return VoucherKind::Written;
    return IsServiceVoucherName(voucherPath) ? VoucherKind::Service : VoucherKind::None;
}

VoucherKind KindOfVoucher(const InvoiceRecord& row)
{
    return KindOfVoucher(row.voucherPath, row.imgPath);
}

QString KeptServiceVoucher(const QString& answerName, const QString& picturePath)
{
    return KindOfVoucher(answerName, picturePath) == VoucherKind::Service ? answerName : QString();
}

bool FetchVoucher(const InvoiceRecord& row, const QString& target)
{
    switch (KindOfVoucher(row)) {
    case VoucherKind::Service:
        // Service names always use the stored-name download, however the row first got them.
        return DownloadStored(row.voucherPath, target);
    case VoucherKind::Written:
        return FileReplacement::Copy(row.voucherPath, target);
    case VoucherKind::None:
        break;
    }
    return false;
}

QString VoucherPathBeside(const QString& imagePath)
{
    return PathWithoutExtension(imagePath) + QStringLiteral("_凭证.pdf");
}

QString LocalVoucherName(int collectionType, const QString& imgPath)
{
    // Excel rows always get a generated name, even when they carry an image path.
    if (collectionType != kExcelRows && !imgPath.isEmpty())
        return VoucherPathBeside(imgPath);
    const QDir day = TodaysImageFolder();
    const QString stem =
        (collectionType == kExcelRows ? QStringLiteral("Excel_") : QStringLiteral("Voucher_")) +
        FormatServerTime(kServerTimeMs);
    QString target = day.filePath(stem + QStringLiteral("_凭证.pdf"));
    // Names run stem_凭证.pdf, stem_2_凭证.pdf, stem_3_凭证.pdf and so on. This only checks existence;
    // nothing is created here.
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = day.filePath(stem + QStringLiteral("_%1_凭证.pdf").arg(n));
    return target;
}

QString StoreServiceVoucher(const QString& serviceName, const QString& wanted, VoucherRoute route)
{
    if (serviceName.isEmpty())
        return {};
    const QFileInfo info(wanted);
    // CreateNewFile makes the folder if needed and takes the first free name: when "a/v.pdf" is
    // taken, the result is "a/v_1.pdf".
    const QString target =
        CreateNewFile(info.path(), PathWithoutExtension(info.fileName()), FileExtension(wanted));
    if (target.isEmpty())
        return {};
    if (Download(serviceName, target, route))
        return target;
    // The empty or partial file is deleted, so a failed download leaves nothing behind.
    QFile::remove(target);
    return {};
}
