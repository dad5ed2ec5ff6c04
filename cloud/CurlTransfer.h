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
    // The program's close, in two steps. BeginClose: transfers on the wire go on, but a new one
    // starts only within a step begun before (Step) or for the sign-out (SignOut); others end at
    // once, unsent. AbortAll: the close's wait is over; every transfer ends early, those running
    // and those that start, but the sign-out's. Both hold for the rest of the run.
    static void BeginClose();
    static void AbortAll();
    // Lets transfers start again after a close (tests that run the program again in one process).
    static void EndCloseForTest();
    // True when the calling thread's last transfer was cut by a close (its window's, its worker's
    // or the program's) instead of ending with an answer or a failure of the network or peer: what
    // it was for was not done, and stays to be done again.
    static bool LastTransferCut();
    // Starts the calling thread's next request afresh: until it makes a transfer, LastTransferCut
    // is false, so a request that ends before any transfer (a refused address) counts as failed.
    static void ForgetLastTransfer();
    // True once AbortAll ran: the close no longer waits for what its workers finish.
    static bool CloseWaitOver();

    // The transfers of one worker step, such as an upload and the downloads its answer names: a
    // close that begins during the step lets the step's further transfers start.
    class Step {
    public:
        Step();
        ~Step();
        Step(const Step&) = delete;
        Step& operator=(const Step&) = delete;

    private:
        bool m_outer;
    };
    // The sign-out of the shut-down, on its own thread: the one transfer a close lets through.
    class SignOut {
    public:
        SignOut();
        ~SignOut();
        SignOut(const SignOut&) = delete;
        SignOut& operator=(const SignOut&) = delete;
    };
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
    // True once a close cuts this transfer.
    bool CutByClose() const;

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
