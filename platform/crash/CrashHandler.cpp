#include "platform/crash/CrashHandler.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <array>
#include <csignal>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kMaxFrames = 64;
constexpr std::array kFatalSignals{SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Everything the handler needs is prepared before a crash: a signal handler may not allocate.
char g_dumpPath[4096];
alignas(16) char g_altStack[64 * 1024];

void WriteAll(int fd, const char* text, size_t length)
{
    while (length > 0) {
        const ssize_t written = write(fd, text, length);
        if (written <= 0)
            return;
        text += written;
        length -= static_cast<size_t>(written);
    }
}

void WriteText(int fd, const char* text)
{
    WriteAll(fd, text, strlen(text));
}

void WriteNumber(int fd, long value)
{
    char digits[24];
    int pos = sizeof(digits);
    const bool negative = value < 0;
    unsigned long rest =
        negative ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    do {
        digits[--pos] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0 && pos > 1);
    if (negative)
        digits[--pos] = '-';
    WriteAll(fd, digits + pos, sizeof(digits) - pos);
}

void OnFatalSignal(int sig, siginfo_t*, void*)
{
    const int fd = open(g_dumpPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
        fchmod(fd, 0600); // an older dump may have been created with wider rights
        WriteText(fd, "Fatal signal ");
        WriteNumber(fd, sig);
        WriteText(fd, " (");
        WriteText(fd, sigabbrev_np(sig) ? sigabbrev_np(sig) : "?");
        WriteText(fd, ") in process ");
        WriteNumber(fd, getpid());
        WriteText(fd, "\nBacktrace:\n");
        void* frames[kMaxFrames];
        const int count = backtrace(frames, kMaxFrames);
        backtrace_symbols_fd(frames, count, fd);
        close(fd);
    }
    WriteText(STDERR_FILENO, "Fatal Error\n");
    // Let the default action end the process, so the parent sees which signal it was.
    signal(sig, SIG_DFL);
    sigset_t pending;
    sigemptyset(&pending);
    sigaddset(&pending, sig);
    sigprocmask(SIG_UNBLOCK, &pending, nullptr);
    raise(sig);
    _exit(128 + sig);
}

} // namespace

bool InstallCrashHandler(const QString& dumpFolder)
{
    const QByteArray path =
        QFile::encodeName(QDir(dumpFolder).filePath(QString::fromLatin1(kCrashDumpFileName)));
    if (dumpFolder.isEmpty() || path.size() >= static_cast<int>(sizeof(g_dumpPath)) ||
        !QDir().mkpath(dumpFolder))
        return false;
    memcpy(g_dumpPath, path.constData(), static_cast<size_t>(path.size()) + 1);

    // backtrace() loads its unwinder on first use; do that now, not inside the handler.
    void* warmUp[1];
    backtrace(warmUp, 1);

    // A stack overflow leaves no stack to run the handler on.
    stack_t altStack{};
    altStack.ss_sp = g_altStack;
    altStack.ss_size = sizeof(g_altStack);
    sigaltstack(&altStack, nullptr);

    struct sigaction action {};
    action.sa_sigaction = OnFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (const int sig : kFatalSignals)
        sigaction(sig, &action, nullptr);
    return true;
}
