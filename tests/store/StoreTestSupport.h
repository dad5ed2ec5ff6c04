#pragma once

#include "store/DatabaseManage_sqlite.h"
#include "support/Sandbox.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>

namespace storetest {

// The per-user store file of this test process.
QString StorePath();
// A program folder holding a copy of the built template (no trailing "/").
QString ProgramFolderWithTemplate();

// A second, plain connection for looking at the file the store writes.
class RawDb {
public:
    explicit RawDb(const QString& path = StorePath());
    ~RawDb();
    sqlite3* get() const { return db; }
    void Exec(const QString& sql) const;
    // The first column of the first row, or an invalid QVariant when there is none.
    QVariant Value(const QString& sql) const;
    // Every row's first column, in order ("<null>" for NULL).
    QStringList Column(const QString& sql) const;
    // Inserts one row (column name to value; an invalid QVariant is NULL) and returns its ID.
    qint64 Insert(const QString& table, const QVariantMap& values) const;

private:
    sqlite3* db = nullptr;
};

// True when another thread can take g_StoreWriteLock now (the holder's own thread always could).
bool WriteLockIsFree();

// A test with the template beside the program and an empty per-user folder.
class StoreTest : public ::testing::Test {
protected:
    StoreTest();
    ~StoreTest() override;
    // A connected store with every later column in place.
    DatabaseManage_sqlite& Store();

private:
    std::unique_ptr<qvtest::ProgramDirGuard> programDir;
    std::unique_ptr<DatabaseManage_sqlite> store;
};

} // namespace storetest
