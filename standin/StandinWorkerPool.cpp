/*
 * Runs connection jobs on a fixed set of threads fed from one queue, guarded by m_mutex and woken
 * through m_ready. enqueue appends a job and wakes one worker. Each worker counts itself idle
 * while it waits and runs jobs outside the lock. shutdown sets m_stopping, lets the workers drain
 * the queue and joins them; the destructor calls it, and a second call does nothing.
 */
#include "standin/StandinWorkerPool.h"

#include <cstdio>

StandinWorkerPool::StandinWorkerPool(size_t workers, std::string name) : m_name(std::move(name))
{
    m_threads.reserve(workers);
    for (size_t i = 0; i < workers; ++i)
        m_threads.emplace_back([this] { Work(); });
}

StandinWorkerPool::~StandinWorkerPool()
{
    shutdown();
}

void StandinWorkerPool::enqueue(std::function<void()> job)
{
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
        // Example: with every worker busy (m_idle 0) and two jobs queued, it reports 2 waiting.
        if (m_idle < m_jobs.size())
            std::fprintf(stderr, "quorvane-standin: %s: all %zu workers busy, %zu connection(s) waiting\n",
                         m_name.c_str(), m_threads.size(), m_jobs.size() - m_idle);
    }
    m_ready.notify_one();
}

void StandinWorkerPool::shutdown()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            return;
        m_stopping = true;
    }
    m_ready.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

void StandinWorkerPool::Work()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        ++m_idle;
        m_ready.wait(lock, [this] { return !m_jobs.empty() || m_stopping; });
        --m_idle;
        if (m_jobs.empty())
            return; // stopping, and nothing left to serve
        std::function<void()> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        // The lock is dropped while the job runs, so other workers and enqueue are not blocked.
        lock.unlock();
        job();
        lock.lock();
    }
}
