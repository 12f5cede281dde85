// The process calls of the platform layer, each in child processes: the
// file-size signal and the lock that keeps one copy per working folder.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"
#include "core/platform/platform.h"

namespace kalvimo::platform {

// Outcomes by name in failure output.
void PrintTo(LockOutcome outcome, std::ostream* out)
{
    static const char* const names[] = {"Taken", "TakenInRuntimeFolder", "Held", "NoLock"};
    *out << names[static_cast<int>(outcome)];
}

namespace {

class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(dir_.empty()); }

#if !defined(_WIN32)
    // Runs body in a child process; its wait status.
    static int InChild(int (*body)(const std::string&), const std::string& arg)
    {
        const pid_t pid = fork();
        if (pid == 0)
            _exit(body(arg));
        int status = 0;
        waitpid(pid, &status, 0);
        return status;
    }

#endif

    testfiles::TempDir temp_{"kalvimo-process-"};
    std::string dir_ = temp_.Root().string();
};

#if defined(_WIN32)
TEST_F(ProcessTest, AWritePastTheFileSizeLimitFailsInsteadOfEndingTheProcess)
{
    GTEST_SKIP() << "Windows has no file size limit of a process and no signal for it";
}

TEST_F(ProcessTest, TheLockKeepsOutOtherProcessesUntilItsHolderEndsHoweverItEnds)
{
    GTEST_SKIP() << "the child processes come from fork(); the lock between two handles is tested below";
}
#else

// A write past the file-size limit: with the signal at its default the
// process is ended; once ignored, the write fails with EFBIG and the process
// goes on.
int WritePastLimit(const std::string& path, bool ignore)
{
    std::signal(SIGXFSZ, SIG_DFL);
    if (ignore)
        IgnoreFileSizeSignal();
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 1000;
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
        return 10;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return 11;
    const std::string bytes(4000, 'x');
    const ssize_t n = ::write(fd, bytes.data(), bytes.size()); // up to the limit
    const ssize_t more = ::write(fd, bytes.data(), bytes.size());
    const int error = errno;
    ::close(fd);
    return n == 1000 && more < 0 && error == EFBIG ? 0 : 12;
}

TEST_F(ProcessTest, AWritePastTheFileSizeLimitFailsInsteadOfEndingTheProcess)
{
    const std::string path = dir_ + "/big";
    const int ended = InChild([](const std::string& p) { return WritePastLimit(p, false); }, path);
    ASSERT_TRUE(WIFSIGNALED(ended)) << "the default action should end the process";
    EXPECT_EQ(WTERMSIG(ended), SIGXFSZ);

    const int ignored = InChild([](const std::string& p) { return WritePastLimit(p, true); }, path);
    ASSERT_TRUE(WIFEXITED(ignored)) << "ended by signal " << (WIFSIGNALED(ignored) ? WTERMSIG(ignored) : 0);
    EXPECT_EQ(WEXITSTATUS(ignored), 0);
}

#endif

int TryLock(const std::string& path)
{
    int handle = -1;
    switch (LockFile(path, handle)) {
    case LockOutcome::Taken: return 0;
    case LockOutcome::Held: return 1;
    case LockOutcome::NoLock: return 2;
    case LockOutcome::TakenInRuntimeFolder: return 4;
    }
    return 3;
}

#if !defined(_WIN32)
TEST_F(ProcessTest, TheLockKeepsOutOtherProcessesUntilItsHolderEndsHoweverItEnds)
{
    const std::string path = dir_ + "/kalvimo.lock";
    const std::string otherFolder = dir_ + "/other";
    std::filesystem::create_directory(otherFolder);

    // A child holds the lock, tells the parent so, and waits to be killed.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        int handle = -1;
        const char taken = LockFile(path, handle) == LockOutcome::Taken ? 'y' : 'n';
        (void)!write(ready[1], &taken, 1);
        for (;;)
            pause();
    }
    close(ready[1]);
    char taken = 0;
    ASSERT_EQ(read(ready[0], &taken, 1), 1);
    close(ready[0]);
    EXPECT_EQ(taken, 'y');

    int status = InChild(TryLock, path);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "a second process must find the lock held";
    status = InChild(TryLock, otherFolder + "/kalvimo.lock");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "another folder's lock is free";

    // Killed outright, the holder leaves no lock behind; the file stays.
    kill(holder, SIGKILL);
    waitpid(holder, &status, 0);
    status = InChild(TryLock, path);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the lock of a killed process must be free";
    EXPECT_TRUE(std::filesystem::exists(path));

    // Released by its holder, it is free as well.
    int handle = -1;
    ASSERT_EQ(LockFile(path, handle), LockOutcome::Taken);
    UnlockFile(handle);
    status = InChild(TryLock, path);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

#endif

// A lock belongs to the handle that took it: a second one, in this process
// too, finds it held until the first lets it go.
TEST_F(ProcessTest, TheLockKeepsOutASecondHandleUntilItIsReleased)
{
    const std::string path = dir_ + "/kalvimo.lock";
    int first = -1;
    ASSERT_EQ(LockFile(path, first), LockOutcome::Taken);
    int second = -1;
    EXPECT_EQ(LockFile(path, second), LockOutcome::Held);
    EXPECT_EQ(second, -1);
    int other = -1;
    EXPECT_EQ(LockFile(dir_ + "/kalvimo-other.lock", other), LockOutcome::Taken) << "another file's lock is free";
    UnlockFile(other);
    UnlockFile(first);
    ASSERT_EQ(LockFile(path, second), LockOutcome::Taken);
    UnlockFile(second);
    EXPECT_TRUE(std::filesystem::exists(path));
}

TEST_F(ProcessTest, AFolderWhereNoLockFileCanBeMadeIsNotLocked)
{
    EXPECT_EQ(TryLock(dir_ + "/missing/kalvimo.lock"), 2);
}

// --- The folder lock

#if defined(_WIN32)
// In one process: a folder's lock keeps out a second handle until it is
// released; a folder that cannot hold kalvimo.lock (a folder stands there)
// is locked in the user's runtime folder, on a file named by its identity.
TEST_F(ProcessTest, TheFolderLockKeepsOutASecondHandleAndMovesToTheRuntimeFolderWhereTheFolderCannotHoldIt)
{
    const std::string runtime = RuntimeLockFolder();
    ASSERT_FALSE(runtime.empty());
    EXPECT_TRUE(std::filesystem::is_directory(runtime));

    int first = -1, second = -1;
    ASSERT_EQ(LockFolder(dir_, first), LockOutcome::Taken);
    EXPECT_TRUE(NameExists(dir_ + "\\kalvimo.lock"));
    EXPECT_EQ(LockFolder(dir_ + "/", second), LockOutcome::Held);
    UnlockFile(first);
    ASSERT_EQ(LockFolder(dir_, second), LockOutcome::Taken);
    UnlockFile(second);

    const std::string blocked = dir_ + "\\blocked";
    std::filesystem::create_directories(blocked + "\\kalvimo.lock");
    ASSERT_EQ(LockFolder(blocked, first), LockOutcome::TakenInRuntimeFolder);
    const FileStatus folder = StatusOf(blocked);
    const std::string there =
        runtime + "\\kalvimo-" + std::to_string(folder.device) + "-" + std::to_string(folder.inode) + ".lock";
    EXPECT_TRUE(NameExists(there)) << there;
    EXPECT_EQ(LockFolder(blocked, second), LockOutcome::Held);
    UnlockFile(first);
    EXPECT_TRUE(std::filesystem::is_directory(blocked + "\\kalvimo.lock"));
    std::filesystem::remove(there);

    EXPECT_EQ(LockFolder(dir_ + "\\missing", first), LockOutcome::NoLock);
    EXPECT_FALSE(NameExists(dir_ + "\\missing"));
}

TEST_F(ProcessTest, TheFolderLockNeverFollowsALinkAndMovesToTheRuntimeFolderWhereTheFolderCannotHoldIt)
{
    GTEST_SKIP() << "lays links, a FIFO and a read-only folder of POSIX's, and locks from child processes";
}

TEST_F(ProcessTest, TheRuntimeFolderIsTheUsersOwnAndClosedToOthers)
{
    GTEST_SKIP() << "XDG_RUNTIME_DIR and /tmp/kalvimo-UID are POSIX's: Windows takes the user's local application data";
}

TEST_F(ProcessTest, AsAnotherUserTheLockOfAReadOnlyFolderGoesToItsOwnFolderInTmp)
{
    GTEST_SKIP() << "changes to another user with setuid()";
}

TEST_F(ProcessTest, TheBoundedWaitTakesALockReleasedInTimeAndGivesUpAfterIt)
{
    GTEST_SKIP() << "the holder is a child process made with fork()";
}
#else
// Runs body in a child process; its exit status, -1 when it did not exit.
int StatusInChild(const std::function<int()>& body)
{
    const pid_t pid = fork();
    if (pid == 0)
        _exit(body());
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

int TryLockFolder(const std::string& folder)
{
    int handle = -1;
    switch (LockFolder(folder, handle)) {
    case LockOutcome::Taken: return 0;
    case LockOutcome::Held: return 1;
    case LockOutcome::NoLock: return 2;
    case LockOutcome::TakenInRuntimeFolder: return 4;
    }
    return 3;
}

// XDG_RUNTIME_DIR set to value (unset for nullopt) while it lives.
class RuntimeDirSetting {
public:
    explicit RuntimeDirSetting(const std::optional<std::string>& value)
    {
        if (const char* old = std::getenv("XDG_RUNTIME_DIR"))
            old_ = old;
        if (value)
            setenv("XDG_RUNTIME_DIR", value->c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
    }
    ~RuntimeDirSetting()
    {
        if (old_)
            setenv("XDG_RUNTIME_DIR", old_->c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
    }
    RuntimeDirSetting(const RuntimeDirSetting&) = delete;
    RuntimeDirSetting& operator=(const RuntimeDirSetting&) = delete;

private:
    std::optional<std::string> old_;
};

// The name of a folder's lock file in the runtime folder.
std::string RuntimeLockName(const std::string& folder)
{
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0)
        return "<no folder>";
    return "kalvimo-" + std::to_string(st.st_dev) + "-" + std::to_string(st.st_ino) + ".lock";
}

bool FreeToLock(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

// Where the folder cannot hold kalvimo.lock, the lock goes to the runtime
// folder; it is never taken through a link, and nothing is created where a
// link points. Every lock keeps out a second process until it is released.
TEST_F(ProcessTest, TheFolderLockNeverFollowsALinkAndMovesToTheRuntimeFolderWhereTheFolderCannotHoldIt)
{
    const std::string runtime = dir_ + "/runtime";
    std::filesystem::create_directory(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    const RuntimeDirSetting setting(runtime);
    ASSERT_EQ(RuntimeLockFolder(), runtime);

    const std::string elsewhere = dir_ + "/elsewhere";
    std::filesystem::create_directory(elsewhere);
    {
        std::ofstream(elsewhere + "/existing") << "keep me";
    }
    // A folder in which this user cannot create a file: for root a folder
    // of the kernel's, whose permissions root does not pass.
    const bool root = geteuid() == 0;
    const std::string readOnly = root ? "/sys" : dir_ + "/read-only";

    struct Case {
        const char* name;
        std::function<std::string()> make; // prepares the case, returns the folder
        LockOutcome outcome;
    };
    const auto folderWith = [this](const char* name, const std::function<void(const std::string&)>& put) {
        const std::string folder = dir_ + "/" + name;
        std::filesystem::create_directory(folder);
        put(folder + "/kalvimo.lock");
        return folder;
    };
    const Case cases[] = {
        {"plain folder", [&] { return folderWith("plain", [](const std::string&) {}); }, LockOutcome::Taken},
        {"kalvimo.lock already there",
         [&] { return folderWith("there", [](const std::string& p) { std::ofstream(p) << ""; }); }, LockOutcome::Taken},
        {"link to a missing file",
         [&] {
             return folderWith("dangling",
                               [&](const std::string& p) { std::filesystem::create_symlink(elsewhere + "/new", p); });
         },
         LockOutcome::TakenInRuntimeFolder},
        {"link to an existing file",
         [&] {
             return folderWith(
                 "link", [&](const std::string& p) { std::filesystem::create_symlink(elsewhere + "/existing", p); });
         },
         LockOutcome::TakenInRuntimeFolder},
        {"folder named kalvimo.lock",
         [&] { return folderWith("folder", [](const std::string& p) { std::filesystem::create_directory(p); }); },
         LockOutcome::TakenInRuntimeFolder},
        {"FIFO named kalvimo.lock",
         [&] { return folderWith("fifo", [](const std::string& p) { ::mkfifo(p.c_str(), 0644); }); },
         LockOutcome::TakenInRuntimeFolder},
        {"read-only folder",
         [&] {
             if (!root) {
                 std::filesystem::create_directory(readOnly);
                 std::filesystem::permissions(readOnly,
                                              std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
             }
             return readOnly;
         },
         LockOutcome::TakenInRuntimeFolder},
        {"missing folder", [&] { return dir_ + "/missing"; }, LockOutcome::NoLock},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = c.make();
        const std::string inFolder = folder + "/kalvimo.lock";
        const std::string inRuntime = runtime + "/" + RuntimeLockName(folder);
        int handle = -1;
        const LockOutcome outcome = LockFolder(folder, handle);
        EXPECT_EQ(outcome, c.outcome);
        if (outcome == LockOutcome::Taken) {
            EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(inFolder)));
            EXPECT_FALSE(FreeToLock(inFolder));
        }
        if (outcome == LockOutcome::TakenInRuntimeFolder) {
            EXPECT_FALSE(FreeToLock(inRuntime)) << inRuntime;
        }
        if (outcome == LockOutcome::Taken || outcome == LockOutcome::TakenInRuntimeFolder) {
            EXPECT_GE(handle, 0);
            EXPECT_EQ(StatusInChild([&] { return TryLockFolder(folder); }), 1) << "a second process finds it held";
            UnlockFile(handle);
            EXPECT_EQ(StatusInChild([&] { return TryLockFolder(folder); }), c.outcome == LockOutcome::Taken ? 0 : 4)
                << "released, it is free";
        } else {
            EXPECT_EQ(handle, -1);
        }
    }
    // Nothing was created or locked where the links point.
    EXPECT_EQ(testfiles::Listing(elsewhere), "existing");
    EXPECT_EQ(testfiles::ReadAll(elsewhere + "/existing"), "keep me");
    EXPECT_TRUE(FreeToLock(elsewhere + "/existing"));
    if (!root)
        std::filesystem::permissions(readOnly, std::filesystem::perms::owner_all);
}

// The runtime folder: $XDG_RUNTIME_DIR when it is fit for locks, else
// /tmp/kalvimo-<uid>, which must be this user's own folder, mode 0700.
TEST_F(ProcessTest, TheRuntimeFolderIsTheUsersOwnAndClosedToOthers)
{
    const std::string fallback = "/tmp/kalvimo-" + std::to_string(geteuid());
    const std::string good = dir_ + "/good", open = dir_ + "/open", link = dir_ + "/link", file = dir_ + "/file";
    std::filesystem::create_directory(good);
    std::filesystem::permissions(good, std::filesystem::perms::owner_all);
    std::filesystem::create_directory(open);
    std::filesystem::permissions(open, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                           std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                                           std::filesystem::perms::others_exec);
    std::filesystem::create_directory_symlink(good, link);
    {
        std::ofstream(file) << "";
    }
    struct Case {
        const char* name;
        std::optional<std::string> value;
        std::string folder;
    };
    const Case cases[] = {
        {"a folder of this user, mode 0700", good, good},
        {"unset", std::nullopt, fallback},
        {"empty", std::string(), fallback},
        {"open to others", open, fallback},
        {"a link", link, fallback},
        {"a file", file, fallback},
        {"missing", dir_ + "/missing", fallback},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RuntimeDirSetting setting(c.value);
        EXPECT_EQ(RuntimeLockFolder(), c.folder);
    }
}

// Acting as another user (a child of root gives up its rights): a folder
// that user cannot write to takes the lock in /tmp/kalvimo-<uid>, which is
// made for it with mode 0700; a /tmp/kalvimo-<uid> that is a link, open to
// others or someone else's is not used, and then there is no lock at all.
TEST_F(ProcessTest, AsAnotherUserTheLockOfAReadOnlyFolderGoesToItsOwnFolderInTmp)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "acting as another user needs root";
    // A range of its own for each test program: tests that run side by side
    // never share a /tmp/kalvimo-<uid>.
    const uid_t uid = static_cast<uid_t>(61000 + getpid() % 3000);
    const std::string own = "/tmp/kalvimo-" + std::to_string(uid);
    std::filesystem::remove_all(own);
    const std::string target = dir_ + "/target"; // where a planted link points
    std::filesystem::create_directory(target);
    ASSERT_EQ(::chown(target.c_str(), uid, uid), 0);
    std::filesystem::permissions(target, std::filesystem::perms::owner_all);
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all | std::filesystem::perms::group_exec |
                                           std::filesystem::perms::others_exec); // root's, 0711

    struct Case {
        const char* name;
        std::function<void()> plant; // what stands at /tmp/kalvimo-<uid> before
        int outcome;                 // as TryLockFolder gives it
    };
    const auto ownedDir = [&](unsigned mode, uid_t owner) {
        std::filesystem::create_directory(own);
        ASSERT_EQ(::chown(own.c_str(), owner, owner), 0);
        ASSERT_EQ(::chmod(own.c_str(), mode), 0);
    };
    const Case cases[] = {
        {"missing: made", [] {}, 4},
        {"the user's own, 0700", [&] { ownedDir(0700, uid); }, 4},
        {"a link to a folder of the user", [&] { std::filesystem::create_directory_symlink(target, own); }, 2},
        {"open to others", [&] { ownedDir(0755, uid); }, 2},
        {"someone else's", [&] { ownedDir(0700, 0); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(own);
        c.plant();
        const int outcome = StatusInChild([&] {
            unsetenv("XDG_RUNTIME_DIR");
            if (setgid(uid) != 0 || setuid(uid) != 0)
                return 10;
            return TryLockFolder(dir_); // root's folder: not writable for this user
        });
        EXPECT_EQ(outcome, c.outcome);
        if (c.outcome == 4) {
            struct stat st {};
            ASSERT_EQ(::lstat(own.c_str(), &st), 0);
            EXPECT_TRUE(S_ISDIR(st.st_mode));
            EXPECT_EQ(st.st_uid, uid);
            EXPECT_EQ(st.st_mode & 07777, 0700u);
            EXPECT_TRUE(std::filesystem::exists(own + "/" + RuntimeLockName(dir_)));
        }
    }
    EXPECT_EQ(testfiles::Listing(target), "") << "nothing made through the link";
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/kalvimo.lock"));
    std::filesystem::remove_all(own);
}

// The bounded wait: a lock released within the time is taken, and the
// caller hears of the wait; one held for longer gives Held after the time.
TEST_F(ProcessTest, TheBoundedWaitTakesALockReleasedInTimeAndGivesUpAfterIt)
{
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const auto holdFor = [&](useconds_t micros) {
        const pid_t holder = fork();
        if (holder == 0) {
            int handle = -1;
            const char taken = LockFolder(dir_, handle) == LockOutcome::Taken ? 'y' : 'n';
            (void)!write(ready[1], &taken, 1);
            usleep(micros);
            _exit(0);
        }
        char taken = 0;
        EXPECT_EQ(read(ready[0], &taken, 1), 1);
        EXPECT_EQ(taken, 'y');
        return holder;
    };

    pid_t holder = holdFor(400000);
    int waits = 0;
    int handle = -1;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(LockFolderWithin(dir_, 5000, handle, [&] { ++waits; }), LockOutcome::Taken);
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(300));
    EXPECT_LT(waited, std::chrono::milliseconds(4000));
    EXPECT_GT(waits, 3);
    UnlockFile(handle);
    waitpid(holder, nullptr, 0);

    holder = holdFor(3000000);
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(LockFolderWithin(dir_, 500, handle), LockOutcome::Held);
    waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(500));
    EXPECT_LT(waited, std::chrono::milliseconds(2000));
    EXPECT_EQ(handle, -1);
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
}

#endif

} // namespace
} // namespace kalvimo::platform
