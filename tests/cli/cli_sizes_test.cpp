// Files beyond a table: stats gives their figures all the same and says how
// many results the table holds; every other command refuses them with the
// message of the table's capacity, without holding the file in memory.
#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cli_fixture.h"
#include "cli_run.h"
#include "core/storage/content_hash.h"

namespace {

using clitest::CliTest;

class CliSizesTest : public CliTest {
protected:
    // A file of count results with long design lines, made in a process of
    // its own: a command started later is forked from this test, and counts
    // the memory the test holds then.
    void GenerateLong(const std::string& name, int64_t count, uint64_t seed)
    {
#if !defined(_WIN32)
        const pid_t child = fork();
        if (child == 0) {
            Generate(name, count, seed, 0, 600);
            _exit(::testing::Test::HasFailure() ? 1 : 0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
#else
        Generate(name, count, seed, 0, 600);
#endif
    }
    // The first lines of a file and the rest, into two files.
    void Split(const std::string& from, size_t lines, const std::string& head, const std::string& tail)
    {
        const std::string bytes = clitest::ReadFile(Path(from));
        size_t at = 0;
        for (size_t k = 0; k < lines; ++k)
            at = bytes.find("\r\n", at) + 2;
        Write(head, bytes.substr(0, at));
        Write(tail, bytes.substr(at));
    }
    // The fields of a stats line: name, count, best, Mpts.
    static std::vector<std::string> Fields(const std::string& line)
    {
        std::vector<std::string> out(1);
        for (const char c : line) {
            if (c == '\t')
                out.emplace_back();
            else if (c != '\n')
                out.back() += c;
        }
        return out;
    }
    // The folder's files by name, each as the check sum of its bytes, read
    // a block at a time: the test holds no copy of a large file.
    std::map<std::string, uint64_t> Digest() const
    {
        std::map<std::string, uint64_t> out;
        for (const auto& e : std::filesystem::directory_iterator(folder_)) {
            uint64_t hash = 0;
            if (e.path().filename() != "kalvimo.lock")
                out[e.path().filename().string()] = kalvimo::HashFile(e.path().string(), hash) ? hash : 0;
        }
        return out;
    }
    static double Number(std::string text)
    {
        for (char& c : text)
            if (c == ',')
                c = '.';
        return std::stod(text);
    }
};

TEST_F(CliSizesTest, StatsGivesTheFiguresOfAFileBeyondItsTable)
{
    std::filesystem::create_directories(Path("big"));
    std::filesystem::create_directories(Path("head"));
    std::filesystem::create_directories(Path("tail"));
    Generate("big/results.txt", 100001, 9);
    Split("big/results.txt", 200000, "head/results.txt", "tail/results.txt");

    const clitest::Run big = Run({"stats", "big/results.txt"});
    ASSERT_EQ(big.status, 0) << big.err;
    EXPECT_NE(big.err.find("big/results.txt hat 100001 Results; die Tabelle des Fensters fasst nur 100000."),
              std::string::npos)
        << big.err;
    const clitest::Run parts = Run({"stats", "head/results.txt", "tail/results.txt"});
    ASSERT_EQ(parts.status, 0) << parts.err;
    EXPECT_EQ(parts.err, ""); // within the table: no note
    const std::vector<std::string> all = Fields(big.out);
    const std::vector<std::string> head = Fields(parts.out.substr(0, parts.out.find('\n') + 1));
    const std::vector<std::string> tail = Fields(parts.out.substr(parts.out.find('\n') + 1));
    ASSERT_EQ(all.size(), 4u) << big.out;
    ASSERT_EQ(head.size(), 4u) << parts.out;
    ASSERT_EQ(tail.size(), 4u) << parts.out;
    EXPECT_EQ(all[0], "big/results.txt");
    EXPECT_EQ(all[1], "100001");
    EXPECT_EQ(head[1], "100000");
    EXPECT_EQ(tail[1], "1");
    EXPECT_EQ(Number(all[2]), std::max(Number(head[2]), Number(tail[2])));
    EXPECT_NEAR(Number(all[3]), Number(head[3]) + Number(tail[3]), 0.01);
}

// The file is twice the memory the run may take at most: a command that
// read it whole before it counted its results would need more.
TEST_F(CliSizesTest, CommandsRefuseAFileBeyondTheirTableBeforeHoldingIt)
{
#if defined(_WIN32)
    GTEST_SKIP() << "the peak memory of one child process comes from wait4(), which is POSIX's";
#else
    GenerateLong("results.txt", 100001, 5);
    Generate("bunker.rst", 10, 6);
    const auto size = static_cast<long>(std::filesystem::file_size(Path("results.txt")));
    ASSERT_GT(size, 50L << 20);
    const auto before = Digest();
    // A child's peak includes what it held as a fork of this test program
    // before it became kalvimo-cli: the peak of a run that reads nothing is
    // taken off.
    const long baseline = [&] {
        const clitest::Started started = clitest::StartCli(folder_, {"--version"}, "baseline");
        int status = 0;
        rusage usage{};
        EXPECT_EQ(wait4(started.pid, &status, 0, &usage), started.pid);
        (void)clitest::FinishCli({-1, started.outPath, started.errPath});
        return usage.ru_maxrss * 1024L; // ru_maxrss is in KiB
    }();
    const std::vector<std::vector<std::string>> commands = {
        {"rank", "--by", "points", "results.txt", "-o", "ranked.txt"},
        {"upload", "--txt", "results.txt", "--bunker", "bunker.rst", "--target", "5"},
    };
    for (const std::vector<std::string>& args : commands) {
        SCOPED_TRACE(args[0]);
        const clitest::Started started = clitest::StartCli(folder_, args);
        int status = 0;
        rusage usage{};
        ASSERT_EQ(wait4(started.pid, &status, 0, &usage), started.pid);
        const clitest::Run run = clitest::FinishCli({-1, started.outPath, started.errPath});
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_NE(run.err.find("results.txt enthält 100001 Results, Platz ist nur für 100000."), std::string::npos)
            << run.err;
        EXPECT_LT(usage.ru_maxrss * 1024L - baseline, size / 2);
        EXPECT_EQ(Digest(), before);
    }
#endif
}

} // namespace
