#include "core/MountType.h"

#include <QFile>
#include <QList>

namespace {

// The id of the mount that holds the open file, from its fdinfo; empty when not told.
QByteArray MountIdOf(int descriptor)
{
    QFile info(QStringLiteral("/proc/self/fdinfo/%1").arg(descriptor));
    if (!info.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : info.readAll().split('\n'))
        if (line.startsWith("mnt_id:"))
            return line.mid(7).trimmed();
    return {};
}

// In a line of /proc/self/mountinfo, the type stands right after the "-" that ends the optional
// fields: "36 35 98:0 /mnt1 /mnt2 rw,noatime master:1 - ext3 /dev/root rw".
QByteArray TypeInMountLine(const QByteArray& line, const QByteArray& mountId)
{
    const QList<QByteArray> fields = line.split(' ');
    if (fields.isEmpty() || fields.first() != mountId)
        return {};
    const qsizetype separator = fields.indexOf("-");
    return separator >= 0 && separator + 1 < fields.size() ? fields[separator + 1] : QByteArray();
}

} // namespace

QByteArray MountTypeOf(int descriptor)
{
    const QByteArray mountId = MountIdOf(descriptor);
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (mountId.isEmpty() || !table.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : table.readAll().split('\n'))
        if (const QByteArray type = TypeInMountLine(line, mountId); !type.isEmpty())
            return type;
    return {};
}

bool JournalsMetadata(const QByteArray& mountType)
{
    static const QList<QByteArray> journalled{"ext3",     "ext4", "xfs",    "btrfs", "jfs",
                                              "reiserfs", "f2fs", "nilfs2", "zfs",   "bcachefs"};
    return journalled.contains(mountType);
}
