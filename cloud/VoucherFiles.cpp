#include "cloud/VoucherFiles.h"

#include "cloud/InvoiceAnswerReader.h"
#include "cloud/ScratchFile.h"
#include "cloud/requests/DownloadRequests.h"
#include "core/FileReplacement.h"
#include "core/ServerClock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr int kExcelRows = 3;     // InputTypeCode of the rows of an Excel import
constexpr int kServerTimeMs = 12; // yyyyMMddhhmmss + milliseconds

bool Download(const QString& serviceName, const QString& target, VoucherRoute route)
{
    if (route == VoucherRoute::Answer)
        return CDownloadRequests::DownloadVoucher(target, serviceName, true) == 0;
    return FetchVoucher(serviceName, target);
}

} // namespace

bool IsServiceVoucherName(const QString& voucherPath)
{
    return voucherPath.contains(QStringLiteral("invoiceimg"));
}

bool FetchVoucher(const QString& voucherPath, const QString& target)
{
    if (IsServiceVoucherName(voucherPath))
        return CDownloadRequests::DownloadImg(target, voucherPath, true) == 0;
    return FileReplacement::Copy(voucherPath, target);
}

QString VoucherPathBeside(const QString& imagePath)
{
    return PathWithoutExtension(imagePath) + QStringLiteral("_凭证.pdf");
}

QString LocalVoucherName(int collectionType, const QString& imgPath)
{
    if (collectionType != kExcelRows && !imgPath.isEmpty())
        return VoucherPathBeside(imgPath);
    const QDir day = TodaysImageFolder();
    const QString stem =
        (collectionType == kExcelRows ? QStringLiteral("Excel_") : QStringLiteral("Voucher_")) +
        FormatServerTime(kServerTimeMs);
    QString target = day.filePath(stem + QStringLiteral("_凭证.pdf"));
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = day.filePath(stem + QStringLiteral("_%1_凭证.pdf").arg(n));
    return target;
}

QString StoreServiceVoucher(const QString& serviceName, const QString& wanted, VoucherRoute route)
{
    if (serviceName.isEmpty())
        return {};
    const QFileInfo info(wanted);
    const QString target =
        CreateNewFile(info.path(), PathWithoutExtension(info.fileName()), FileExtension(wanted));
    if (target.isEmpty())
        return {};
    if (Download(serviceName, target, route))
        return target;
    QFile::remove(target);
    return {};
}
