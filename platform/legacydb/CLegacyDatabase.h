#pragma once

#include "platform/legacydb/ILegacyDatabase.h"

// The legacy database read with libmdb. A Jet 4 database password does not encrypt the file's
// pages, so the password is accepted but not needed to read it.
class CLegacyDatabase : public ILegacyDatabase {
public:
    CLegacyDatabase() = default;
    ~CLegacyDatabase() override;
    CLegacyDatabase(const CLegacyDatabase&) = delete;
    CLegacyDatabase& operator=(const CLegacyDatabase&) = delete;

    bool Open(const std::string& path, const std::string& password, std::string& error) override;
    void Close() override;
    bool ReadTable(const std::string& name, LegacyTable& table, std::string& error) override;

private:
    void* handle = nullptr; // MdbHandle
};
