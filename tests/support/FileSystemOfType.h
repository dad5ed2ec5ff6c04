#pragma once

#include "core/FileBatch.h"

#include <QByteArray>

// Makes every file batch take its files' file system for one of the given mount type while it
// lives, and puts the real reading back after. One at a time, or nested.
namespace qvtest {

class FileSystemOfType {
public:
    explicit FileSystemOfType(const QByteArray& type);
    ~FileSystemOfType();
    FileSystemOfType(const FileSystemOfType&) = delete;
    FileSystemOfType& operator=(const FileSystemOfType&) = delete;

private:
    QByteArray m_typeBefore;
    FileBatch::FileSystemType m_before;
};

} // namespace qvtest
