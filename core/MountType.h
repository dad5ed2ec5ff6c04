#pragma once

#include <QByteArray>

// What kind of file system a written file lies on, told by the type name of its mount.

// The type name of the mount that holds descriptor, as the system's mount table gives it ("ext4",
// "vfat", "fuseblk", "nfs4"); empty when it cannot be told.
QByteArray MountTypeOf(int descriptor);

// True for the local file systems that keep their metadata consistent through a journal or by
// copying on write. Their own files' metadata reaches the disk with a sync of the whole file
// system, and a failure there is reported. False for the rest: ext2, the FAT and exFAT of USB
// sticks, FUSE and network mounts, and any type not known here. An ext4 made without a journal
// still reads "ext4": the type name cannot tell it apart.
bool JournalsMetadata(const QByteArray& mountType);
