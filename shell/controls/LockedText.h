#pragma once

#include <QString>
#include <mutex>

// A text that one thread writes while another reads it: every hand-over is a copy under a lock.
class LockedText {
public:
    LockedText& operator=(const QString& text)
    {
        std::lock_guard lock(m_mutex);
        m_strText = text;
        return *this;
    }
    operator QString() const
    {
        std::lock_guard lock(m_mutex);
        return m_strText;
    }
    QString Get() const { return *this; }

private:
    mutable std::mutex m_mutex;
    QString m_strText;
};
