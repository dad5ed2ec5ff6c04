#pragma once

#include <QString>
#include <functional>

class CaptureViewLink;
class DatabaseManage_sqlite;
class QWidget;

// Writes a push's answer to its row. The receiving system has taken (or refused) the invoice by
// then: an answer lost to another program holding the store would leave the row "not pushed", and
// the next upload would send the invoice a second time. So the write is retried while the store
// is busy, for up to 30 s, and never past the point where the program's close stops waiting for
// its workers. Every push road writes its answer through here, off the user-interface thread.
class PushAnswerWrite {
public:
    // True once row id holds state (a row deleted meanwhile counts as written). Otherwise the log
    // names the row and the answer, and the row stays as it was.
    static bool Write(DatabaseManage_sqlite& store, int id, const QString& state);
    // The same from a capture worker: an answer left unwritten is reported over the view.
    static bool Write(DatabaseManage_sqlite& store, int id, const QString& state,
                      const CaptureViewLink& link);
    // The store failure box over parent, the first time in the program's run that an answer was
    // left unwritten; later ones are only logged. User-interface thread.
    static void ReportUnwritten(QWidget* parent);

    // How long a busy store is waited for; 0 restores 30 s.
    static void SetBoundForTest(int ms);
    // Runs on the writing thread each time the write found the store busy.
    static void SetBusyHookForTest(std::function<void()> hook);
    // The default bound, no hook, and the failure box not yet shown.
    static void ResetForTest();
};
