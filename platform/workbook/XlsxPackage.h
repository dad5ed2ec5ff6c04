#pragma once

#include <QString>
#include <memory>
#include <string>

struct zip;

// The parts of an .xlsx file (a zip archive), read whole with a cap on their inflated size so
// that a hostile file cannot exhaust memory.
class XlsxPackage {
public:
    static constexpr qint64 kMaxPartBytes = 100LL * 1024 * 1024;

    // Null when the file is not a readable zip archive.
    static std::unique_ptr<XlsxPackage> Open(const QString& path);
    ~XlsxPackage();
    XlsxPackage(const XlsxPackage&) = delete;
    XlsxPackage& operator=(const XlsxPackage&) = delete;

    bool Has(const std::string& name) const;
    // The part's bytes; false when it is missing, damaged or larger than kMaxPartBytes inflated.
    bool Read(const std::string& name, std::string& bytes) const;

private:
    explicit XlsxPackage(zip* archive) : m_archive(archive) {}
    zip* m_archive;
};
