// kalvimo-cli and the folder lock: every command that writes or finishes a
// save in a folder holds that folder's lock (the window's), waits a few
// seconds for another Kalvimo there and then refuses with every file as it
// was; stats takes no lock and leaves an interrupted save alone. Beside a
// save, neither stats nor a second writing run breaks it or loses a result.
#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "cli_fixture.h"
#include "cli_run.h"
#include "core/platform/platform.h"

namespace {

using clitest::CliTest;
using Clock = std::chrono::steady_clock;

const char* const kBusy = "arbeitet gerade ein anderes Kalvimo (Fenster oder kalvimo-cli) im Ordner";

#if defined(_WIN32)
// Holds a folder's lock, as a window or another kalvimo-cli there would,
// until it goes out of scope or, with releaseAfter (microseconds), until
// that time has passed. Windows' locks belong to the handle: the test
// program holds it itself, and kalvimo-cli, a process of its own, meets it.
class LockHolder {
public:
    explicit LockHolder(const std::string& folder, unsigned releaseAfter = 0)
    {
        taken_ = kalvimo::platform::LockFolder(folder, handle_) == kalvimo::platform::LockOutcome::Taken;
        if (taken_ && releaseAfter > 0)
            releaser_ = std::thread([this, releaseAfter] {
                std::this_thread::sleep_for(std::chrono::microseconds(releaseAfter));
                Release();
            });
    }
    ~LockHolder()
    {
        if (releaser_.joinable())
            releaser_.join();
        Release();
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;
    bool Taken() const { return taken_; }

private:
    void Release()
    {
        if (handle_ >= 0)
            kalvimo::platform::UnlockFile(std::exchange(handle_, -1));
    }
    int handle_ = -1;
    bool taken_ = false;
    std::thread releaser_;
};
#else
// A child process that holds a folder's lock, as a window or another
// kalvimo-cli there would, until it is killed or, with releaseAfter, until
// that time has passed.
class LockHolder {
public:
    explicit LockHolder(const std::string& folder, useconds_t releaseAfter = 0)
    {
        int ready[2];
        if (pipe(ready) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            int handle = -1;
            const auto outcome = kalvimo::platform::LockFolder(folder, handle);
            const char taken = outcome == kalvimo::platform::LockOutcome::Taken ? 'y' : 'n';
            (void)!write(ready[1], &taken, 1);
            if (releaseAfter > 0) {
                usleep(releaseAfter);
                _exit(0);
            }
            for (;;)
                pause();
        }
        char taken = 0;
        taken_ = read(ready[0], &taken, 1) == 1 && taken == 'y';
        close(ready[0]);
        close(ready[1]);
    }
    ~LockHolder()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;
    bool Taken() const { return taken_; }

private:
    pid_t pid_ = -1;
    bool taken_ = false;
};
#endif

std::string Canonical(const std::string& folder) { return std::filesystem::canonical(folder).string(); }

// The results of the files together, each as its two lines, sorted; a
// missing file holds none.
std::vector<std::string> ResultsOf(const std::vector<std::string>& paths)
{
    std::vector<std::string> results;
    for (const std::string& path : paths) {
        const std::string bytes = clitest::ReadFile(path);
        if (bytes == "<missing>")
            continue;
        std::vector<std::string> lines;
        size_t start = 0;
        for (size_t at; (at = bytes.find("\r\n", start)) != std::string::npos; start = at + 2)
            lines.push_back(bytes.substr(start, at - start));
        for (size_t k = 0; k + 1 < lines.size(); k += 2)
            results.push_back(lines[k] + "\n" + lines[k + 1]);
    }
    std::sort(results.begin(), results.end());
    return results;
}

#if !defined(_WIN32)
// kalvimo-cli with standard error on a terminal; what the terminal showed.
clitest::Run RunOnTerminal(const std::string& folder, const std::vector<std::string>& args)
{
    clitest::Run run;
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        return run;
    const std::string slave = ptsname(master);
    const pid_t child = fork();
    if (child == 0) {
        const int tty = open(slave.c_str(), O_RDWR);
        const int null = open("/dev/null", O_WRONLY);
        if (tty < 0 || null < 0 || chdir(folder.c_str()) != 0 || dup2(tty, 2) < 0 || dup2(null, 1) < 0)
            _exit(127);
        std::vector<std::string> words = {KALVIMO_CLI};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        execv(KALVIMO_CLI, argv.data());
        _exit(127);
    }
    char buf[4096];
    for (ssize_t n; (n = read(master, buf, sizeof buf)) > 0;)
        run.err.append(buf, static_cast<size_t>(n));
    int status = 0;
    if (waitpid(child, &status, 0) == child && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    close(master);
    return run;
}
#endif

class CliLockTest : public CliTest {
protected:
    void GenerateFiles()
    {
        Generate("results.dat", 1500, 1, 20);
        Generate("results.txt", 300, 2);
        Generate("bunker.rst", 3000, 3);
    }
    // A temporary that an interrupted save left: a run that finishes saves
    // in the folder removes it.
    void LeaveATemporary() { Write(".results.dat.kalvimo-a1B2c3", "left by an interrupted save"); }
};

// Held by another Kalvimo, the folder of a file that a command reads or
// writes makes it wait about five seconds and then refuse: status 1, one
// line naming the folder, no file touched, not even a temporary that an
// interrupted save left. The lock of an output folder alone is enough.
TEST_F(CliLockTest, AWritingCommandWaitsForAnotherKalvimoAndThenRefusesWithEveryFileUntouched)
{
    GenerateFiles();
    LeaveATemporary();
    const std::string later = root_ + "/zz-out"; // locked after work: work's own lock is free and taken first
    std::filesystem::create_directory(later);
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string held; // the folder another Kalvimo holds
    };
    const Case cases[] = {
        {"rank", {"rank", "--by", "points", "results.dat", "-o", "results.dat"}, folder_},
        {"dedupe", {"dedupe", "results.dat", "-o", "results.dat", "--dups", "results.dup"}, folder_},
        {"top1k", {"top1k", "results.dat", "-o", "top1k.dat"}, folder_},
        {"upload", {"upload", "--txt", "results.txt", "--bunker", "bunker.rst", "--target", "50"}, folder_},
        {"rank into another folder", {"rank", "--by", "percent", "results.dat", "-o", "../zz-out/ranked.dat"}, later},
    };
    const auto before = clitest::Snapshot(folder_);
    for (const std::string& held : {folder_, later}) {
        const LockHolder holder(held);
        ASSERT_TRUE(holder.Taken());
        // The commands that meet this lock wait side by side.
        std::vector<std::pair<const Case*, clitest::Started>> runs;
        const auto start = Clock::now();
        for (const Case& c : cases)
            if (c.held == held)
                runs.push_back({&c, clitest::StartCli(folder_, c.args, c.name)});
        for (const auto& [c, started] : runs) {
            SCOPED_TRACE(c->name);
            const clitest::Run run = clitest::FinishCli(started);
            EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(4500)) << "it should have waited";
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(run.err, "kalvimo-cli: Es " + std::string(kBusy) + " '" + Canonical(held) +
                                   "'. Es wurde nichts geschrieben, alle Dateien sind unverändert.\n");
        }
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(9000)) << "about five seconds, not more";
        EXPECT_EQ(clitest::Snapshot(folder_), before);
        EXPECT_TRUE(clitest::Snapshot(later).empty());
    }
}

// A lock released within the wait: the command goes ahead. On a terminal it
// says first whom it waits for; elsewhere it says nothing.
TEST_F(CliLockTest, AWritingCommandGoesAheadWhenTheLockIsReleasedInTime)
{
    GenerateFiles();
    const std::string waiting =
        "kalvimo-cli: Warte auf das andere Kalvimo (Fenster oder kalvimo-cli) im Ordner '" + Canonical(folder_) + "' …";
#if defined(_WIN32)
    // A POSIX pseudo-terminal shows the line on a terminal; Windows' consoles
    // need a pseudo console of their own.
    for (const bool terminal : {false}) {
#else
    for (const bool terminal : {false, true}) {
#endif
        SCOPED_TRACE(terminal ? "on a terminal" : "not on a terminal");
        std::filesystem::remove(Path("results.dup"));
        const LockHolder holder(folder_, 1000000);
        ASSERT_TRUE(holder.Taken());
        const std::vector<std::string> args = {"dedupe", "results.dat", "-o", "results.dat", "--dups", "results.dup"};
        const auto start = Clock::now();
#if defined(_WIN32)
        const clitest::Run run = Run(args);
#else
        const clitest::Run run = terminal ? RunOnTerminal(folder_, args) : Run(args);
#endif
        EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(900));
        EXPECT_EQ(run.status, 0) << run.err;
        if (terminal)
            EXPECT_EQ(run.err.rfind(waiting + "\r\n", 0), 0u) << run.err;
        else
            EXPECT_EQ(run.err, "");
        EXPECT_TRUE(std::filesystem::exists(Path("results.dup")));
    }
}

// stats only reads: it takes no lock, and beside an interrupted save it says
// that one waits there and leaves the record and its files alone.
TEST_F(CliLockTest, StatsBesideAnInterruptedSaveSaysSoAndLeavesItAlone)
{
    GenerateFiles();
    LeaveATemporary();
    Write(".kalvimo-save", "kalvimo save 1\nput\t.results.dat.kalvimo-a1B2c3\tresults.dat\t-\n");
    const auto before = clitest::Snapshot(folder_);
    const clitest::Run run = Run({"stats", "results.dat", "./results.txt"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.substr(0, 17), "results.dat\t1500\t") << run.out;
    EXPECT_NE(run.out.find("\n./results.txt\t300\t"), std::string::npos) << run.out;
    EXPECT_EQ(run.err, "kalvimo-cli: Im Ordner '" + Canonical(folder_) +
                           "' wartet eine unterbrochene Sicherung (.kalvimo-save); der nächste schreibende Befehl "
                           "von kalvimo-cli oder der Start von Kalvimo führt sie zu Ende.\n");
    EXPECT_EQ(clitest::Snapshot(folder_), before);
    EXPECT_FALSE(std::filesystem::exists(Path("kalvimo.lock"))) << "stats takes no lock";

    // Without a record it says nothing and removes nothing either.
    std::filesystem::remove(Path(".kalvimo-save"));
    const auto withoutRecord = clitest::Snapshot(folder_);
    const clitest::Run plain = Run({"stats", "results.dat"});
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(plain.err, "");
    EXPECT_EQ(clitest::Snapshot(folder_), withoutRecord);
}

// Where neither a folder nor the user's runtime folder can hold a lock, a
// writing command says so in a line and does its work. Shown as another
// user (a child of root gives up its rights) reading from a folder of
// root's, whose /tmp/kalvimo-<uid> is a link and so not used.
TEST_F(CliLockTest, AFolderWithoutAnyLockIsNamedInALineAndTheWorkGoesOn)
{
#if defined(_WIN32)
    GTEST_SKIP() << "becomes another user with setuid() in a child process made with fork()";
#else
    if (geteuid() != 0)
        GTEST_SKIP() << "acting as another user needs root";
    // A range of its own for each test program: tests that run side by side
    // never share a /tmp/kalvimo-<uid>.
    const uid_t uid = static_cast<uid_t>(67000 + getpid() % 3000);
    const std::string own = "/tmp/kalvimo-" + std::to_string(uid);
    const std::string linked = root_ + "/linked", mine = root_ + "/mine";
    std::filesystem::create_directory(linked);
    std::filesystem::create_directory(mine);
    ASSERT_EQ(chown(mine.c_str(), uid, uid), 0);
    std::filesystem::remove_all(own);
    std::filesystem::create_directory_symlink(linked, own);
    Generate("results.dat", 1500, 4);
    // The folders root made with mkdtemp are open to nobody else.
    ASSERT_EQ(chmod(root_.c_str(), 0755), 0);
    ASSERT_EQ(chmod(folder_.c_str(), 0755), 0);
    const auto before = clitest::Snapshot(folder_);

    // The program as that user can reach it, wherever the build lies (a
    // checkout in a folder of root's own, such as one from mktemp -d).
    const std::string bin = root_ + "/bin", program = bin + "/kalvimo-cli";
    std::filesystem::create_directory(bin);
    std::filesystem::copy_file(KALVIMO_CLI, program);
    ASSERT_EQ(chmod(bin.c_str(), 0755), 0);
    ASSERT_EQ(chmod(program.c_str(), 0755), 0);
    const std::string errPath = mine + "/stderr";
    const pid_t child = fork();
    if (child == 0) {
        unsetenv("XDG_RUNTIME_DIR");
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (err < 0 || dup2(err, 2) < 0 || setgid(uid) != 0 || setuid(uid) != 0 || chdir(folder_.c_str()) != 0)
            _exit(127);
        std::vector<std::string> words = {program, "rank", "--by", "points", "results.dat", "-o", mine + "/ranked.dat"};
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << ": " << clitest::ReadFile(errPath);
    EXPECT_EQ(clitest::ReadFile(errPath), "kalvimo-cli: Im Ordner '" + Canonical(folder_) +
                                              "' kann keine Sperre angelegt werden, weder dort noch im Laufzeitordner "
                                              "des Benutzers; ein anderes Kalvimo dort wird nicht erkannt.\n");
    EXPECT_EQ(testfiles::Listing(mine), "kalvimo.lock ranked.dat stderr");
    EXPECT_EQ(clitest::Snapshot(folder_), before);
    EXPECT_FALSE(std::filesystem::exists(Path("kalvimo.lock")));
    EXPECT_EQ(testfiles::Listing(linked), "") << "nothing made through the link";
    std::filesystem::remove(own);
#endif
}

// dedupe and upload, each with stats and a second writing command started
// beside it at random moments: every run ends as it would alone or, for a
// writing run, is refused by the lock before it does anything; afterwards
// every result of the start is in one of the files, and no temporary or
// record is left.
TEST_F(CliLockTest, StatsAndASecondWritingRunBesideASaveNeitherBreakItNorLoseAResult)
{
    struct Scenario {
        const char* name;
        std::function<void(uint64_t seed)> make; // the files of the start
        std::vector<std::string> save;
        std::vector<std::vector<std::string>> second; // taken in turn
        std::vector<std::string> stats;
        std::vector<std::string> kept; // files whose results together stay the same
    };
    const Scenario scenarios[] = {
        {"dedupe",
         [this](uint64_t seed) {
             // A top1k.dat of an earlier round holds duplicates that this
             // round's removal may take out: such a file is not replaced.
             std::filesystem::remove(Path("top1k.dat"));
             std::filesystem::remove(Path("results.dup"));
             Generate("results.dat", 20000, seed, 300);
         },
         {"dedupe", "results.dat", "-o", "results.dat", "--dups", "results.dup"},
         {{"rank", "--by", "percent", "results.dat", "-o", "results.dat"}, {"top1k", "results.dat", "-o", "top1k.dat"}},
         {"stats", "results.dat"},
         {"results.dat", "results.dup"}},
        {"upload",
         [this](uint64_t seed) {
             std::filesystem::remove(Path("top1k.dat"));
             Generate("results.txt", 2000, seed);
             Generate("bunker.rst", 20000, seed + 1);
         },
         {"upload", "--txt", "results.txt", "--bunker", "bunker.rst", "--target", "5000"},
         {{"rank", "--by", "points", "bunker.rst", "-o", "bunker.rst"}, {"top1k", "bunker.rst", "-o", "top1k.dat"}},
         {"stats", "results.txt", "bunker.rst"},
         {"results.txt", "bunker.rst"}},
    };
    constexpr int kRounds = 100;
    const std::set<std::string> allowed = {"results.dat", "results.dup", "results.txt",
                                           "bunker.rst",  "top1k.dat",   "kalvimo.lock"};
    std::mt19937 random(20240611);
    std::vector<std::string> problems;
    const auto writingRunIsSound = [&](const std::string& what, const clitest::Run& run) {
        if (run.status != 0 && !(run.status == 1 && run.err.find(kBusy) != std::string::npos))
            problems.push_back(what + " failed (" + std::to_string(run.status) + "): " + run.err);
    };
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        // How long the save takes alone: the others start within that time.
        s.make(1);
        const auto soloStart = Clock::now();
        ASSERT_EQ(Run(s.save).status, 0);
        const auto solo = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - soloStart);
        std::uniform_int_distribution<int64_t> moment(0, solo.count() * 3 / 2);
        for (int round = 0; round < kRounds; ++round) {
            const std::string tag = std::string(s.name) + " round " + std::to_string(round) + ": ";
            s.make(static_cast<uint64_t>(round) + 100);
            const std::vector<std::string> start = ResultsOf({Path(s.kept[0]), Path(s.kept[1])});
            const int64_t statsAt = moment(random), secondAt = moment(random);
            const auto began = Clock::now();
            const clitest::Started save = clitest::StartCli(folder_, s.save, "save");
            clitest::Started stats, second;
            for (const bool statsFirst : {statsAt <= secondAt, statsAt > secondAt}) {
                std::this_thread::sleep_until(began + std::chrono::microseconds(statsFirst ? statsAt : secondAt));
                if (statsFirst)
                    stats = clitest::StartCli(folder_, s.stats, "stats");
                else
                    second =
                        clitest::StartCli(folder_, s.second[static_cast<size_t>(round) % s.second.size()], "second");
            }
            writingRunIsSound(tag + "the save", clitest::FinishCli(save));
            writingRunIsSound(tag + "the second writing run", clitest::FinishCli(second));
            const clitest::Run read = clitest::FinishCli(stats);
            if (read.status != 0)
                problems.push_back(tag + "stats failed: " + read.err);
            if (static_cast<size_t>(std::count(read.out.begin(), read.out.end(), '\n')) != s.stats.size() - 1)
                problems.push_back(tag + "stats printed: " + read.out);
            if (ResultsOf({Path(s.kept[0]), Path(s.kept[1])}) != start)
                problems.push_back(tag + "results lost or added");
            for (const auto& [name, bytes] : clitest::Snapshot(folder_))
                if (!allowed.count(name))
                    problems.push_back(tag + "left behind: " + name);
        }
    }
    std::string shown;
    for (size_t k = 0; k < problems.size() && k < 10; ++k)
        shown += problems[k] + "\n";
    EXPECT_TRUE(problems.empty()) << problems.size() << " problems, the first:\n" << shown;
}

} // namespace
