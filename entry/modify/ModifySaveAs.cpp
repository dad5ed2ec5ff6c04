/*
 * Copies one record's chosen files into the user's folder: the invoice picture, each chosen
 * attachment and the voucher. Every target name is first cut down by SafeName to a bare file name,
 * then passed through FreeName, so no existing file is overwritten. The name the invoice takes
 * fixes a stem that the attachment and voucher names share, which keeps the copies grouped. A
 * failed copy does not stop the rest; its source file name is collected and returned.
 */
#include "entry/modify/ModifySaveAs.h"

#include "cloud/VoucherFiles.h"
#include "core/ServerClock.h"
#include "core/TextUtils.h"

#include <QFile>
#include <QFileInfo>

namespace {

// A name in folder that no file has: name, then "base(副).ext", "base(副2).ext" ...
QString FreeName(const QString& folder, const QString& name)
{
    QString target = folder + name;
    // Without a clash the name is used unchanged. Example: with "a.pdf" taken the result is
    // "a(副).pdf"; with that also taken, "a(副2).pdf", then "a(副3).pdf" and so on.
    if (!QFileInfo::exists(target))
        return target;
    // Without a dot the whole name is the base and the suffix goes at its end.
    const int dot = name.lastIndexOf(u'.');
    const QString base = dot < 0 ? name : name.left(dot);
    const QString extension = dot < 0 ? QString() : name.mid(dot);
    target = folder + base + QStringLiteral("(副)") + extension;
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = folder + base + QStringLiteral("(副%1)").arg(n) + extension;
    return target;
}

// A record's or server's name reduced to a base name that stays inside the chosen folder.
QString SafeName(QString name, const QString& fallback)
{
    // Backslashes become slashes first, so fileName() drops a directory part written either way:
    // "x\..\y.pdf" gives "y.pdf".
    name = QFileInfo(name.replace(u'\\', u'/')).fileName();
    SanitizeFileName(name);
    // An empty result takes the fallback as given, without FitFileName.
    return name.isEmpty() ? fallback : FitFileName(name);
}

QString Extension(const QString& path)
{
    const int dot = path.lastIndexOf(u'.');
    // The extension comes back without its dot, or empty when there is no dot.
    return dot < 0 ? QString() : path.mid(dot + 1);
}

} // namespace

QStringList ModifySaveAs::Copy() const
{
    QStringList failed;
    const auto copy = [&failed](const QString& source, const QString& target) {
        if (!QFile::copy(source, target))
            failed.append(QFileInfo(source).fileName());
    };
    // The fallback name is the server time from FormatServerTime(12) plus the picture's extension;
    // it is used only when the record's original name reduces to nothing.
    const QString stamp = FormatServerTime(12) + u'.' + Extension(record.imgPath);
    const QString target = FreeName(folder, SafeName(record.origFileName, SafeName(stamp, stamp)));
    // The stem is the target's full path without its extension; fileName() of it gives the base
    // that the attachment and voucher names start with.
    const QString stem = target.left(target.lastIndexOf(u'.') < 0 ? target.size() : target.lastIndexOf(u'.'));
    if (invoice)
        copy(record.imgPath, target);
    for (int k = 0; k < annexPaths.size(); ++k) {
        // Attachments past the end of annexes count as chosen; only an explicit false skips one.
        if (k < static_cast<int>(annexes.size()) && !annexes[k])
            continue;
        // Example: stem "inv" and a third attachment at "scan.png" give "inv_附件_0003.png". It is
        // used when the attachment has no original name, and as SafeName's fallback.
        const QString numbered = QStringLiteral("%1_附件_%2.%3")
                                     .arg(QFileInfo(stem).fileName())
                                     .arg(k + 1, 4, 10, QLatin1Char('0'))
                                     .arg(Extension(annexPaths[k]));
        const QString named =
            annexNames.value(k).isEmpty()
                ? numbered
                : QFileInfo(stem).fileName() + QStringLiteral("_附件_") + annexNames.value(k);
        copy(annexPaths[k], FreeName(folder, SafeName(named, numbered)));
    }
    // A record with no voucher path is skipped silently, not listed as failed.
    if (!record.voucherPath.isEmpty() && voucher) {
        const QString name =
            QFileInfo(stem).fileName() + QStringLiteral("_凭证.") + Extension(record.voucherPath);
        // Only a voucher the program wrote is a file here to copy.
        if (KindOfVoucher(record.voucherPath, picture) == VoucherKind::Written)
            copy(record.voucherPath, FreeName(folder, SafeName(name, name)));
        else
            failed.append(QFileInfo(record.voucherPath).fileName());
    }
    return failed;
}
