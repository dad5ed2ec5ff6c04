#pragma once

#include "capture/StoredAnswer.h"
#include "core/records/InvoiceRecord.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

class DatabaseManage_sqlite;
class PdfEngine;

// Builds one PDF of an invoice's pages and returns its path (empty on failure), named after the
// further page (pages[1]); sets the record's full-PDF flag once every page is in. consumed
// receives the files the merged PDF replaces.
using PageMerger = std::function<QString(InvoiceRecord& record, PdfEngine& engine, const QStringList& pages,
                                         QStringList& consumed)>;
// Called at each step of storing a recognised page (tests stop there as a kill would).
using StoreStepHook = std::function<void(const char* step)>;

// The recognised invoices of one page on their way into the store. Whatever reads or writes a
// PDF runs before the page's transaction, so the store's write lock never waits for it: Plan
// tries the duplicate check and undoes it, builds the merged files in the scratch folder and
// probes PDFs for text. Write then stores every invoice of the page in one transaction, the merged
// files put in place just before the commit.
class RecognisedPage {
public:
    // localNow: the local time the organisation's cross-year rule is judged at.
    RecognisedPage(DatabaseManage_sqlite& store, PdfEngine& engine, QString path,
                   QList<InvoiceRecord> answers, QDateTime localNow);

    static void SetMerger(PageMerger merger);
    static void SetStepHook(StoreStepHook hook);
    static void Step(const char* step);

    // What Plan and Write report when the page has to go to the service again: a merge failed, or
    // the store changed since the plan. Otherwise they report 0, or the store's result.
    static constexpr int kRedo = -100;

    // 0, or the store's result or kRedo: nothing of the page was stored.
    int Plan();
    // 0, or the store's result (it refused an invoice) or kRedo: nothing of the page stays.
    int Write();
    // After the commit: the files the merged PDFs replaced.
    void RemoveConsumed() const;
    const QList<StoredAnswer>& Answers() const { return m_answers; }
    QList<StoredAnswer>& Answers() { return m_answers; }

private:
    // The duplicate check of one answer; with mayMerge, the pages it merges with (the stored
    // row's file, this page, its place) and whether it folds into that row.
    struct Duplicates {
        int repeats = 0;
        QString hit;
        QStringList pages;
        bool foldsIntoRow = false;
    };
    Duplicates CheckDuplicates(InvoiceRecord& record, int index);
    bool BuildMerged(StoredAnswer& answer);
    int WriteAnswer(StoredAnswer& answer);
    bool PutMergedInPlace(const StoredAnswer& answer);

    DatabaseManage_sqlite& m_store;
    PdfEngine& m_engine;
    QString m_path;
    QList<InvoiceRecord> m_received;
    QDateTime m_localNow;
    QList<StoredAnswer> m_answers;
    std::unique_ptr<QTemporaryDir> m_scratch;
};
