// The platform layer on POSIX systems (Linux, the BSDs, macOS).
#include "core/platform/platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/parallel.h"
#include "core/platform/error_texts.h"
#include "core/speed_devices.h"

namespace kalvimo::platform {

// --- Paths

size_t RootLength(const std::string& path) { return !path.empty() && path[0] == '/' ? 1 : 0; }

bool IsAbsolute(const std::string& path) { return RootLength(path) > 0; }

std::filesystem::path PathOf(const std::string& path) { return path; }

std::string Utf8Of(const std::filesystem::path& path) { return path.string(); }

// --- Files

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
    if (S_ISLNK(mode))
        return FileKind::Link;
    return FileKind::Other;
}

FileStatus StatusFrom(const struct stat& st)
{
    FileStatus status;
    status.exists = true;
    status.regular = S_ISREG(st.st_mode);
    status.directory = S_ISDIR(st.st_mode);
    status.kind = KindOf(st.st_mode);
    status.ownedByMe = st.st_uid == ::geteuid();
    status.othersMayWrite = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    status.size = static_cast<uint64_t>(st.st_size);
#if defined(__APPLE__)
    status.mtimeNs = static_cast<int64_t>(st.st_mtimespec.tv_sec) * 1000000000 + st.st_mtimespec.tv_nsec;
#else
    status.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
#endif
    status.device = static_cast<uint64_t>(st.st_dev);
    status.inode = static_cast<uint64_t>(st.st_ino);
    status.mode = static_cast<unsigned>(st.st_mode & 07777);
    return status;
}

FileStatus StatusWith(int (*look)(const char*, struct stat*), const std::string& path, int* error)
{
    struct stat st {};
    if (look(path.c_str(), &st) != 0) {
        if (error)
            *error = (errno == ENOENT || errno == ENOTDIR) ? 0 : errno;
        return FileStatus{};
    }
    if (error)
        *error = 0;
    return StatusFrom(st);
}

} // namespace

FileStatus StatusOf(const std::string& path, int* error) { return StatusWith(::stat, path, error); }

FileStatus LinkStatusOf(const std::string& path, int* error) { return StatusWith(::lstat, path, error); }

FileStatus StatusOfOpen(FileHandle handle)
{
    struct stat st {};
    return ::fstat(handle, &st) == 0 ? StatusFrom(st) : FileStatus{};
}

int CreateNewFile(const std::string& path, unsigned mode, FileHandle& handle)
{
    do
        handle = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
    while (handle < 0 && errno == EINTR);
    return handle < 0 ? errno : 0;
}

int WriteAll(FileHandle handle, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(handle, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return EIO;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return 0;
}

int SetMode(FileHandle handle, unsigned mode) { return ::fchmod(handle, static_cast<mode_t>(mode)) == 0 ? 0 : errno; }

void StartWriteBack(FileHandle handle, uint64_t offset, uint64_t length)
{
#if defined(__linux__)
    (void)::sync_file_range(handle, static_cast<off_t>(offset), static_cast<off_t>(length), SYNC_FILE_RANGE_WRITE);
#else
    (void)handle;
    (void)offset;
    (void)length;
#endif
}

namespace {
// sync(handle), again after an interruption; 0 or its errno.
int SyncWith(int (*sync)(int), FileHandle handle)
{
    int rc;
    do
        rc = sync(handle);
    while (rc != 0 && errno == EINTR);
    return rc == 0 ? 0 : errno;
}
} // namespace

int SyncFile(FileHandle handle) { return SyncWith(::fsync, handle); }

int SyncData(FileHandle handle) { return SyncWith(::fdatasync, handle); }

int CloseFile(FileHandle handle)
{
    // After close() fails with EINTR the descriptor is gone on Linux; it is not retried.
    return ::close(handle) == 0 || errno == EINTR ? 0 : errno;
}

int SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int rc;
    do
        rc = ::fsync(fd);
    while (rc != 0 && errno == EINTR);
    // Some file systems cannot sync a folder; their renames are as safe as they get.
    const int error = rc == 0 || errno == EINVAL || errno == ENOTSUP ? 0 : errno;
    ::close(fd);
    return error;
}

int RenameOver(const std::string& from, const std::string& to)
{
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int RenameNoReplace(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without it: a second name, which is never made over a
    // file, then the first one goes.
    if (::link(from.c_str(), to.c_str()) != 0)
        return errno;
    (void)::unlink(from.c_str());
    return 0;
}

int LinkFile(const std::string& from, const std::string& to)
{
    return ::link(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0 ? 0 : errno; }

int OpenForAppend(const std::string& path, FileHandle& handle)
{
    do
        handle = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    while (handle < 0 && errno == EINTR);
    if (handle < 0)
        return errno;
    struct stat st {};
    const int error = ::fstat(handle, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : EINVAL;
    if (error != 0) {
        ::close(handle);
        handle = kNoFile;
    }
    return error;
}

Replacing CanReplace(const std::string&) { return Replacing::Replaceable; }

namespace {
int FlockNow(FileHandle handle, int how)
{
    int rc;
    do
        rc = ::flock(handle, how | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    return rc == 0 ? 0 : errno == EWOULDBLOCK ? EWOULDBLOCK : errno;
}
} // namespace

int HoldInUse(FileHandle handle) { return FlockNow(handle, LOCK_SH); }

int OpenExisting(const std::string& path, FileHandle& handle)
{
    do
        handle = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    while (handle < 0 && errno == EINTR);
    return handle < 0 ? errno : 0;
}

bool LockedByOthers(const std::string& path)
{
    FileHandle fd = kNoFile;
    if (OpenExisting(path, fd) != 0)
        return false;
    const bool held = FlockNow(fd, LOCK_EX) == EWOULDBLOCK;
    ::close(fd); // drops the lock this look may have taken
    return held;
}

bool OpenForWriting(const std::string& path)
{
#if defined(F_SETLEASE)
    FileHandle fd = kNoFile;
    if (OpenExisting(path, fd) != 0)
        return false;
    // A read lease is refused while any descriptor of the file is open for
    // writing, in this process or another.
    bool writing = false;
    if (::fcntl(fd, F_SETLEASE, F_RDLCK) == 0)
        (void)::fcntl(fd, F_SETLEASE, F_UNLCK);
    else
        writing = errno == EAGAIN;
    ::close(fd);
    return writing;
#else
    (void)path;
    return false;
#endif
}

int FolderNames(const std::string& folder, std::vector<std::string>& names)
{
    names.clear();
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return errno;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);
    return 0;
}

std::string SystemErrorText(int error)
{
    if (const char* text = ErrnoText(error))
        return text;
    return "Systemfehler " + std::to_string(error);
}

// --- Process: signals and locks

void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

std::vector<std::string> ProgramArguments(int argc, char** argv) { return {argv, argv + argc}; }

void UseBinaryStandardStreams() {}

bool StandardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

namespace {

// flock without waiting, again after an interruption: 0 or its errno.
int TryExclusiveLock(int fd)
{
    int rc;
    do
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    return rc == 0 ? 0 : errno;
}

// Opens the lock file at path, never through a link: created when missing,
// read-only where the folder gives no write rights. -1 when there is no
// regular file there to open.
int OpenLockFile(const std::string& path)
{
    // What stands there is looked at first, so that a device or a FIFO is
    // never opened; the open handle is checked again below.
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return -1;
    const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd;
    do
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | flags, 0644);
    while (fd < 0 && errno == EINTR);
    if (fd < 0 && errno != ELOOP)
        do
            fd = ::open(path.c_str(), O_RDONLY | flags); // a folder without write rights
        while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A folder fit for this user's locks: a folder (not a link), owned by the
// user, that others cannot enter; with exactMode, its mode must be 0700.
bool PrivateFolder(const std::string& path, bool exactMode)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    return exactMode ? (st.st_mode & 07777) == 0700 : (st.st_mode & 077) == 0;
}

} // namespace

LockOutcome LockFile(const std::string& path, int& handle)
{
    handle = -1;
    const int fd = OpenLockFile(path);
    if (fd < 0)
        return LockOutcome::NoLock;
    const int error = TryExclusiveLock(fd);
    if (error != 0) {
        ::close(fd);
        return error == EWOULDBLOCK ? LockOutcome::Held : LockOutcome::NoLock;
    }
    handle = fd;
    return LockOutcome::Taken;
}

void UnlockFile(int handle)
{
    if (handle >= 0)
        ::close(handle); // closing the only descriptor drops the lock
}

std::string RuntimeLockFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/' && PrivateFolder(runtime, false))
        return runtime;
    const std::string own = "/tmp/kalvimo-" + std::to_string(::geteuid());
    // Made with exactly 0700 whatever the process's mask; one that stood
    // there before is used only when it passes the same checks.
    if (::mkdir(own.c_str(), 0700) == 0)
        (void)::chmod(own.c_str(), 0700);
    return PrivateFolder(own, true) ? own : std::string();
}

LockOutcome LockFolder(const std::string& folder, int& handle)
{
    handle = -1;
    const std::string dir = folder.empty() ? std::string(".") : folder;
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return LockOutcome::NoLock;
    const LockOutcome here = LockFile(dir + "/" + kFolderLockName, handle);
    if (here != LockOutcome::NoLock)
        return here;
    const std::string runtime = RuntimeLockFolder();
    if (runtime.empty())
        return LockOutcome::NoLock;
    const std::string name = "/kalvimo-" + std::to_string(static_cast<uint64_t>(st.st_dev)) + "-" +
                             std::to_string(static_cast<uint64_t>(st.st_ino)) + ".lock";
    const LockOutcome there = LockFile(runtime + name, handle);
    return there == LockOutcome::Taken ? LockOutcome::TakenInRuntimeFolder : there;
}

LockOutcome LockFolderWithin(const std::string& folder, int milliseconds, int& handle,
                             const std::function<void()>& waiting)
{
    constexpr auto kPause = std::chrono::milliseconds(25);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    LockOutcome outcome = LockFolder(folder, handle);
    while (outcome == LockOutcome::Held && std::chrono::steady_clock::now() < deadline) {
        if (waiting)
            waiting();
        std::this_thread::sleep_for(kPause);
        outcome = LockFolder(folder, handle);
    }
    return outcome;
}

bool NameExists(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// --- Reading files

namespace {

constexpr size_t kHugePage = size_t{2} << 20;

} // namespace

OpenedFile OpenRegularForReading(const std::string& path, bool followLinks)
{
    OpenedFile opened;
    int fd;
    do
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (followLinks ? 0 : O_NOFOLLOW));
    while (fd < 0 && errno == EINTR);
    if (fd < 0 && !followLinks && errno == ELOOP) {
        opened.kind = FileKind::Link;
        return opened;
    }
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
    opened.ownedByMe = st.st_uid == ::geteuid();
    opened.othersMayWrite = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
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
    opened.device = static_cast<uint64_t>(st.st_dev);
    opened.inode = static_cast<uint64_t>(st.st_ino);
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

int64_t ReadAt(int handle, char* into, size_t size, uint64_t offset, int* error)
{
    for (;;) {
        const ssize_t got = ::pread(handle, into, size, static_cast<off_t>(offset));
        if (got >= 0)
            return got;
        if (errno != EINTR) {
            if (error)
                *error = errno;
            return -1;
        }
    }
}

void* ReserveZeroed(size_t bytes)
{
    if (bytes == 0)
        return nullptr;
    void* memory = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (memory == MAP_FAILED)
        return nullptr;
#if defined(MADV_HUGEPAGE)
    // Filled front to back in long runs: huge pages save most page faults
    // (a table of 500000 results is 15.3 MiB). Only the huge pages that lie
    // wholly inside are asked for, so that the last one neither reaches into
    // a neighbouring mapping nor counts memory the table never uses.
    if (bytes >= 4 * kHugePage && Uses(Device::HugeTable)) {
        const uintptr_t start = reinterpret_cast<uintptr_t>(memory);
        const uintptr_t first = (start + kHugePage - 1) / kHugePage * kHugePage;
        const uintptr_t end = (start + bytes) / kHugePage * kHugePage;
        if (end > first)
            ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
    }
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

namespace {

// huge bytes from the start may be backed by huge pages (a file's block,
// when the run uses them): when warm, a file read into huge pages was read
// faster by far; cold, somewhat slower.
void* MapLarge(size_t bytes, int flags, size_t huge)
{
    if (bytes == 0)
        return nullptr;
    void* memory = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | flags, -1, 0);
    if (memory == MAP_FAILED)
        return nullptr;
#if defined(MADV_HUGEPAGE)
    if (huge >= kHugePage && Uses(Device::HugeFile))
        ::madvise(memory, std::min(huge, bytes), MADV_HUGEPAGE);
#else
    (void)huge;
#endif
    return memory;
}

} // namespace

void* AllocateLarge(size_t bytes) { return MapLarge(bytes, 0, 0); }

void* ReserveLarge(size_t bytes, size_t used) { return MapLarge(bytes, MAP_NORESERVE, used); }

void FreeLarge(void* memory, size_t bytes)
{
    if (memory)
        ::munmap(memory, bytes);
}

namespace {
// The parts of [memory, memory + bytes) that ReadStartInParallel gives its
// processors: whole huge pages each (the
// first starts at memory itself: the huge page before it may belong to
// another mapping), as many as PartsFor says.
struct Parts {
    Parts(const void* memory, size_t bytes)
        : start(reinterpret_cast<uintptr_t>(memory)), end(start + bytes), count(PartsFor(bytes))
    {
        const uintptr_t begin = start / kHugePage * kHugePage;
        per = ((end - begin) / count + kHugePage - 1) / kHugePage * kHugePage;
        base = begin;
    }
    // The offsets from memory of part k: [From(k), To(k)), possibly empty.
    size_t From(size_t k) const { return k == 0 ? 0 : std::min<uintptr_t>(end, base + k * per) - start; }
    size_t To(size_t k) const
    {
        return k + 1 == count ? end - start : std::min<uintptr_t>(end, base + (k + 1) * per) - start;
    }
    uintptr_t start, end, base = 0;
    size_t count, per = 0;
};
} // namespace

int64_t ReadStartInParallel(int handle, char* into, size_t size, int* error)
{
    Parts parts(into, size);
    if (!Uses(Device::ReadParallel))
        parts.count = 1;
    std::vector<size_t> done(parts.count, 0);
    std::vector<int> errors(parts.count, 0);
    RunParts(parts.count, [&](size_t k) {
        const size_t from = parts.From(k), to = parts.To(k);
        for (size_t at = from; at < to;) {
            const ssize_t got = ::pread(handle, into + at, to - at, static_cast<off_t>(at));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                errors[k] = errno;
            if (got <= 0)
                break;
            at += static_cast<size_t>(got);
            done[k] = at - from;
        }
    });
    size_t read = 0;
    for (size_t k = 0; k < parts.count; ++k) {
        if (errors[k] != 0) {
            if (error)
                *error = errors[k];
            return -1;
        }
        read += done[k];
        if (done[k] < parts.To(k) - parts.From(k))
            break;
    }
    if (::lseek(handle, static_cast<off_t>(read), SEEK_SET) < 0) {
        if (error)
            *error = errno;
        return -1;
    }
    return static_cast<int64_t>(read);
}

// --- Mapped files

namespace {

// The live mappings of MapFileForReading. The handler of SIGBUS may look at
// start and bytes at any moment: a slot's are set before its mapping is
// handed out and cleared before it is unmapped. The rest is read under
// mappedSlots.
struct MappedFile {
    std::atomic<uintptr_t> start{0};
    std::atomic<size_t> bytes{0};
    std::atomic<bool> lost{false}; // a read met a page cut away
    int handle = -1;               // the file, to see whether it changed
    int64_t changedNs = 0;         // its status change time when mapped
};
constexpr size_t kMaxMappedFiles = 64;
MappedFile mappedFiles[kMaxMappedFiles];
std::mutex mappedSlots;
struct sigaction busBefore {};

int64_t ChangeTimeNs(const struct stat& st)
{
#if defined(__APPLE__)
    return static_cast<int64_t>(st.st_ctimespec.tv_sec) * 1000000000 + st.st_ctimespec.tv_nsec;
#else
    return static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
#endif
}

// A read of a mapped file's page beyond the end the file has now (another
// program cut it short) raises SIGBUS. Zero pages then take the place of
// the whole mapping, the read is made again and goes on, and the mapping
// counts as lost. A SIGBUS anywhere else is handled as before.
void OnBusError(int signal, siginfo_t* info, void* context)
{
    const auto at = reinterpret_cast<uintptr_t>(info->si_addr);
    for (MappedFile& m : mappedFiles) {
        const uintptr_t start = m.start.load();
        const size_t bytes = m.bytes.load();
        if (start == 0 || at < start || at - start >= bytes)
            continue;
        void* zeros =
            ::mmap(reinterpret_cast<void*>(start), bytes, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        if (zeros != MAP_FAILED) {
            m.lost.store(true);
            return;
        }
    }
    if ((busBefore.sa_flags & SA_SIGINFO) != 0 && busBefore.sa_sigaction) {
        busBefore.sa_sigaction(signal, info, context);
        return;
    }
    if (busBefore.sa_handler != SIG_DFL && busBefore.sa_handler != SIG_IGN) {
        busBefore.sa_handler(signal);
        return;
    }
    // The fault comes again on return and ends the process, as without this.
    ::signal(SIGBUS, SIG_DFL);
}

bool HandleBusErrors()
{
    static const bool installed = [] {
        struct sigaction action {};
        action.sa_sigaction = OnBusError;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        return ::sigaction(SIGBUS, &action, &busBefore) == 0;
    }();
    return installed;
}

// The slot of the mapping at memory (a free one for nullptr).
MappedFile* SlotOf(const char* memory)
{
    for (MappedFile& m : mappedFiles)
        if (m.start.load() == reinterpret_cast<uintptr_t>(memory))
            return &m;
    return nullptr;
}

// Whether the mapped file changed since it was mapped: a page of it cut
// away, or the file shorter than the mapping (the rest of the last page then
// reads as zeros, without a fault) or written to or cut short since (also
// when it grew again after that: the pages then hold other bytes).
bool Changed(const MappedFile& m)
{
    if (m.lost.load())
        return true;
    struct stat st {};
    if (::fstat(m.handle, &st) != 0)
        return true;
    return static_cast<uint64_t>(st.st_size) < m.bytes.load() || ChangeTimeNs(st) != m.changedNs;
}

} // namespace

const char* MapFileForReading(int handle, size_t bytes)
{
    if (bytes == 0 || !HandleBusErrors())
        return nullptr;
    const std::lock_guard<std::mutex> lock(mappedSlots);
    MappedFile* slot = SlotOf(nullptr);
    if (!slot)
        return nullptr; // as many mappings as there are slots: the caller copies
    struct stat st {};
    if (::fstat(handle, &st) != 0 || static_cast<uint64_t>(st.st_size) < bytes)
        return nullptr;
    const int own = ::fcntl(handle, F_DUPFD_CLOEXEC, 0);
    if (own < 0)
        return nullptr;
    void* memory = ::mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE, handle, 0);
    if (memory == MAP_FAILED) {
        ::close(own);
        return nullptr;
    }
    slot->handle = own;
    slot->changedNs = ChangeTimeNs(st);
    slot->lost.store(false);
    slot->bytes.store(bytes);
    slot->start.store(reinterpret_cast<uintptr_t>(memory));
    return static_cast<const char*>(memory);
}

void UnmapFile(const char* memory, size_t bytes)
{
    if (!memory)
        return;
    {
        const std::lock_guard<std::mutex> lock(mappedSlots);
        if (MappedFile* slot = SlotOf(memory)) {
            slot->start.store(0);
            slot->bytes.store(0);
            slot->lost.store(false);
            ::close(slot->handle);
            slot->handle = -1;
        }
    }
    ::munmap(const_cast<char*>(memory), bytes);
}

bool MappingLost(const char* memory)
{
    if (!memory)
        return false;
    const std::lock_guard<std::mutex> lock(mappedSlots);
    const MappedFile* slot = SlotOf(memory);
    return slot && Changed(*slot);
}

} // namespace kalvimo::platform
