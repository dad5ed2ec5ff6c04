#pragma once

#include "core/records/InvoiceRecord.h"
#include "core/records/TimeNodeInfo.h"
#include "store/PreparedStatement.h"
#include "store/StatementCache.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <map>
#include <utility>
#include <vector>

class SqlCondition;

// What a write reports when its statement cannot be prepared, its step is not done, or an
// unexpected failure is caught; kStoreSqliteCode reports the connection's SQLite error code.
inline constexpr int kStoreSqliteCode = 1;
struct StoreWriteFailures {
    int prepare = kStoreSqliteCode;
    int step = kStoreSqliteCode;
    int caught = -2;
};

// One connection to the per-user store "LumdrakePro.db" and every statement the program runs
// against it. Each thread makes its own instance; it connects on its first operation and closes
// when destroyed. Writing operations hold g_StoreWriteLock; readers take no lock.
//
// Results: 0 for success, SQLite's error code or -1 for a failed statement, -2 (-3 for the
// placeholder insert) for a caught unexpected failure, the code of ConnDataBase when connecting
// fails.
class DatabaseManage_sqlite {
public:
    DatabaseManage_sqlite();
    virtual ~DatabaseManage_sqlite();
    DatabaseManage_sqlite(const DatabaseManage_sqlite&) = delete;
    DatabaseManage_sqlite& operator=(const DatabaseManage_sqlite&) = delete;

    // ---- connection and schema ----
    // 0, or -1 template missing, -2 copy failed, -3 file not writable, -5 open or probe failed,
    // or the result of the WAL pragma.
    int ConnDataBase();
    // How long a statement waits for another connection's write to end before it fails as busy.
    static constexpr int kBusyTimeoutMs = 2000;
    void DisConnDataBase();
    bool IsConnected() const { return db != nullptr; }
    sqlite3* Handle() const { return db; }

    // Table and column names must be among the store's own; anything else is refused with -1.
    int CreateTable(const QString& tableName);
    int AddColumn(const QString& tableName, const std::vector<std::pair<QString, QString>>& columns);
    int IsTableExist(const QString& tableName);
    int IsColumnExist(const QString& tableName, const QString& columnName);
    int GetDataVersion(QString& version);
    int InsertDataVersion(const QString& version);
    int UpdateDataVersion(const QString& version);
    // The program version whose start-up repairs last ran, kept beside the data version (which
    // waits while images of an older version still have to move); empty when none ran.
    int GetRepairedVersion(QString& version);
    int SetRepairedVersion(const QString& version);
    // Gives the free pages of the file back to the system (VACUUM).
    bool autoVacuumDatabase();
    // Vacuums when more than 50 pages are free; an instance that never connected does nothing.
    void ShrinkIfNeeded();
    static QString Utf8ToCString(const char* utf8);

    // Writes run in one transaction: Begin takes the write lock, Commit or Rollback releases it.
    // Transactions nest; the outermost one decides.
    int BeginTransaction();
    int CommitTransaction();
    int RollbackTransaction();

    // ---- list queries ----
    int GetQueryInvoiceInfo(int mode, const QString& year, const QString& month, const QString& day,
                            const QString& invoiceCode, const QString& invoiceNumber,
                            const QString& salesName, const QString& purchaserName,
                            const QString& invoiceTypes, const QString& examineStates,
                            const QString& minAmount, const QString& maxAmount,
                            const QString& billingDateFrom, const QString& billingDateTo,
                            const QString& commodityName, const QString& inputer, const QString& uploadState,
                            QList<InvoiceRecord>& records, int& total, int& pages, int page);
    int GetTotalData(int& total, const SqlCondition& condition);
    int GetCreateDates(QList<TimeNodeInfo>& nodes);
    static int GetColumnIndexByName(sqlite3_stmt* stmt, const char* name);
    // Creates what keeps the list fast on large stores (indexes, the per-block counts of listed
    // rows and their triggers) where missing, in one transaction: 0 or SQLite's code.
    int EnsureListSupport();

    // ---- check results ----
    // Appends "key":{"code":N,"msg":"..."} (the message escaped) and "," when comma is set.
    static void FormatCheckResultJson(const QString& key, const InvoiceCheckResult& result, bool comma,
                                      QString& out);
    // The link_info text of the record's check results, each stored under the key of its name.
    static QString BuildLinkInfoJson(InvoiceRecord record);
    int RepairExamineStates(QList<int>& failedVerification, QList<int>& failedRepeat);
    int UpdateExamineState(int state, int id);

    // ---- row writes ----
    int InsertPendingInvoice(int& newId, InvoiceRecord record);
    int InsertInvoiceInfo(const QString& json, int& newId);
    int SaveRecognizedInvoice(int& id, InvoiceRecord record);
    // newId, when given, receives the new row's ID.
    int InsertInvoiceBaseInfo(InvoiceRecord record, int* newId = nullptr);
    // The record's values over the listed row; an amount or the goods without a field item of
    // their own keep the record's value, other texts without one are emptied. With keepUploadState
    // the row's stored upload state stays as it is.
    int UpdateInvoiceBaseInfo(InvoiceRecord edited, InvoiceRecord listed, bool keepUploadState = false);
    // A verification answer over row id: the recognised values, states and voucher, leaving the
    // upload state and the custom fields as they are stored.
    int UpdateRecheckedInvoice(InvoiceRecord answer, int id);
    int UpdateUploadState(const QString& uploadState, int id);
    int UpdateInvoiceInfoVal(const QString& json, int id);
    // Every row with the old path gets the new path and file name.
    int UpdateImagePathByImagePath(const QString& oldPath, const QString& newPath,
                                   const QString& newOrigFileName);
    int RepairNullFullPdf();

    // ---- duplicates ----
    // The number of earlier captures of the same invoice (hitText names the last one), 0 for none,
    // negative when the store could not be searched. For types 9 and 83 a further page of a stored
    // invoice is merged into its row: run this and the SaveRecognizedInvoice that follows inside
    // one StoreTransaction, so that a failed save loses no page.
    int CheckRepeatEntry(InvoiceRecord& record, const QString& ticketNumber, const QString& invoiceCode,
                         const QString& invoiceNumber, bool recheck, const InvoiceRecord* listed,
                         QString& hitText, QStringList* mergeList = nullptr, bool* mergeMarker = nullptr);

    // ---- attachments ----
    int InsertAnnexRecords(InvoiceRecord record);
    int GetAnnexRecords(QList<InvoiceRecord>& records);
    int SetAnnexIdPair(int idA, const QString& linksA, int idB, const QString& linksB);
    int UpdateAnnexLinksOfAnnexes(int invoiceId, const QString& newLinks);
    int UpdateAnnexLinksOfRows(int deletedId, const QString& idList);

    // ---- single columns, deletes, reads by ID ----
    int UpdateAngleByVid(int angle, int vid);
    int UpdateImagePathByOrigFileName(const QString& newPath, const QString& origFileName);
    // The image paths of the rows captured under the original file name or naming path as their
    // image, each once (empty for none): 0, or a failure code (SQLite's for a failed step).
    int GetImagePathsOfFile(const QString& origFileName, const QString& path, QStringList& paths);
    // The rows captured under the original file name whose image path is oldPath (empty: none) get
    // newPath: 0 or a failure code. Rows of that name elsewhere keep their path.
    int UpdateImagePathOfOrigFile(const QString& origFileName, const QString& oldPath,
                                  const QString& newPath);
    // Every row whose image path is oldPath gets newPath, whatever its original file: 0 or a
    // failure code.
    int UpdateImagePath(const QString& oldPath, const QString& newPath);
    // Whether a row names the file as its image or its voucher: 0 with the answer, or a failure code.
    int IsFileNamedByRows(const QString& path, bool& named);
    int UpdateMomeInfo(const QString& momeInfo, int id);
    // Row id's voucher_path becomes localPath, only while the row still names serviceName: 0
    // written, 1 when the row is gone or names another voucher by now, else a failure code.
    int UpdateVoucherPath(int id, const QString& serviceName, const QString& localPath);
    int DeleteInvoiceBaseInfo(QList<InvoiceRecord> records);
    int DeleteInvoiceInfo(QList<InvoiceRecord> records);
    int GetMaxInvoiceInfoID(int& maxId);
    int GetAngleByVid(int& angle, int vid);
    int GetInvoiceInfoVal(int id, QString& val);
    // The row with its detail as the list reads it: 0, kNoSuchRow when no row has the ID, else
    // another failure code.
    static constexpr int kNoSuchRow = 1;
    int GetInvoiceById(int id, InvoiceRecord& record);
    int GetImagePathByID(const QString& id, QString& path);
    // One entry per row in both lists, in row order: the original file names first, then the paths.
    int GetImagePathsByIDs(const QString& idList, QStringList& fileNames, QStringList& paths);
    // The pages still waiting for recognition (examine state 4) captured on a day ("yyyy-MM-dd").
    int GetInvoicesByDateAndState(const QString& date, QList<InvoiceRecord>& records);

private:
    // Connects on demand: 0, or the code of ConnDataBase.
    int EnsureConnected() { return db ? 0 : ConnDataBase(); }
    // A statement kept prepared on this connection from call to call (the list's, which run on
    // every page change).
    PreparedStatement Reused(const QString& sql) { return PreparedStatement(statements, db, sql); }
    void Log(const QString& text) const;
    void LogIfEnabled(const QString& text) const;
    int Exec(const char* sql);
    int ReadVersionRow(int rowId, QString& version);
    // Whether the receiving system took a push of row id once, whatever its upload state says now.
    int ReadPushedBefore(int id, bool& pushed);
    // Prepares, binds, steps once and finalizes under the write lock: 0 or a failure code.
    int RunWrite(const QString& sql, const std::vector<SqlValue>& values, StoreWriteFailures failures = {});
    // The unfiltered list: its count from the per-block counts (0, or a failure code when it could
    // not be read), and the ID of its row number offset (from 0): 0 found, 1 beyond the end, else a
    // failure code.
    int CountListedRows(int& total);
    int FindListedRow(const SqlCondition& unfiltered, qint64 offset, qint64& id);
    // One page of the list (page -1: every row), its count and page count: 1, or -1 when a
    // statement cannot be prepared. The unfiltered list comes with its count from the blocks.
    int ListUnfilteredPage(const SqlCondition& condition, int page, int total, int& pages,
                           QList<InvoiceRecord>& records);
    int ListFilteredPage(const SqlCondition& condition, int page, bool ownSnapshot, int& total, int& pages,
                         QList<InvoiceRecord>& records);
    // Every ID that matches condition, in no particular order: 0, or -1 when it cannot be read.
    int ReadMatchingIds(const SqlCondition& condition, std::vector<std::int64_t>& ids);
    // The rows of up to one page of IDs, in ID order, with their details.
    bool ReadRowsByIds(const std::vector<std::int64_t>& ids, QList<InvoiceRecord>& records);
    // Appends a record per row of a "SELECT *" page of T_InvoiceBaseInfo, with its detail; false
    // when a row or its detail could not be read (a row without a detail has no fields).
    bool ReadListRows(PreparedStatement& rows, QList<InvoiceRecord>& records);
    int CheckRepeatTicket(const InvoiceRecord& record, const QString& ticketNumber, int excluded,
                          QString& hitText);
    int CheckRepeatPages(InvoiceRecord& record, const QString& invoiceNumber, bool recheck, int excluded,
                         QString& hitText, QStringList* mergeList, bool* mergeMarker);
    // Writes annexid of each row (ID to text) in ID order: 0, -1 when the statement cannot be
    // prepared, -2 when a step is not done.
    int WriteLinks(const std::map<int, QString>& links);
    int ReadLinks(const QString& sql, const std::vector<int>& ids, std::map<int, QString>& links);
    struct DeleteMessages {
        const char* prepareFailed;
        const char* stepFailed;
        const char* caught;
    };
    int DeleteByIds(const char* table, const QList<int>& ids, const DeleteMessages& messages);

    sqlite3* db = nullptr;
    StatementCache statements;
    QString logPath;
    int transactionDepth = 0;
};
