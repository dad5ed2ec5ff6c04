#include "platform/workbook/XlsxPackage.h"

#include <zip.h>

std::unique_ptr<XlsxPackage> XlsxPackage::Open(const QString& path)
{
    int error = 0;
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
    if ((stat.valid & ZIP_STAT_SIZE) && stat.size > zip_uint64_t(kMaxPartBytes))
        return false;
    zip_file_t* file = zip_fopen_index(m_archive, zip_uint64_t(index), 0);
    if (!file)
        return false;
    if (stat.valid & ZIP_STAT_SIZE)
        bytes.reserve(size_t(stat.size)); // one allocation for an honest size
    // The stated size is only a hint: the cap holds for what actually inflates.
    char buffer[64 * 1024];
    bool ok = true;
    for (;;) {
        const zip_int64_t got = zip_fread(file, buffer, sizeof buffer);
        if (got < 0) {
            ok = false;
            break;
        }
        if (got == 0)
            break;
        if (qint64(bytes.size()) + got > kMaxPartBytes) {
            ok = false;
            break;
        }
        bytes.append(buffer, size_t(got));
    }
    zip_fclose(file);
    if (!ok)
        bytes.clear();
    return ok;
}
