#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <httplib.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The stand-in's workers: a fixed number of threads serving connections in arrival order. A
// connection that finds every worker busy waits for one and is logged on stderr; none is refused.
class StandinWorkerPool : public httplib::TaskQueue {
public:
    StandinWorkerPool(size_t workers, std::string name);
    ~StandinWorkerPool() override;
    StandinWorkerPool(const StandinWorkerPool&) = delete;
    StandinWorkerPool& operator=(const StandinWorkerPool&) = delete;

    void enqueue(std::function<void()> job) override;
    // Serves what is queued, then ends the workers.
    void shutdown() override;

private:
    void Work();

    const std::string m_name;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<std::function<void()>> m_jobs;
    size_t m_idle = 0;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};
