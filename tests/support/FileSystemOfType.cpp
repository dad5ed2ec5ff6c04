/*
 * Replaces FileBatch's file-system-type reader with one that returns a global type. It saves and
 * restores both the reader and the type, so instances nest.
 */
#include "support/FileSystemOfType.h"

namespace qvtest {
namespace {

QByteArray g_type;

QByteArray PlayedType(int)
{
    return g_type;
}

} // namespace

FileSystemOfType::FileSystemOfType(const QByteArray& type)
    : m_typeBefore(g_type), m_before(FileBatch::SetFileSystemType(&PlayedType))
{
    g_type = type;
}

FileSystemOfType::~FileSystemOfType()
{
    FileBatch::SetFileSystemType(m_before);
    g_type = m_typeBefore;
}

} // namespace qvtest
