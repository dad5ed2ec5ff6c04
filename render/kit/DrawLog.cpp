/*
 * Collects drawing operations for tests through one global log pointer, installed and read without
 * locking, and answers queries over the entries in their recorded order.
 */
#include "render/kit/DrawLog.h"

namespace {
DrawLog* g_activeLog = nullptr;

// The three operations that draw text; Texts and FindText look at these alone.
bool IsTextOp(const QString& op)
{
    return op == QLatin1String("text") || op == QLatin1String("textAt") || op == QLatin1String("wrapped");
}
} // namespace

void InstallDrawLog(DrawLog* log)
{
    g_activeLog = log;
}

DrawLog* ActiveDrawLog()
{
    return g_activeLog;
}

QStringList DrawLog::Texts() const
{
    QStringList texts;
    for (const DrawLogEntry& entry : entries) {
        if (IsTextOp(entry.op))
            texts.append(entry.text);
    }
    return texts;
}

QList<DrawLogEntry> DrawLog::Ops(const QString& op) const
{
    QList<DrawLogEntry> found;
    for (const DrawLogEntry& entry : entries) {
        if (entry.op == op)
            found.append(entry);
    }
    return found;
}

// The pointer refers into entries and is only good until that list changes.
const DrawLogEntry* DrawLog::FindText(const QString& text) const
{
    for (const DrawLogEntry& entry : entries) {
        if (IsTextOp(entry.op) && entry.text == text)
            return &entry;
    }
    return nullptr;
}

// Example: entries "fill", "text", "fill" give 0 for "fill" and -1 for "image".
int DrawLog::IndexOf(const QString& op) const
{
    for (int i = 0; i < entries.size(); ++i) {
        if (entries.at(i).op == op)
            return i;
    }
    return -1;
}
