// kalvimo-cli's conventions for a person at the shell and for scheduled
// jobs: a mistyped command gets a suggestion, a wrong call names the help of
// its command, -q leaves out warnings, the large-file warning is one line
// that says what it means here, --help lists the exit statuses, and "-"
// reads standard input or writes standard output where that makes sense.
#include <gtest/gtest.h>
#include <filesystem>
#include <string>
#include <vector>

#include "cli_fixture.h"

namespace {

using CliConventionsTest = clitest::CliTest;

TEST_F(CliConventionsTest, AMistypedCommandGetsTheNearestOne)
{
    struct Case {
        const char* typed;
        const char* message;
    };
    const Case cases[] = {
        {"stat", "Unbekannter Befehl 'stat'. Meinten Sie 'stats'?"},
        {"rnak", "Unbekannter Befehl 'rnak'. Meinten Sie 'rank'?"},
        {"dedup", "Unbekannter Befehl 'dedup'. Meinten Sie 'dedupe'?"},
        {"top1K", "Unbekannter Befehl 'top1K'. Meinten Sie 'top1k'?"},
        {"uplaod", "Unbekannter Befehl 'uplaod'. Meinten Sie 'upload'?"},
        {"frobnicate", "Unbekannter Befehl 'frobnicate'. (kalvimo-cli --help zeigt die Aufrufe)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const clitest::Run run = Run({c.typed, "results.dat"});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
}

TEST_F(CliConventionsTest, AWrongCallNamesTheHelpOfItsCommand)
{
    struct Case {
        std::vector<std::string> args;
        const char* help;
    };
    const Case cases[] = {
        {{"rank", "--by", "name", "results.dat", "-o", "x"}, "(kalvimo-cli rank --help zeigt den Aufruf)"},
        {{"dedupe", "results.dat", "-o", "x"}, "(kalvimo-cli dedupe --help zeigt den Aufruf)"},
        {{"upload", "--txt", "a", "--bunker", "b", "--target", "-5"}, "(kalvimo-cli upload --help zeigt den Aufruf)"},
        {{"stats"}, "(kalvimo-cli stats --help zeigt den Aufruf)"},
        {{}, "(kalvimo-cli --help zeigt die Aufrufe)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.help);
        const clitest::Run run = Run(c.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
        EXPECT_NE(run.err.find(c.help), std::string::npos) << run.err;
    }
}

// A file of more than 250000 results: the window warns "results.dat ist zu
// groß"; here the command still works, and one line says so, unless -q.
TEST_F(CliConventionsTest, TheLargeFileWarningIsOneLineAndQuietDropsIt)
{
    Generate("big.dat", 250001, 3);
    const clitest::Run loud = Run({"stats", "big.dat"});
    EXPECT_EQ(loud.status, 0);
    EXPECT_EQ(loud.out.substr(0, 15), "big.dat\t250001\t");
    EXPECT_EQ(loud.err, "kalvimo-cli: Warnung: big.dat hat mehr als 250000 Results; das Fenster warnt dann mit "
                        "\"results.dat ist zu groß\", kalvimo-cli arbeitet weiter.\n");
    for (const std::vector<std::string>& args : {std::vector<std::string>{"-q", "stats", "big.dat"},
                                                 std::vector<std::string>{"stats", "--quiet", "big.dat"}}) {
        const clitest::Run quiet = Run(args);
        EXPECT_EQ(quiet.status, 0);
        EXPECT_EQ(quiet.out, loud.out);
        EXPECT_EQ(quiet.err, "");
    }
    // An error is still its one line.
    const clitest::Run missing = Run({"-q", "stats", "missing.dat"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("missing.dat"), std::string::npos);
    EXPECT_EQ(missing.err.find('\n'), missing.err.size() - 1) << missing.err;
}

TEST_F(CliConventionsTest, HelpListsTheExitStatusesAndQuiet)
{
    const clitest::Run help = Run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Rückgabewert 0 bei Erfolg, 1 bei einem Fehler, 2 bei einem falschen Aufruf."),
              std::string::npos)
        << help.out;
    EXPECT_NE(help.out.find("-q, --quiet"), std::string::npos) << help.out;
}

#if !defined(_WIN32)
// The copies of standard input kalvimo-cli left in the temporary folder.
int StandardInputCopies()
{
    int copies = 0;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::temp_directory_path()))
        copies += e.path().filename().string().rfind("kalvimo-cli-stdin-", 0) == 0;
    return copies;
}
#endif

TEST_F(CliConventionsTest, ADashReadsStandardInputOrWritesStandardOutput)
{
#if defined(_WIN32)
    GTEST_SKIP() << "not yet run under Wine: standard input from a file and the copy of it in the temporary folder are "
                    "checked on Linux";
#else
    Generate("results.dat", 1500, 4);
    const std::string input = Path("results.dat");
    const int copiesBefore = StandardInputCopies();
    ASSERT_EQ(Run({"rank", "--by", "points", "results.dat", "-o", "ranked.dat"}).status, 0);
    ASSERT_EQ(Run({"top1k", "results.dat", "-o", "top1k.dat"}).status, 0);
    const std::string stats = Run({"stats", "results.dat"}).out;

    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    const Case cases[] = {
        {{"stats", "-"}, "-" + stats.substr(std::string("results.dat").size())},
        {{"rank", "--by", "points", "-", "-o", "-"}, clitest::ReadFile(Path("ranked.dat"))},
        {{"rank", "--by", "points", "results.dat", "-o", "-"}, clitest::ReadFile(Path("ranked.dat"))},
        {{"top1k", "-", "-o", "-"}, clitest::ReadFile(Path("top1k.dat"))},
    };
    const auto before = clitest::Snapshot(folder_);
    for (const Case& c : cases) {
        std::string call;
        for (const std::string& a : c.args)
            call += " " + a;
        SCOPED_TRACE(call);
        const clitest::Run run = clitest::FinishCli(clitest::StartCli(folder_, c.args, "in", input));
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_TRUE(run.out == c.out) << "standard output differs from the file the command writes";
        EXPECT_EQ(clitest::Snapshot(folder_), before);
    }
    // Errors name standard input "-"; commands that write in place refuse it.
    Write("bad.dat", "d1\r\nno score\r\n");
    const clitest::Run bad = clitest::FinishCli(clitest::StartCli(folder_, {"stats", "-"}, "in", Path("bad.dat")));
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("in -, Result 1"), std::string::npos) << bad.err;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"dedupe", "-", "-o", "out.dat", "--dups", "results.dup"},
          std::vector<std::string>{"upload", "--txt", "-", "--bunker", "results.dat", "--target", "50"}}) {
        const clitest::Run refused = clitest::FinishCli(clitest::StartCli(folder_, args, "in", input));
        EXPECT_EQ(refused.status, 2);
        EXPECT_NE(refused.err.find("'-' (Standardein- oder -ausgabe) geht bei " + args[0] + " nicht"),
                  std::string::npos)
            << refused.err;
    }
    EXPECT_EQ(clitest::Snapshot(folder_).size(), before.size() + 1); // bad.dat
    EXPECT_EQ(StandardInputCopies(), copiesBefore);
#endif
}

} // namespace
