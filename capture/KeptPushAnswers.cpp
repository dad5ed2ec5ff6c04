/*
 * Keeps a process-wide map from row ID to its kept push answer, guarded by one mutex, plus a set
 * of rows whose answer a thread is writing now. A condition variable wakes waiting threads when a
 * write settles. Take marks a row as being written, and every Take needs its Settle, or later Take
 * and Forget calls for that row wait for ever. Keep, Supersede, Has, Peek, Holds, All and Clear
 * never wait.
 */
#include "capture/KeptPushAnswers.h"

#include <condition_variable>
#include <mutex>
#include <set>

namespace {

std::mutex g_lock;
std::condition_variable g_written;
std::map<int, QString> g_kept;
std::set<int> g_writing; // rows whose kept answer a thread writes now

// With g_lock held: waits until no thread writes the row's kept answer.
void AwaitNoWriter(std::unique_lock<std::mutex>& lock, int id)
{
    g_written.wait(lock, [id] { return g_writing.count(id) == 0; });
}

} // namespace

void KeptPushAnswers::Keep(int id, const QString& state)
{
    const std::lock_guard<std::mutex> lock(g_lock);
    g_kept[id] = state;
}

std::optional<QString> KeptPushAnswers::Take(int id)
{
    std::unique_lock<std::mutex> lock(g_lock);
    AwaitNoWriter(lock, id);
    const auto kept = g_kept.find(id);
    if (kept == g_kept.end())
        return std::nullopt;
    g_writing.insert(id);
    return kept->second;
}

void KeptPushAnswers::Settle(int id, const QString& state, bool written)
{
    {
        const std::lock_guard<std::mutex> lock(g_lock);
        g_writing.erase(id);
        const auto kept = g_kept.find(id);
        // The answer goes only if it was written and is still the one kept, so if Take gave
        // "5&&&失败" and a Keep stored "0&&&成功" during the write, the newer one stays.
        if (written && kept != g_kept.end() && kept->second == state)
            g_kept.erase(kept);
    }
    // The waiters wait on different row IDs, so all of them are woken and each rechecks its own
    // row.
    g_written.notify_all();
}

void KeptPushAnswers::Forget(int id)
{
    std::unique_lock<std::mutex> lock(g_lock);
    // Waiting first means an answer being written now has settled before the erase, so it cannot
    // come back after this call.
    AwaitNoWriter(lock, id);
    g_kept.erase(id);
}

void KeptPushAnswers::Supersede(int id)
{
    const std::lock_guard<std::mutex> lock(g_lock);
    g_kept.erase(id);
}

bool KeptPushAnswers::Has(int id)
{
    const std::lock_guard<std::mutex> lock(g_lock);
    return g_kept.count(id) != 0;
}

std::optional<QString> KeptPushAnswers::Peek(int id)
{
    const std::lock_guard<std::mutex> lock(g_lock);
    const auto kept = g_kept.find(id);
    return kept == g_kept.end() ? std::nullopt : std::optional<QString>(kept->second);
}

bool KeptPushAnswers::Holds(int id, const QString& state)
{
    const std::lock_guard<std::mutex> lock(g_lock);
    const auto kept = g_kept.find(id);
    return kept != g_kept.end() && kept->second == state;
}

std::map<int, QString> KeptPushAnswers::All()
{
    const std::lock_guard<std::mutex> lock(g_lock);
    return g_kept;
}

void KeptPushAnswers::Clear()
{
    const std::lock_guard<std::mutex> lock(g_lock);
    g_kept.clear();
}
