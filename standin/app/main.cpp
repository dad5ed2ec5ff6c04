// quorvane-standin: the local stand-in of the cloud service, on loopback only.
#include "core/ProgramDir.h"
#include "standin/StandinServer.h"
#include "standin/paths/UpdatePaths.h"

#include <QGuiApplication>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char* const kUsage =
    "Usage: quorvane-standin --state DIR [--seed DIR] [--port N] [--tls-port N]\n"
    "\n"
    "Plays the cloud service for Quorvane on 127.0.0.1 only.\n"
    "  --state DIR    writable folder: the server writes its certificate authority to DIR/ca.pem\n"
    "                 and keeps served files in DIR/files\n"
    "  --seed DIR     the seed files (default: standin-seed beside this program)\n"
    "  --port N       plain HTTP port (default 18460)\n"
    "  --tls-port N   HTTPS port (default 18461; the certificate is for \"localhost\")\n"
    "  --update-version V  the version the update server announces (default: the program's own)\n"
    "  --update-forced     announce that update as forced\n"
    "  --scrambler-byte N  the file scrambler byte, 0..255 (default 0x5A; the client's setting)\n"
    "  --help         this text\n"
    "Stop it with Ctrl+C (SIGINT) or SIGTERM.\n";

// Accepts only a whole decimal number from 0 to 65535. An empty text, trailing characters such as
// "80x" or an out-of-range value leave port unchanged and return false.
bool ReadPort(const char* text, int& port)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (!*text || *end || value < 0 || value > 65535)
        return false;
    port = static_cast<int>(value);
    return true;
}

// Base 0 lets strtol read "0x5A" as 90 and "0132" as octal 90, as well as plain decimal; the whole
// text must be a number from 0 to 255.
bool ReadByte(const char* text, unsigned char& byte)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 0);
    if (!*text || *end || value < 0 || value > 255)
        return false;
    byte = static_cast<unsigned char>(value);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Recognised OFD pages are drawn with text, which needs a font database; the server has no
    // screen, so it runs on the offscreen platform whatever the caller's display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication fonts(argc, argv);
    StandinOptions options;
    options.httpPort = 18460;
    options.httpsPort = 18461;
    options.seedDir = (ProgramDir() + QStringLiteral("standin-seed")).toStdString();
    // Options that take a value consume the next argument. A value-taking option given last, or a
    // port or byte that fails to parse, falls to the unknown-option branch and exits with status
    // 2.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--state" && hasValue) {
            options.stateDir = argv[++i];
        } else if (arg == "--seed" && hasValue) {
            options.seedDir = argv[++i];
        } else if (arg == "--port" && hasValue && ReadPort(argv[i + 1], options.httpPort)) {
            ++i;
        } else if (arg == "--tls-port" && hasValue && ReadPort(argv[i + 1], options.httpsPort)) {
            ++i;
        } else if (arg == "--update-version" && hasValue) {
            // The update options change the update state directly rather than the options passed
            // to the server.
            StandinUpdateState().announcedVersion = argv[++i];
        } else if (arg == "--scrambler-byte" && hasValue && ReadByte(argv[i + 1], options.scramblerByte)) {
            ++i;
        } else if (arg == "--update-forced") {
            StandinUpdateState().forced = true;
        } else {
            std::fprintf(stderr, "quorvane-standin: unknown or incomplete option %s\n\n%s", arg.c_str(),
                         kUsage);
            return 2;
        }
    }
    // The state folder has no default; without one the program stops before starting anything.
    if (options.stateDir.empty()) {
        std::fprintf(stderr, "quorvane-standin: --state DIR is required\n\n%s", kUsage);
        return 2;
    }

    // The stop signals are blocked before the server starts its threads, which inherit this mask.
    // SIGINT and SIGTERM therefore stay pending until sigwait below collects them on the main
    // thread.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    StandinServer server(options);
    std::string error;
    // A start failure exits with status 1, distinct from 2 for bad arguments.
    if (!server.Start(&error)) {
        std::fprintf(stderr, "quorvane-standin: %s\n", error.c_str());
        return 1;
    }
    std::printf("quorvane-standin: %s and %s (authority: %s)\n", server.HttpBaseUrl().c_str(),
                server.HttpsBaseUrl().c_str(), server.CaFile().c_str());
    // Flushed so that a caller reading stdout through a pipe gets the address line at once rather
    // than at exit.
    std::fflush(stdout);
    int received = 0;
    // Blocks until SIGINT or SIGTERM arrives; the server is then stopped before main returns 0.
    sigwait(&stopSignals, &received);
    server.Stop();
    return 0;
}
