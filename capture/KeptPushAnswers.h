#pragma once

#include <QString>
#include <map>
#include <optional>

// The push answers the store would not take, by row ID, for the whole run: the receiving system
// has the invoice, so the answer stays here until its row holds it. One thread at a time writes a
// row's kept answer; the others wait for that write before they take the row.
class KeptPushAnswers {
public:
    // The newest answer of the row; one kept earlier goes.
    static void Keep(int id, const QString& state);
    // The row's kept answer, taken for writing once no other thread writes it; none when nothing is
    // kept. Give it back with Settle.
    static std::optional<QString> Take(int id);
    // After the write of what Take gave: once written it goes, unless a newer one was kept meanwhile;
    // otherwise it stays kept.
    static void Settle(int id, const QString& state, bool written);
    // A newer answer of the row is about to be written: the kept one must never land after it.
    static void Forget(int id);
    // The same from a caller that holds the store write lock and writes the row's state itself now:
    // a thread writing the kept answer is not waited for (it waits for that lock), and finds the
    // answer gone once it has the lock (Holds).
    static void Supersede(int id);
    static bool Has(int id);
    // The row's kept answer, without waiting for a thread that writes it; none when nothing is kept.
    static std::optional<QString> Peek(int id);
    // Whether state is still the row's kept answer.
    static bool Holds(int id, const QString& state);
    // Every kept answer by row ID.
    static std::map<int, QString> All();
    static void Clear();
};
