#include "cloud/CurlTransfer.h"

#include "cloud/CloudEndpoints.h"
#include "cloud/InternetState.h"
#include "core/UiThreadReport.h"

#include <QFile>
#include <QUrl>
#include <cstdio>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <utility>

namespace {

// Adds the extra CA file to the authorities libcurl already trusts.
CURLcode AddExtraCa(CURL*, void* sslCtx, void* caFile)
{
    const auto* path = static_cast<const std::string*>(caFile);
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslCtx));
    if (!store || X509_STORE_load_file(store, path->c_str()) != 1)
        return CURLE_SSL_CACERT_BADFILE;
    return CURLE_OK;
}

thread_local const std::atomic<bool>* t_abortFlag = nullptr;

// The handle a thread's last transfer used, kept for its next one: libcurl keeps the connection
// (and the TLS session) of a handle open, so a worker's requests to the cloud share one. Only a
// transfer with the same extra CA file takes it over, so a connection checked against other
// authorities is never reused.
struct KeptHandle {
    CURL* curl = nullptr;
    std::string caFile;
    ~KeptHandle()
    {
        if (curl)
            curl_easy_cleanup(curl);
    }
};
thread_local KeptHandle t_kept;

CURL* TakeHandle(const std::string& caFile)
{
    CURL* curl = std::exchange(t_kept.curl, nullptr);
    if (curl && t_kept.caFile == caFile)
        return curl;
    if (curl)
        curl_easy_cleanup(curl);
    return curl_easy_init();
}

// Keeps curl, with its settings cleared (they point into the transfer that ends), for the thread's
// next transfer.
void KeepHandle(CURL* curl, const std::string& caFile)
{
    curl_easy_reset(curl);
    if (t_kept.curl)
        curl_easy_cleanup(t_kept.curl);
    t_kept.curl = curl;
    t_kept.caFile = caFile;
}

std::atomic<bool> s_closing{false};
std::atomic<bool> s_abortAll{false};
thread_local int t_stepDepth = 0;            // the calling thread's nested steps
thread_local bool t_stepBeforeClose = false; // its outer step began before the close
thread_local bool t_signOut = false;         // it signs out
thread_local bool t_lastCut = false;         // its last transfer was cut by a close

// A close lets a transfer start only for the sign-out or within a step that was under way.
bool RefusedByClose()
{
    if (t_signOut)
        return false;
    if (s_abortAll)
        return true;
    return s_closing && !(t_stepDepth > 0 && t_stepBeforeClose);
}

} // namespace

CurlTransfer::Step::Step() : m_outer(t_stepDepth++ == 0)
{
    if (!m_outer)
        return;
    t_stepBeforeClose = !s_closing;
    t_lastCut = false;
}

CurlTransfer::Step::~Step()
{
    --t_stepDepth;
    if (m_outer)
        t_stepBeforeClose = false;
}

CurlTransfer::SignOut::SignOut()
{
    t_signOut = true;
}

CurlTransfer::SignOut::~SignOut()
{
    t_signOut = false;
}

void CurlTransfer::SetThreadAbortFlag(const std::atomic<bool>* flag)
{
    t_abortFlag = flag;
}

void CurlTransfer::BeginClose()
{
    s_closing = true;
}

void CurlTransfer::AbortAll()
{
    s_closing = true;
    s_abortAll = true;
}

void CurlTransfer::EndCloseForTest()
{
    s_abortAll = false;
    s_closing = false;
}

bool CurlTransfer::LastTransferCut()
{
    return t_lastCut;
}

void CurlTransfer::ForgetLastTransfer()
{
    t_lastCut = false;
}

bool CurlTransfer::CloseWaitOver()
{
    return s_abortAll;
}

bool CurlTransfer::CutByClose() const
{
    return (s_abortAll && !t_signOut) || (m_abortFlag && m_abortFlag->load());
}

void CurlTransfer::ReleaseThreadHandle()
{
    if (CURL* curl = std::exchange(t_kept.curl, nullptr))
        curl_easy_cleanup(curl);
}

CurlTransfer::CurlTransfer(const char* agent, long stallSeconds)
    : m_abortFlag(t_abortFlag), m_stallLimit(std::chrono::seconds(stallSeconds > 0 ? stallSeconds : 1))
{
    const CloudEndpoints endpoints = GetCloudEndpoints();
    m_caFile = QFile::encodeName(endpoints.extraCaFile).toStdString();
    m_curl = TakeHandle(m_caFile);
    if (!m_curl)
        return;
    const CloudTransferLimits limits = GetCloudTransferLimits();
    curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(m_curl, CURLOPT_ERRORBUFFER, m_error);
    curl_easy_setopt(m_curl, CURLOPT_USERAGENT, agent);
    curl_easy_setopt(m_curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(m_curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(m_curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(m_curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(m_curl, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
    // libcurl's own low-speed check averages over its last seconds, so the bytes of the request
    // itself kept a held answer alive for twice the limit: the progress callback keeps it instead.
    curl_easy_setopt(m_curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(m_curl, CURLOPT_XFERINFOFUNCTION, &CurlTransfer::OnProgress);
    curl_easy_setopt(m_curl, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, &CurlTransfer::OnData);
    curl_easy_setopt(m_curl, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(m_curl, CURLOPT_PREREQFUNCTION, &CurlTransfer::OnConnected);
    curl_easy_setopt(m_curl, CURLOPT_PREREQDATA, this);
    if (!m_caFile.empty()) {
        curl_easy_setopt(m_curl, CURLOPT_SSL_CTX_FUNCTION, &AddExtraCa);
        curl_easy_setopt(m_curl, CURLOPT_SSL_CTX_DATA, &m_caFile);
    }
    // A large body must not wait for "100 Continue".
    AddHeader("Expect:");
}

void CurlTransfer::SetOverallLimit(long seconds)
{
    if (m_curl)
        curl_easy_setopt(m_curl, CURLOPT_TIMEOUT, seconds > 0 ? seconds : 0L);
}

CurlTransfer::~CurlTransfer()
{
    if (m_curl)
        KeepHandle(m_curl, m_caFile);
    curl_slist_free_all(m_headers);
}

void CurlTransfer::SetUrl(const QString& url)
{
    m_url = url.toStdString();
    curl_easy_setopt(m_curl, CURLOPT_URL, m_url.c_str());
    // What goes to this computer never leaves it through a proxy of the environment.
    curl_easy_setopt(m_curl, CURLOPT_NOPROXY, IsLoopbackHost(QUrl(url).host()) ? "*" : nullptr);
}

void CurlTransfer::AddHeader(const std::string& line)
{
    std::string wire = line;
    // libcurl drops a header written "Name:"; "Name;" sends it with an empty value.
    if (!wire.empty() && wire.back() == ':' && wire != "Expect:")
        wire.back() = ';';
    if (curl_slist* grown = curl_slist_append(m_headers, wire.c_str()))
        m_headers = grown;
    if (m_curl)
        curl_easy_setopt(m_curl, CURLOPT_HTTPHEADER, m_headers);
}

void CurlTransfer::SetPostBody(const std::string& body)
{
    m_body = body;
    curl_easy_setopt(m_curl, CURLOPT_POST, 1L);
    curl_easy_setopt(m_curl, CURLOPT_POSTFIELDS, m_body.data());
    curl_easy_setopt(m_curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(m_body.size()));
}

void CurlTransfer::SetMimePost(curl_mime* mime)
{
    curl_easy_setopt(m_curl, CURLOPT_MIMEPOST, mime);
}

void CurlTransfer::SetReceiver(Receiver receiver)
{
    m_receiver = std::move(receiver);
}

CURLcode CurlTransfer::Perform()
{
    if (!m_curl)
        return CURLE_FAILED_INIT;
    m_error[0] = '\0';
    // Unsent: the close cut it before it started.
    t_lastCut = RefusedByClose() || (m_abortFlag && m_abortFlag->load());
    if (t_lastCut) {
        std::snprintf(m_error, sizeof m_error, "not sent: the program is closing");
        return CURLE_ABORTED_BY_CALLBACK;
    }
    ReportTransferStart(m_url);
    m_stalled = false;
    m_connected = false;
    m_lastDown = m_lastUp = -1;
    m_lastMove = std::chrono::steady_clock::now();
    const CURLcode code = curl_easy_perform(m_curl);
    t_lastCut = code != CURLE_OK && CutByClose();
    return code;
}

int CurlTransfer::OnProgress(void* self, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow)
{
    auto* transfer = static_cast<CurlTransfer*>(self);
    if (transfer->CutByClose() || (transfer->m_cancelFlag && transfer->m_cancelFlag->load()))
        return 1;
    const auto now = std::chrono::steady_clock::now();
    if (dlnow != transfer->m_lastDown || ulnow != transfer->m_lastUp) {
        transfer->m_lastDown = dlnow;
        transfer->m_lastUp = ulnow;
        transfer->m_lastMove = now;
        return 0;
    }
    if (now - transfer->m_lastMove < transfer->m_stallLimit)
        return 0;
    transfer->m_stalled = true;
    return 1;
}

int CurlTransfer::OnConnected(void* self, char*, char*, int, int)
{
    static_cast<CurlTransfer*>(self)->m_connected = true;
    return CURL_PREREQFUNC_OK;
}

long CurlTransfer::StatusCode() const
{
    long status = 0;
    if (m_curl)
        curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &status);
    return status;
}

std::string CurlTransfer::ErrorText(CURLcode code) const
{
    return m_error[0] ? std::string(m_error) : std::string(curl_easy_strerror(code));
}

size_t CurlTransfer::OnData(char* data, size_t size, size_t count, void* self)
{
    auto* transfer = static_cast<CurlTransfer*>(self);
    const size_t bytes = size * count;
    if (transfer->m_receiver && !transfer->m_receiver(data, bytes))
        return 0;
    return bytes;
}

CurlTransfer::Failure CurlTransfer::Classify(CURLcode code) const
{
    switch (code) {
    case CURLE_OK:
        return Failure::None;
    case CURLE_ABORTED_BY_CALLBACK:
        if (!m_stalled)
            return Failure::Other;
        [[fallthrough]];
    case CURLE_OPERATION_TIMEDOUT:
        // A reused connection took no time to connect: what counts is whether the request got one.
        return m_connected ? Failure::Other : Failure::Connect;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
        return Failure::Connect;
    case CURLE_SEND_ERROR:
        return Failure::Send;
    default:
        return Failure::Other;
    }
}
