/*
 * Opens a zip archive through libzip and hands out its parts by name. Open yields an object that
 * owns the archive handle until it is destroyed. Has and Read both look parts up by name, and Read
 * inflates one part into a string, refusing any part larger than kMaxPartBytes.
 */
#include "platform/workbook/XlsxPackage.h"

#include <algorithm>
#include <zip.h>

std::unique_ptr<XlsxPackage> XlsxPackage::Open(const QString& path)
{
    int error = 0;
    // Read-only, with libzip's consistency check; the error code is dropped, so any failure just
    // gives null.
    zip_t* archive = zip_open(path.toUtf8().constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive)
        return nullptr;
    return std::unique_ptr<XlsxPackage>(new XlsxPackage(archive));
}

XlsxPackage::~XlsxPackage()
{
    zip_discard(m_archive);
}

bool XlsxPackage::Has(const std::string& name) const
{
    return zip_name_locate(m_archive, name.c_str(), 0) >= 0;
}

bool XlsxPackage::Read(const std::string& name, std::string& bytes) const
{
    bytes.clear();
    const zip_int64_t index = zip_name_locate(m_archive, name.c_str(), 0);
    if (index < 0)
        return false;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(m_archive, zip_uint64_t(index), 0, &stat) != 0)
        return false;
    // A stated size over the cap fails before anything is inflated.
    if ((stat.valid & ZIP_STAT_SIZE) && stat.size > zip_uint64_t(kMaxPartBytes))
        return false;
    zip_file_t* file = zip_fopen_index(m_archive, zip_uint64_t(index), 0);
    if (!file)
        return false;
    // The stated size is only a hint: the cap holds for what actually inflates. The bytes land
    // straight in place, the stated size at once and anything beyond it in further steps.
    size_t chunk = (stat.valid & ZIP_STAT_SIZE) ? size_t(stat.size) + 1 : size_t(64 * 1024);
    bool ok = true;
    for (;;) {
        const size_t have = bytes.size();
        // Each request stops one byte past the cap, so holding kMaxPartBytes + 1 bytes proves the
        // part is too large.
        if (qint64(have) >= kMaxPartBytes + 1) {
            ok = false;
            break;
        }
        chunk = std::min<size_t>(chunk, size_t(kMaxPartBytes + 1) - have);
        bytes.resize(have + chunk);
        const zip_int64_t got = zip_fread(file, bytes.data() + have, chunk);
        bytes.resize(have + size_t(std::max<zip_int64_t>(got, 0)));
        if (got <= 0) {
            // Only a clean end of data (zero) within the cap succeeds; a negative read counts as
            // failure.
            ok = got == 0 && qint64(bytes.size()) <= kMaxPartBytes;
            break;
        }
        chunk = 64 * 1024;
    }
    zip_fclose(file);
    if (!ok)
        bytes.clear();
    return ok;
}
