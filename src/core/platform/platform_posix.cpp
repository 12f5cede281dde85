// The platform layer on POSIX systems (Linux, the BSDs, macOS).
#include "platform/platform.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace kalvimo::platform {

// --- Process: signals and locks

void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

LockOutcome LockFile(const std::string& path, int& handle)
{
    handle = -1;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC); // a folder without write rights
    if (fd < 0)
        return LockOutcome::NoLock;
    int rc;
    do
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        return held ? LockOutcome::Held : LockOutcome::NoLock;
    }
    handle = fd;
    return LockOutcome::Taken;
}

void UnlockFile(int handle)
{
    if (handle >= 0)
        ::close(handle); // closing the only descriptor drops the lock
}

} // namespace kalvimo::platform
