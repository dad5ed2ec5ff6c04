#pragma once

#include <QString>
#include <functional>
#include <map>
#include <optional>

class CaptureViewLink;
class DatabaseManage_sqlite;
class QWidget;

// Writes a push's answer to its row. The receiving system has taken (or refused) the invoice by
// then: an answer lost to another program holding the store would leave the row "not pushed", and
// the next upload would send the invoice a second time. So the write is retried while the store
// is busy, for up to 30 s, and never past the point where the program's close stops waiting for
// its workers. Every push road writes its answer through here, off the user-interface thread.
// An answer still unwritten then is kept for the rest of the run: it is written the next time the
// store takes a push answer, before the row is pushed again, and once more at the close.
class PushAnswerWrite {
public:
    // True once row id holds state (a row deleted meanwhile counts as written); the answers kept
    // earlier follow it. Otherwise the log names the row and the answer, the row stays as it was
    // and the answer is kept. A kept answer of the row never lands after this one.
    static bool Write(DatabaseManage_sqlite& store, int id, const QString& state);
    // The same from a capture worker: an answer left unwritten is reported over the view, and the
    // view's timer is armed so that its ticks write the answer once the store takes it.
    static bool Write(DatabaseManage_sqlite& store, int id, const QString& state,
                      const CaptureViewLink& link);
    // The store failure box over parent, the first time in the program's run that an answer was
    // left unwritten or the list could not be read; later ones are only logged. User-interface
    // thread.
    static void ReportUnwritten(QWidget* parent);
    // The same from a capture worker, which goes on at once: the box shows later over the view.
    // dropped: the answer was given up for the run, not kept.
    static void ReportUnwrittenLater(const CaptureViewLink& link, bool dropped = false);
    // The store failure box of a capture run that stops at the store (an import, a scan), with the
    // lines below its text; it counts as the run's box for the answers left unwritten later.
    static void ReportRunStopped(QWidget* parent, const QString& details = QString());

    // Before a push of row id, on a connection of its own: its answer kept from an earlier push, if
    // any, with one try to write it; written tells whether the row holds it now.
    static std::optional<QString> WriteKeptBeforePush(int id, bool& written);
    // One short try at every kept answer on store, each written one leaving the kept ones: the
    // answers written, by row ID.
    static std::map<int, QString> WriteKeptOnce(DatabaseManage_sqlite& store);
    // True while an answer is kept.
    static bool HasKept();
    // Every kept answer, each waiting for a busy store as Write does, each try writing what the row
    // keeps then (never an answer older than one that landed or was kept meanwhile): the capture
    // view's close runs it beside its wait for its workers.
    static void WriteKept();

    // How long a busy store is waited for; 0 restores 30 s.
    static void SetBoundForTest(int ms);
    // Runs on the writing thread each time the write found the store busy.
    static void SetBusyHookForTest(std::function<void()> hook);
    // The default bound, no hook, no answer kept, and the failure box not yet shown.
    static void ResetForTest();
};
