#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A minimal HTTP peer on a free loopback port that keeps every request's raw bytes (so tests see
// the headers in wire order) and answers each with a fixed response, or never answers.
class RawHttpPeer {
public:
    explicit RawHttpPeer(std::string responseBody, bool answer = true);
    ~RawHttpPeer();

    int Port() const { return m_port; }
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/"; }
    std::vector<std::string> Requests() const;
    // The body of every later answer.
    void SetResponseBody(const std::string& responseBody);
    // The bytes of every later answer as they stand (empty: the connection closes unanswered).
    void SetRawResponse(const std::string& response);

    // A loopback port with nothing listening on it.
    static int ClosedPort();

private:
    void Serve();

    std::string m_response;
    bool m_answer;
    int m_listen = -1;
    int m_port = 0;
    bool m_stopping = false;
    mutable std::mutex m_mutex;
    std::condition_variable m_stop;
    std::vector<std::string> m_requests;
    std::thread m_thread;
};
