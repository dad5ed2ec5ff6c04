/*
 * Serves HTTP on a free loopback port from its own thread, so tests can see the exact bytes of
 * each request. The constructor opens the socket and starts Serve. Serve takes one connection at a
 * time: it reads the whole request, records it, and then either sends the current response or,
 * when not answering, holds the connection open until destruction. m_mutex guards the recorded
 * requests, the response and the stop flag, so tests can read requests or swap the response while
 * the thread serves.
 */
#include "RawHttpPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Binding port 0 lets the kernel pick a free port, which getsockname then reads back. Returns -1
// without touching port when bind or listen fails.
int ListenOnLoopback(int& port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(fd, 16) != 0)
        return -1;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    port = ntohs(address.sin_port);
    return fd;
}

// Reads one request: the header block and as many body bytes as Content-Length says.
std::string ReadRequest(int fd)
{
    std::string data;
    char buffer[4096];
    size_t needed = std::string::npos;
    while (data.size() < needed) {
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        data.append(buffer, static_cast<size_t>(n));
        const size_t end = data.find("\r\n\r\n");
        if (end != std::string::npos && needed == std::string::npos) {
            size_t length = 0;
            const size_t at = data.find("Content-Length: ");
            if (at != std::string::npos && at < end)
                length = std::stoul(data.substr(at + 16));
            // Computed once per request. For example, a header end at 100 with Content-Length: 12
            // gives 100 + 4 + 12 = 116 bytes. The length is taken only from the header, and 16 is
            // the size of "Content-Length: ".
            needed = end + 4 + length;
        }
    }
    return data;
}

} // namespace

namespace {

std::string Response(const std::string& body)
{
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

} // namespace

RawHttpPeer::RawHttpPeer(std::string responseBody, bool answer)
    : m_response(Response(responseBody)), m_answer(answer)
{
    m_listen = ListenOnLoopback(m_port);
    m_thread = std::thread([this] { Serve(); });
}

RawHttpPeer::~RawHttpPeer()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_stop.notify_all();
    // Shutting the listening socket down wakes poll and makes accept fail, so Serve returns. The
    // descriptor is closed only after join, once the thread can no longer use it.
    shutdown(m_listen, SHUT_RDWR);
    m_thread.join();
    close(m_listen);
}

void RawHttpPeer::SetResponseBody(const std::string& responseBody)
{
    std::lock_guard lock(m_mutex);
    m_response = Response(responseBody);
}

void RawHttpPeer::SetRawResponse(const std::string& response)
{
    std::lock_guard lock(m_mutex);
    m_response = response;
}

std::vector<std::string> RawHttpPeer::Requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void RawHttpPeer::Serve()
{
    for (;;) {
        pollfd waiting{m_listen, POLLIN, 0};
        // The 50 ms timeout lets the loop notice m_stopping even when no client ever connects.
        if (poll(&waiting, 1, 50) <= 0) {
            std::lock_guard lock(m_mutex);
            if (m_stopping)
                return;
            continue;
        }
        const int fd = accept(m_listen, nullptr, nullptr);
        if (fd < 0)
            return;
        const std::string request = ReadRequest(fd);
        {
            std::unique_lock lock(m_mutex);
            m_requests.push_back(request);
            // A silent peer keeps the accepted connection open until the destructor sets
            // m_stopping, so the client sees no answer at all.
            if (!m_answer)
                m_stop.wait(lock, [this] { return m_stopping; });
        }
        if (m_answer) {
            std::string response;
            {
                std::lock_guard lock(m_mutex);
                // Copied under the lock because SetResponseBody and SetRawResponse may replace it
                // from the test thread at the same time.
                response = m_response;
            }
            send(fd, response.data(), response.size(), MSG_NOSIGNAL);
        }
        close(fd);
    }
}

// Binds a free port and closes it at once, so nothing listens there afterwards.
int RawHttpPeer::ClosedPort()
{
    int port = 0;
    const int fd = ListenOnLoopback(port);
    close(fd);
    return port;
}
