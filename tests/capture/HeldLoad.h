#pragma once

#include "capture/ListConnection.h"

#include <QThread>
#include <atomic>
#include <chrono>
#include <future>
#include <mutex>

// Holds the next load of the capture list until Release; later loads run freely.
class HeldLoad {
public:
    HeldLoad()
    {
        ListConnection::SetLoadHook([this] {
            {
                const std::lock_guard guard(m_lock);
                if (m_used)
                    return;
                m_used = true;
                m_thread = QThread::currentThread();
            }
            m_entered.set_value();
            // Bounded: a load left on the window's thread must not hang the test for good.
            m_released.wait_for(std::chrono::seconds(10));
        });
    }
    ~HeldLoad()
    {
        Release();
        ListConnection::SetLoadHook({});
    }
    HeldLoad(const HeldLoad&) = delete;
    HeldLoad& operator=(const HeldLoad&) = delete;

    // True once the held load has reached the store, waiting at most seconds.
    bool Entered(int seconds = 5)
    {
        return m_enteredFuture.wait_for(std::chrono::seconds(seconds)) == std::future_status::ready;
    }
    void Release()
    {
        if (!m_releasedOnce.exchange(true))
            m_release.set_value();
    }
    QThread* Thread()
    {
        const std::lock_guard guard(m_lock);
        return m_thread;
    }

private:
    std::mutex m_lock;
    bool m_used = false;
    QThread* m_thread = nullptr;
    std::promise<void> m_entered;
    std::future<void> m_enteredFuture = m_entered.get_future();
    std::promise<void> m_release;
    std::shared_future<void> m_released = m_release.get_future().share();
    std::atomic<bool> m_releasedOnce{false};
};
