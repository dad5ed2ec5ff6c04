#pragma once

#include <QString>
#include <atomic>
#include <chrono>
#include <curl/curl.h>
#include <functional>
#include <string>
#include <vector>

// One libcurl transfer with the settings every cloud transfer shares: peer and host checks on,
// the extra CA file of the settings, no redirects, http/https only, a connect time-out and a
// stall limit, proxies from the usual environment variables except for loopback addresses, no
// verbose output.
class CurlTransfer {
public:
    using Receiver = std::function<bool(const char* data, size_t size)>;

    explicit CurlTransfer(const char* agent, long stallSeconds);
    ~CurlTransfer();
    CurlTransfer(const CurlTransfer&) = delete;
    CurlTransfer& operator=(const CurlTransfer&) = delete;

    // Transfers made on the calling thread from now on end early once *flag is true (a worker
    // of a closing window); nullptr: none.
    static void SetThreadAbortFlag(const std::atomic<bool>* flag);
    // Shut-down: while on, every transfer ends early, those running and those that start.
    static void AbortAll(bool on);
    // Each thread keeps the handle of its last transfer, with its open connection, for its next
    // one. Closes the calling thread's (before libcurl's global clean-up).
    static void ReleaseThreadHandle();

    bool IsValid() const { return m_curl != nullptr; }
    CURL* Handle() const { return m_curl; }

    void SetUrl(const QString& url);
    // A complete header line "Name: value"; "Name:" with nothing after it is sent empty.
    void AddHeader(const std::string& line);
    void SetPostBody(const std::string& body);
    void SetMimePost(curl_mime* mime);
    // Ends the whole transfer after seconds, however steadily data flows (0: no overall limit).
    void SetOverallLimit(long seconds);
    // This transfer also ends early once *flag is true (a download the user cancels).
    void AbortWhen(const std::atomic<bool>* flag) { m_cancelFlag = flag; }
    // Called with each received block; returning false aborts the transfer.
    void SetReceiver(Receiver receiver);

    CURLcode Perform();
    long StatusCode() const;
    // libcurl's detailed message of the last failure.
    std::string ErrorText(CURLcode code) const;

    // Which step of the transfer a failure belongs to, for the client-made answers.
    enum class Failure { None, Connect, Send, Other };
    Failure Classify(CURLcode code) const;

private:
    static size_t OnData(char* data, size_t size, size_t count, void* self);
    // Runs once the transfer has its connection, new (TLS included) or reused, before the request.
    static int OnConnected(void* self, char* peerIp, char* localIp, int peerPort, int localPort);
    static int OnProgress(void* self, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal,
                          curl_off_t ulnow);

    CURL* m_curl = nullptr;
    curl_slist* m_headers = nullptr;
    std::string m_body;
    std::string m_url;
    std::string m_caFile;
    Receiver m_receiver;
    const std::atomic<bool>* m_abortFlag = nullptr;
    const std::atomic<bool>* m_cancelFlag = nullptr;
    // The receive limit: a transfer that moves no byte either way for this long is given up.
    std::chrono::steady_clock::duration m_stallLimit;
    std::chrono::steady_clock::time_point m_lastMove;
    curl_off_t m_lastDown = -1;
    curl_off_t m_lastUp = -1;
    bool m_stalled = false;
    bool m_connected = false; // the transfer got its connection
    char m_error[CURL_ERROR_SIZE] = {};
};
