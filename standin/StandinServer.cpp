#include "standin/StandinServer.h"

#include "standin/StandinWire.h"
#include "standin/StandinWorkerPool.h"
#include "standin/paths/PathFamilies.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {

const char* const kLoopback = "127.0.0.1";

// Each open connection holds a worker until it closes or idles past the keep-alive time-out, and
// one client upload leads to several requests (recognition, then its vouchers): the pool is sized
// for a busy office of clients at once rather than for the machine's cores. Connections beyond it
// wait for a worker, never refused.
constexpr size_t kWorkers = 64;
constexpr size_t kKeepAliveRequests = 100;
constexpr time_t kKeepAliveSeconds = 2;

bool IsMultipart(const httplib::Request& req)
{
    return req.get_header_value("Content-Type").rfind("multipart/form-data", 0) == 0;
}

// Fields whose values the protocol leaves unencoded.
bool IsPlainField(const std::string& name)
{
    return name == "mome" || name == "format";
}

// Ends the connections this process accepted on one of ports: a worker that holds an idle
// keep-alive connection otherwise waits out its time-out before a stop can finish. The library
// does not hand out the sockets it accepted, so they are found among the process's descriptors.
void ShutDownAcceptedConnections(std::initializer_list<int> ports)
{
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        const int fd = std::atoi(entry.path().filename().c_str());
        sockaddr_in local{};
        socklen_t length = sizeof local;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0 ||
            local.sin_family != AF_INET)
            continue;
        sockaddr_in peer{};
        length = sizeof peer;
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0)
            continue; // a listening socket has no peer
        for (const int port : ports)
            if (port > 0 && ntohs(local.sin_port) == port)
                ::shutdown(fd, SHUT_RDWR);
    }
}

} // namespace

StandinServer::StandinServer(StandinOptions options)
    : m_options(std::move(options)), m_state(m_options.stateDir, m_options.seedDir)
{
    m_state.SetScramblerByte(m_options.scramblerByte);
}

StandinServer::~StandinServer()
{
    Stop();
}

bool StandinServer::Start(std::string* error)
{
    std::error_code ec;
    std::filesystem::create_directories(m_options.stateDir, ec);
    if (!m_state.LoadSeed(error))
        return false;
    RegisterStandinPaths(m_router);
    if (!m_certificates.Make(m_options.certHost, CaFile(), error))
        return false;

    m_http = std::make_unique<httplib::Server>();
    m_https =
        std::make_unique<httplib::SSLServer>(m_certificates.ServerCertificate(), m_certificates.ServerKey());
    if (!m_https->is_valid()) {
        if (error)
            *error = "cannot set up TLS";
        return false;
    }
    Install(*m_http, "http");
    Install(*m_https, "https");
    m_httpPort = Bind(*m_http, m_options.httpPort);
    m_httpsPort = Bind(*m_https, m_options.httpsPort);
    if (m_httpPort <= 0 || m_httpsPort <= 0) {
        if (error)
            *error = "cannot listen on the requested ports";
        return false;
    }
    m_httpThread = std::thread([this] { m_http->listen_after_bind(); });
    m_httpsThread = std::thread([this] { m_https->listen_after_bind(); });
    // A Stop() that came before the accept loops run would be lost and leave them running.
    while (!m_http->is_running() || !m_https->is_running())
        std::this_thread::yield();
    return true;
}

void StandinServer::Stop()
{
    m_faults.Interrupt();
    if (m_http)
        m_http->stop();
    if (m_https)
        m_https->stop();
    ShutDownAcceptedConnections({m_httpPort, m_httpsPort});
    if (m_httpThread.joinable())
        m_httpThread.join();
    if (m_httpsThread.joinable())
        m_httpsThread.join();
}

std::string StandinServer::HttpBaseUrl() const
{
    return std::string("http://") + kLoopback + ":" + std::to_string(m_httpPort) + "/";
}

std::string StandinServer::HttpsBaseUrl() const
{
    return "https://" + m_options.certHost + ":" + std::to_string(m_httpsPort) + "/";
}

int StandinServer::Bind(httplib::Server& server, int port)
{
    int listening = -1;
    server.set_socket_options([&listening](int socket) {
        httplib::default_socket_options(socket);
        listening = socket;
    });
    const int bound =
        port == 0 ? server.bind_to_any_port(kLoopback) : (server.bind_to_port(kLoopback, port) ? port : -1);
    // The library listens with a backlog of five: connections that arrive together would wait
    // for the kernel to retry them, or time out, before the accept loop took them.
    if (bound > 0 && listening >= 0)
        ::listen(listening, SOMAXCONN);
    return bound;
}

void StandinServer::Install(httplib::Server& server, const char* name)
{
    server.new_task_queue = [name] { return new StandinWorkerPool(kWorkers, name); };
    server.set_keep_alive_max_count(kKeepAliveRequests);
    server.set_keep_alive_timeout(kKeepAliveSeconds);
    server.set_exception_handler(
        [](const httplib::Request& req, httplib::Response& res, std::exception_ptr error) {
            std::string what = "unknown error";
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                what = e.what();
            } catch (...) {
            }
            std::fprintf(stderr, "quorvane-standin: %s %s failed: %s\n", req.method.c_str(), req.path.c_str(),
                         what.c_str());
            res.status = 500;
        });
    // An answer leaves in several writes; without this, a client that keeps its connection open
    // between requests waits for a delayed acknowledgement (tens of ms) on every answer.
    server.set_tcp_nodelay(true);
    server.Post(".*", [this](const httplib::Request& req, httplib::Response& res,
                             const httplib::ContentReader& reader) { Handle(req, res, &reader); });
    server.Get(".*",
               [this](const httplib::Request& req, httplib::Response& res) { Handle(req, res, nullptr); });
}

StandinRequest StandinServer::Decode(const httplib::Request& req, const httplib::ContentReader* reader)
{
    StandinRequest request;
    request.method = req.method;
    request.path = req.path;
    for (const auto& [name, value] : req.headers)
        request.headers.emplace_back(name, value);
    if (reader && IsMultipart(req)) {
        (*reader)(
            [&request](const httplib::MultipartFormData& part) {
                request.parts.push_back({part.name, part.filename, part.content_type, {}});
                return true;
            },
            [&request](const char* data, size_t size) {
                request.parts.back().content.append(data, size);
                return true;
            });
    } else if (reader) {
        (*reader)([&request](const char* data, size_t size) {
            request.body.append(data, size);
            return true;
        });
    } else {
        request.body = req.body;
    }
    request.rawForm = SplitFormBody(request.body);
    for (const auto& [name, value] : request.rawForm)
        request.form[name] = IsPlainField(name) ? value : DecodeWireText(value);
    request.accessToken = DecodeWireText(req.get_header_value("accessToken"));
    request.user = m_state.UserByToken(request.accessToken);
    return request;
}

StandinReply StandinServer::Dispatch(const StandinRequest& request)
{
    const std::optional<StandinRoute> route = m_router.Find(request.path);
    if (!route)
        return StandinReply::NotFound();
    if (route->access == StandinAccess::Session) {
        if (const int forced = m_state.ForcedCode())
            return StandinReply::Failure(forced, "会话已结束");
        if (!request.user)
            return StandinReply::Failure(-90017, "登录已过期,请重新登录");
    }
    return route->handler(request, m_state);
}

void StandinServer::Handle(const httplib::Request& req, httplib::Response& res,
                           const httplib::ContentReader* reader)
{
    const StandinRequest request = Decode(req, reader);
    m_recorder.Record(request);

    if (!m_faults.WaitWhileHeld(request.path))
        return;
    const std::optional<StandinFault> fault = m_faults.For(request.path);
    if (fault && fault->delayMs > 0 && !m_faults.Delay(fault->delayMs))
        return;
    StandinReply reply;
    switch (fault ? fault->kind : StandinFault::Kind::None) {
    case StandinFault::Kind::NonJson:
        reply = StandinReply::Raw("<html>Service Unavailable</html>", "text/html");
        break;
    case StandinFault::Kind::Empty:
        reply = StandinReply::Raw({}, "text/plain");
        break;
    case StandinFault::Kind::Status:
        reply = StandinReply::Raw("error", "text/plain");
        reply.status = fault->status;
        break;
    default:
        if (const std::optional<StandinScriptedAnswer> scripted = m_script.Take(request.path))
            reply = scripted->raw.empty()
                        ? StandinReply::Answer(scripted->code, scripted->msg, scripted->data)
                        : StandinReply::Raw(scripted->raw, "text/plain;charset=UTF-8");
        else
            reply = Dispatch(request);
        break;
    }
    res.status = reply.status;
    if (fault && fault->kind == StandinFault::Kind::Drop) {
        // Announce the whole body, send half of it, then close the connection.
        auto body = std::make_shared<std::string>(reply.body.empty() ? std::string(64, 'x') : reply.body);
        res.set_content_provider(body->size(), reply.contentType,
                                 [body](size_t, size_t, httplib::DataSink& sink) {
                                     sink.write(body->data(), body->size() / 2);
                                     return false;
                                 });
        return;
    }
    res.set_content(reply.body, reply.contentType);
}
