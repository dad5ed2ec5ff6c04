// Installs the crash handler with the folder given as the first argument, then crashes the way
// the second argument says ("segv" by default, "abort", "throw").
#include "platform/crash/CrashHandler.h"

#include <QString>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <stdexcept>

int main(int argc, char** argv)
{
    if (argc < 2 || !InstallCrashHandler(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "usage: qv-crash-probe <dump folder> [segv|abort|throw]\n");
        return 2;
    }
    const char* how = argc > 2 ? argv[2] : "segv";
    if (std::strcmp(how, "abort") == 0)
        std::abort();
    if (std::strcmp(how, "throw") == 0)
        throw std::runtime_error("unhandled");
    std::raise(SIGSEGV);
    return 0;
}
