#pragma once

#include "standin/StandinCertificates.h"
#include "standin/StandinFaults.h"
#include "standin/StandinRecorder.h"
#include "standin/StandinRouter.h"
#include "standin/StandinScript.h"
#include "standin/StandinState.h"

#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
class SSLServer;
class Request;
class Response;
class ContentReader;
} // namespace httplib

struct StandinOptions {
    std::string stateDir;               // writable; receives "ca.pem" and the served files
    std::string seedDir;                // "organisation.json", "users.json", ...
    int httpPort = 0;                   // 0: any free port
    int httpsPort = 0;                  // 0: any free port
    std::string certHost = "localhost"; // the host name the server certificate is made for
    unsigned char scramblerByte = 0x5A; // must match the client's setting
};

// The local stand-in of the cloud service: plain HTTP and HTTPS on 127.0.0.1 only.
class StandinServer {
public:
    explicit StandinServer(StandinOptions options);
    ~StandinServer();
    StandinServer(const StandinServer&) = delete;
    StandinServer& operator=(const StandinServer&) = delete;

    // Loads the seed, registers every path family, makes the certificates and starts listening.
    bool Start(std::string* error);
    void Stop();

    int HttpPort() const { return m_httpPort; }
    int HttpsPort() const { return m_httpsPort; }
    std::string HttpBaseUrl() const;  // "http://127.0.0.1:<port>/"
    std::string HttpsBaseUrl() const; // "https://<certHost>:<port>/"
    std::string CaFile() const { return m_options.stateDir + "/ca.pem"; }

    StandinState& State() { return m_state; }
    StandinRecorder& Recorder() { return m_recorder; }
    StandinFaults& Faults() { return m_faults; }
    StandinRouter& Router() { return m_router; }
    StandinScript& Script() { return m_script; }

private:
    // Binds to 127.0.0.1:port (0: any free port); returns the port, or -1.
    static int Bind(httplib::Server& server, int port);
    void Install(httplib::Server& server, const char* name);
    void Handle(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader* reader);
    StandinRequest Decode(const httplib::Request& req, const httplib::ContentReader* reader);
    StandinReply Dispatch(const StandinRequest& request);

    StandinOptions m_options;
    StandinState m_state;
    StandinRecorder m_recorder;
    StandinFaults m_faults;
    StandinRouter m_router;
    StandinScript m_script;
    StandinCertificates m_certificates;
    std::unique_ptr<httplib::Server> m_http;
    std::unique_ptr<httplib::SSLServer> m_https;
    std::thread m_httpThread;
    std::thread m_httpsThread;
    int m_httpPort = 0;
    int m_httpsPort = 0;
};
