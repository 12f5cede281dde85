// The process calls of the platform layer, each in child processes: the
// file-size signal and the lock that keeps one copy per working folder.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>

#include "platform/platform.h"

namespace kalvimo::platform {
namespace {

class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
#if defined(_WIN32)
        const auto dir = std::filesystem::temp_directory_path() /
                         ("kalvimo-process-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        ASSERT_TRUE(std::filesystem::create_directory(dir));
        dir_ = dir.string();
#else
        char pattern[] = "/tmp/kalvimo-process-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
#endif
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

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

    std::string dir_;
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

} // namespace
} // namespace kalvimo::platform
