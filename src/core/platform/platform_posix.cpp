#include "platform/platform.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace kalvimo::platform {

// --- Reading files

namespace {

FileKind KindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return FileKind::Regular;
    if (S_ISDIR(mode))
        return FileKind::Directory;
    if (S_ISFIFO(mode))
        return FileKind::Fifo;
    if (S_ISCHR(mode))
        return FileKind::CharDevice;
    if (S_ISBLK(mode))
        return FileKind::BlockDevice;
    if (S_ISSOCK(mode))
        return FileKind::Socket;
    return FileKind::Other;
}

constexpr size_t kHugePage = size_t{2} << 20;

} // namespace

OpenedFile OpenRegularForReading(const std::string& path)
{
    OpenedFile opened;
    int fd;
    do
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        opened.error = errno;
        return opened;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        opened.error = errno;
        ::close(fd);
        return opened;
    }
    opened.kind = KindOf(st.st_mode);
    if (opened.kind != FileKind::Regular) {
        ::close(fd);
        return opened;
    }
    // Regular files never block; the flag is dropped all the same.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    opened.handle = fd;
    opened.size = st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
#if defined(POSIX_FADV_SEQUENTIAL)
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
    return opened;
}

int64_t ReadBytes(int handle, char* into, size_t size, int* error)
{
    for (;;) {
        const ssize_t got = ::read(handle, into, size);
        if (got >= 0)
            return got;
        if (errno != EINTR) {
            if (error)
                *error = errno;
            return -1;
        }
    }
}

void CloseFile(int handle)
{
    if (handle >= 0)
        ::close(handle);
}

void* ReserveZeroed(size_t bytes)
{
    if (bytes == 0)
        return nullptr;
    void* memory = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (memory == MAP_FAILED)
        return nullptr;
#if defined(MADV_HUGEPAGE)
    // Filled front to back in long runs: huge pages save most page faults.
    if (bytes >= 8 * kHugePage)
        ::madvise(memory, bytes, MADV_HUGEPAGE);
#endif
    return memory;
}

void FreeReserved(void* memory, size_t bytes)
{
    if (memory)
        ::munmap(memory, bytes);
}

void DiscardPages(void* memory, size_t bytes)
{
    if (!memory || bytes == 0)
        return;
    // Whole pages only; the partial pages at the ends keep their bytes, which
    // the caller has already cleared.
    const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto begin = (reinterpret_cast<uintptr_t>(memory) + page - 1) / page * page;
    const auto end = (reinterpret_cast<uintptr_t>(memory) + bytes) / page * page;
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
}

void* AllocateLarge(size_t bytes)
{
    if (bytes == 0)
        return nullptr;
    void* memory = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return nullptr;
#if defined(MADV_HUGEPAGE)
    if (bytes >= kHugePage)
        ::madvise(memory, bytes, MADV_HUGEPAGE);
#endif
    return memory;
}

void FreeLarge(void* memory, size_t bytes)
{
    if (memory)
        ::munmap(memory, bytes);
}

} // namespace kalvimo::platform
