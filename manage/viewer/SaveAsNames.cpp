/*
 * Turns server-supplied names into file paths inside a folder the user picked. Each path is built
 * from a sanitized base name and fitted to the length limit with room for a clash suffix.
 * FreeFileName then moves it to a free name, and callers run LiesInFolder before writing. Voucher
 * and attachment names derive from the invoice's chosen path, so that path must be fixed first.
 */
#include "manage/viewer/SaveAsNames.h"

#include "cloud/ScratchFile.h"
#include "core/ServerClock.h"
#include "core/TextUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// The text after the last "/" or "\", whichever comes later.
QString LastComponent(const QString& name)
{
    // lastIndexOf gives -1 when a separator is absent, so with neither present cut is -1 and the
    // whole name is kept. For example, "a/b\\c.pdf" gives "c.pdf".
    const qsizetype cut = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    return name.mid(cut + 1);
}

QString Stem(const QString& path)
{
    return PathWithoutExtension(path);
}

// path with its file name cut to 255 bytes, leaving room for a "(副N)" the clash rule may add.
QString FittedPath(const QString& path)
{
    static const QString kClashRoom = QStringLiteral("(副9999)");
    const QFileInfo info(path);
    const QString extension = FileExtension(info.fileName());
    // base is the file name minus its extension, so only the base is shortened and the extension
    // survives intact.
    const QString base = info.fileName().left(info.fileName().size() - extension.size());
    return info.dir().filePath(FitFileName(base, kClashRoom + extension) + extension);
}

} // namespace

QString SafeExtension(const QString& serverName)
{
    static const QRegularExpression kExtension(QStringLiteral("^[A-Za-z0-9]{1,10}$"));
    const QString name = LastComponent(serverName);
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString extension = dot < 0 ? QString() : name.mid(dot + 1);
    // For example, "scan.PDF" gives "PDF", "a.tar.gz" gives "gz", and "noext" or "a.j-pg" gives
    // "bin".
    return kExtension.match(extension).hasMatch() ? extension : QStringLiteral("bin");
}

QString SafeBaseName(const QString& serverName)
{
    QString name = LastComponent(serverName);
    SanitizeFileName(name);
    // After the loop the name cannot start with a dot, so dot is either -1 or past the first
    // character.
    while (name.startsWith(u'.'))
        name.remove(0, 1); // no hidden files and no ".." left over
    if (name.isEmpty())
        return {};
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0)
        return FitFileName(name);
    // The extension is re-derived through SafeExtension, so a suffix that fails the pattern
    // becomes ".bin".
    const QString extension = u'.' + SafeExtension(name);
    return FitFileName(name.left(dot), extension) + extension;
}

QString FreeFileName(const QString& path)
{
    if (!QFileInfo::exists(path))
        return path;
    const QString extension = FileExtension(path);
    const QString stem = path.left(path.size() - extension.size());
    QString candidate = stem + QStringLiteral("(副)") + extension;
    // The numbering stops at the first absent name: "a(副)" is taken, then "a(副2)", "a(副3)"… until
    // one is free.
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = stem + QStringLiteral("(副%1)").arg(n) + extension;
    return candidate;
}

QString InvoiceSavePath(const QString& folder, const QString& origFileName, const QString& imgPath)
{
    QString name = SafeBaseName(origFileName);
    // Fallback when the original name leaves nothing usable: the server time in style 12, plus the
    // picture's extension.
    if (name.isEmpty())
        name = FormatServerTime(12) + u'.' + SafeExtension(imgPath);
    // The path is fitted before the clash rename, so the "(副N)" lands in the room FittedPath
    // reserved.
    return FreeFileName(FittedPath(QDir(folder).filePath(name)));
}

QString VoucherSavePath(const QString& invoicePath, const QString& voucherPath)
{
    // Not renamed here; the save-as path applies FreeFileName to this result itself.
    return FittedPath(Stem(invoicePath) + QStringLiteral("_凭证.") + SafeExtension(voucherPath));
}

QString AnnexSavePath(const QString& invoicePath, int index, const QString& origFileName,
                      const QString& imgPath)
{
    const QString stem = Stem(invoicePath) + QStringLiteral("_附件_");
    const QString name = SafeBaseName(origFileName);
    // Without a usable original name, index 0 becomes "<stem>_附件_0001.<ext>".
    const QString path = name.isEmpty() ? stem + QStringLiteral("%1.").arg(index + 1, 4, 10, QChar(u'0')) +
                                              SafeExtension(imgPath)
                                        : stem + name;
    return FreeFileName(FittedPath(path));
}

bool LiesInFolder(const QString& path, const QString& folder)
{
    // Only a file whose parent directory equals the chosen folder passes; a name that resolves
    // into a subfolder or elsewhere fails.
    return QFileInfo(path).absoluteDir() == QDir(QFileInfo(folder).absoluteFilePath());
}
