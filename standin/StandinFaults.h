#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>

// Faults the stand-in can be told to inject, per path ("" for every path).
struct StandinFault {
    enum class Kind {
        None,
        Drop,    // headers and half of the body, then the connection closes
        NonJson, // a plain text answer that is not JSON
        Empty,   // 200 with an empty body
        Status,  // the given HTTP status with a short body
    };
    Kind kind = Kind::None;
    int delayMs = 0; // wait before answering (ended early when the server stops)
    int status = 500;
};

class StandinFaults {
public:
    void Set(const std::string& path, const StandinFault& fault);
    void Clear();
    std::optional<StandinFault> For(const std::string& path) const;

    // Waits delayMs or until Interrupt; true when the full delay passed.
    bool Delay(int delayMs);
    void Interrupt();

    // Answers on path wait from now on until Release (tests of waits hold an answer this way).
    void Hold(const std::string& path);
    // Waits up to timeoutMs for a request to be held on path, then lets every held answer go and
    // stops holding; true when a request was held at that moment.
    bool Release(const std::string& path, int timeoutMs = 30000);
    // Waits up to timeoutMs for a request to be held on path, holding on; true when one is.
    bool AwaitHeld(const std::string& path, int timeoutMs = 30000);
    // Server side: waits while path is held; false when interrupted.
    bool WaitWhileHeld(const std::string& path);

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_interrupted = false;
    std::map<std::string, StandinFault> m_faults;
    std::map<std::string, int> m_held; // held path -> requests waiting on it
};
