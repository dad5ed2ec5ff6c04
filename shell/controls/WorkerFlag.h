#pragma once

#include <functional>
#include <mutex>

// A busy flag that a worker clears from its own thread, which also remembers that the worker
// ended, so a dialog that opens after the end still closes instead of waiting for ever.
class WorkerFlag {
public:
    WorkerFlag& operator=(int value)
    {
        std::function<void()> ended;
        {
            std::lock_guard lock(m_mutex);
            m_nValue = value;
            m_bEnded = value == 0;
            if (m_bEnded)
                ended = m_onEnded;
        }
        if (ended)
            ended();
        return *this;
    }
    // Called, on the worker's thread, each time the worker ends (the flag set to 0).
    void OnEnded(std::function<void()> ended)
    {
        std::lock_guard lock(m_mutex);
        m_onEnded = std::move(ended);
    }
    operator int() const
    {
        std::lock_guard lock(m_mutex);
        return m_nValue;
    }
    // At the start of a wait: 1, unless the worker already ended.
    void Arm()
    {
        std::lock_guard lock(m_mutex);
        if (!m_bEnded)
            m_nValue = 1;
    }
    // At the end of a wait: an end seen so far belongs to that wait.
    void Disarm()
    {
        std::lock_guard lock(m_mutex);
        m_bEnded = false;
    }

private:
    mutable std::mutex m_mutex;
    int m_nValue = 0;
    bool m_bEnded = false;
    std::function<void()> m_onEnded;
};
