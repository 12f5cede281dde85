// kalvimo-cli's refusals: each ends with one line on standard error and a
// non-zero status (2 for a wrong call), and leaves every file of the folder
// as it was, with no temporary file beside them. Also its help and version.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cli_fixture.h"
#include "cli_run.h"

namespace {

using clitest::CliTest;

TEST_F(CliTest, RefusalsChangeNoFileAndLeaveNoTemporaryFile)
{
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
        const char* message; // part of the one line on standard error
    };
    const Case cases[] = {
        {"missing file", {"rank", "--by", "points", "missing.dat", "-o", "results.dat"}, 1, "missing.dat"},
        {"missing file among several", {"stats", "results.dat", "missing.dat"}, 1, "missing.dat"},
        {"malformed score line",
         {"rank", "--by", "percent", "bad.dat", "-o", "results.dat"},
         1,
         "Ungültige Punktezeile in bad.dat, Result 2"},
        {"malformed score line, dedupe",
         {"dedupe", "bad.dat", "-o", "bad.dat", "--dups", "results.dup"},
         1,
         "Ungültige Punktezeile in bad.dat, Result 2"},
        {"score line that does not convert",
         {"stats", "nonumber.dat"},
         1,
         "nonumber.dat, Result 2: 'no,score ' ist kein gültiger Gleitkommawert"},
        {"fewer than 1000",
         {"top1k", "results.dat", "-o", "top1k.dat"},
         1,
         "Die results.dat enthält weniger als 1000 Results. Wie soll ich damit eine Top1k-Datei erstellen???"},
        {"too little in the bunker",
         {"upload", "--txt", "results.txt", "--bunker", "small.rst", "--target", "5000"},
         1,
         "Zu wenig Daten im Bunker"},
        {"target above the bunker's points",
         {"upload", "--txt", "results.txt", "--bunker", "bunker.rst", "--target", "999999"},
         1,
         "Zu wenig Daten im Bunker"},
        {"target beyond the range of tenths",
         {"upload", "--txt", "results.txt", "--bunker", "bunker.rst", "--target", "214748364,8"},
         1,
         "Das Ziel '214748364,8' Mpts ist zu groß."},
        {"empty target",
         {"upload", "--txt", "results.txt", "--bunker", "bunker.rst", "--target", ""},
         1,
         "'' ist kein gültiger Gleitkommawert"},
        {"negative target", {"upload", "--txt", "results.txt", "--bunker", "bunker.rst", "--target", "-5"}, 2, "'-5'"},
        {"target with two digits behind the comma",
         {"upload", "--txt", "results.txt", "--bunker", "bunker.rst", "--target", "500,25"},
         2,
         "'500,25'"},
        {"target that is no number",
         {"upload", "--txt", "results.txt", "--bunker", "bunker.rst", "--target", "abc"},
         2,
         "'abc'"},
        {"no command", {}, 2, "kein Befehl"},
        {"unknown command", {"sort", "results.dat"}, 2, "'sort'"},
        {"unknown key", {"rank", "--by", "name", "results.dat", "-o", "x"}, 2, "'name'"},
        {"no output", {"rank", "--by", "points", "results.dat"}, 2, "-o"},
        {"unknown option", {"top1k", "results.dat", "-o", "x", "--fast"}, 2, "--fast"},
        {"option without its value", {"top1k", "results.dat", "-o"}, 2, "-o"},
        {"two files", {"top1k", "results.dat", "results.txt", "-o", "x"}, 2, "eine Datei"},
        {"dups over the output",
         {"dedupe", "results.dat", "-o", "results.dat", "--dups", "./results.dat"},
         2,
         "DUPFILE"},
        {"results.txt as the bunker",
         {"upload", "--txt", "results.txt", "--bunker", "results.txt", "--target", "5"},
         2,
         "TXTFILE"},
        {"results.txt too big for its table",
         {"rank", "--by", "points", "big/results.txt", "-o", "results.dat"},
         1,
         "results.txt enthält 100001 Results, Platz ist nur für 100000."},
        {"output folder missing",
         {"rank", "--by", "points", "results.dat", "-o", "nowhere/results.dat"},
         1,
         "nowhere/results.dat"},
    };
    Generate("results.dat", 999, 1);
    Generate("results.txt", 30, 2);
    Generate("bunker.rst", 300, 3);
    Generate("small.rst", 5, 4);
    Write("bad.dat", "d1\r\n12.000000 (1.0 Mpts)\r\nd2\r\n12.000000 (1.0 Mpts\r\n");
    Write("nonumber.dat", "d1\r\n12.000000 (1.0 Mpts)\r\nd2\r\nno score here\r\n");
    std::filesystem::create_directory(Path("big"));
    Generate("big/results.txt", 100001, 5);
    const auto before = clitest::Snapshot(folder_);
    const auto bigBefore = clitest::Snapshot(Path("big"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const clitest::Run run = Run(c.args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, "");
        ASSERT_FALSE(run.err.empty());
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err; // one line
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(clitest::Snapshot(folder_), before);
        EXPECT_EQ(clitest::Snapshot(Path("big")), bigBefore);
    }
}

// A file the run read is not replaced once it has changed on disk: the
// client may have appended results meanwhile.
TEST_F(CliTest, FileChangedSinceItWasReadIsNotReplaced)
{
    // A file that takes a while to rank, and a second process that appends
    // to it while kalvimo-cli works; tried with a later append when the
    // append came before the read or after the save.
    const std::string appended = "late\r\n12.000000 (1.0 Mpts)\r\n";
    for (const useconds_t delay : {150000u, 60000u, 300000u, 20000u, 600000u}) {
        SCOPED_TRACE(delay);
        std::filesystem::remove(Path("results.dup"));
        Generate("results.dat", 240000, 7, 2500); // ten removal rounds
        const std::string original = clitest::ReadFile(Path("results.dat"));
        const pid_t child = fork();
        if (child == 0) {
            usleep(delay);
            FILE* f = std::fopen(Path("results.dat").c_str(), "ab");
            if (f) {
                std::fwrite(appended.data(), 1, appended.size(), f);
                std::fclose(f);
            }
            _exit(0);
        }
        const clitest::Run run = Run({"dedupe", "results.dat", "-o", "results.dat", "--dups", "results.dup"});
        int status = 0;
        waitpid(child, &status, 0);
        if (run.status == 0)
            continue;
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("results.dat' wurde geändert"), std::string::npos) << run.err;
        EXPECT_EQ(clitest::ReadFile(Path("results.dat")), original + appended);
        EXPECT_FALSE(std::filesystem::exists(Path("results.dup")));
        EXPECT_EQ(clitest::Snapshot(folder_).size(), 1u);
        return;
    }
    GTEST_SKIP() << "the file never changed while kalvimo-cli worked";
}

TEST_F(CliTest, SuccessPrintsOnlyItsResultAndNoProgressWhenNotOnATerminal)
{
    Generate("results.dat", 1500, 8);
    const clitest::Run run = Run({"top1k", "results.dat", "-o", "results.dat"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    const clitest::Run stats = Run({"stats", "results.dat"});
    EXPECT_EQ(stats.out.substr(0, 17), "results.dat\t1000\t");
    EXPECT_EQ(clitest::Snapshot(folder_).size(), 1u);
}

// On a terminal, work that goes on for more than a second shows a progress
// line naming its step, cleared again before the program ends.
TEST_F(CliTest, ProgressLineOnATerminal)
{
    Generate("results.dat", 100000, 9);
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const std::string slave = ptsname(master);
    const pid_t child = fork();
    if (child == 0) {
        const int tty = open(slave.c_str(), O_RDWR);
        const int null = open("/dev/null", O_WRONLY);
        if (tty < 0 || null < 0 || chdir(folder_.c_str()) != 0 || dup2(tty, 2) < 0 || dup2(null, 1) < 0)
            _exit(127);
        std::vector<std::string> words = {KALVIMO_CLI, "stats"};
        words.insert(words.end(), 400, "results.dat");
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        execv(KALVIMO_CLI, argv.data());
        _exit(127);
    }
    std::string shown;
    char buf[4096];
    for (ssize_t n; (n = read(master, buf, sizeof buf)) > 0;)
        shown.append(buf, static_cast<size_t>(n));
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    close(master);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_NE(shown.find("\r\033[KLese results.dat"), std::string::npos) << shown;
    EXPECT_EQ(shown.size() >= 4 ? shown.substr(shown.size() - 4) : shown, "\r\033[K") << shown;
}

TEST_F(CliTest, HelpAndVersion)
{
    const clitest::Run help = Run({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* command :
         {"stats FILE", "rank --by percent|points FILE -o OUT", "dedupe FILE -o OUT --dups DUPFILE",
          "top1k FILE -o OUT", "upload --txt TXTFILE --bunker BUNKERFILE --target MPTS"})
        EXPECT_NE(help.out.find(command), std::string::npos) << command;
    const clitest::Run rankHelp = Run({"rank", "--help"});
    EXPECT_EQ(rankHelp.status, 0);
    EXPECT_EQ(rankHelp.out.rfind("Aufruf: kalvimo-cli rank --by percent|points FILE -o OUT\n", 0), 0u) << rankHelp.out;
    const clitest::Run version = Run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("kalvimo-cli ") + KALVIMO_VERSION + "\n");
}

} // namespace
