/*
 * Runs test code that needs a process of its own. RunInChild forks, and the child writes what the
 * body returned into a pipe. The parent reads that pipe to its end, then reaps the child and
 * records its exit code or signal. Inside such a child, MountSmallFileSystem enters new user and
 * mount namespaces to mount a size-limited tmpfs, and DropFolderRightsOverride clears the
 * capabilities that bypass folder permission bits.
 */
#include "support/ChildProcess.h"

#include <QFile>

#include <fcntl.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qvtest {
namespace {

// write may take fewer bytes than asked, so it loops on the rest; an error or a zero-byte write
// stops it with false.
bool WriteAll(int descriptor, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(descriptor, bytes.constData() + done, size_t(bytes.size() - done));
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

QByteArray ReadToEnd(int descriptor)
{
    QByteArray bytes;
    char block[4096];
    for (;;) {
        const ssize_t read = ::read(descriptor, block, sizeof block);
        // A read interrupted by a signal is retried, so the report is not cut short.
        if (read < 0 && errno == EINTR)
            continue;
        // Zero means every copy of the writing end is closed, which happens once the child has
        // exited.
        if (read <= 0)
            return bytes;
        bytes.append(block, read);
    }
}

bool WriteProcFile(const char* path, const QByteArray& text)
{
    const int descriptor = ::open(path, O_WRONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool written = WriteAll(descriptor, text);
    ::close(descriptor);
    return written;
}

} // namespace

ChildEnd RunInChild(const std::function<QByteArray()>& body)
{
    int pipe[2];
    // O_CLOEXEC keeps the pipe out of any program a body execs, so that program cannot hold the
    // writing end open.
    if (::pipe2(pipe, O_CLOEXEC) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        // The exit code is 0 only when the whole report reached the pipe; _exit skips atexit
        // handlers and static destructors.
        _exit(WriteAll(pipe[1], body()) ? 0 : 1);
    }
    ::close(pipe[1]);
    ChildEnd end;
    // A failed fork returns exitCode -1, signal 0 and an empty report.
    if (child < 0) {
        ::close(pipe[0]);
        return end;
    }
    // The pipe is drained before waiting: a report larger than the pipe buffer would block the
    // child in write while the parent blocked in waitpid.
    end.report = ReadToEnd(pipe[0]);
    ::close(pipe[0]);
    int status = 0;
    // waitpid is retried when a signal interrupts it.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status))
        end.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        end.signal = WTERMSIG(status);
    return end;
}

bool MountSmallFileSystem(const QString& folder, qint64 bytes)
{
    // The ids are read before unshare, because once the new user namespace exists they no longer
    // read as the real ones.
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    // A user namespace of its own gives the process the right to mount, root or not.
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !WriteProcFile("/proc/self/setgroups", "deny") ||
        !WriteProcFile("/proc/self/uid_map", QByteArray("0 ") + QByteArray::number(uid) + " 1") ||
        !WriteProcFile("/proc/self/gid_map", QByteArray("0 ") + QByteArray::number(gid) + " 1"))
        return false;
    // Recursive private propagation keeps the tmpfs mount from spreading to mounts outside this
    // namespace.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return false;
    // tmpfs takes its size in bytes, so 65536 gives "size=65536".
    const QByteArray options = "size=" + QByteArray::number(bytes);
    return ::mount("qvtest", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) == 0;
}

bool DropFolderRightsOverride()
{
    // Version 3 spreads 64 capability bits over two data structs, and pid 0 names the calling
    // thread.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    // Both capabilities are numbered below 32, so they live in data[0].
    const __u32 overrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
    data[0].effective &= ~overrides;
    // Clearing them from the permitted set as well means this process cannot raise them again.
    data[0].permitted &= ~overrides;
    data[0].inheritable &= ~overrides;
    return ::syscall(SYS_capset, &header, data) == 0;
}

} // namespace qvtest
