// kalvimo-cli's conventions for a person at the shell and for scheduled
// jobs: a mistyped command gets a suggestion, a wrong call names the help of
// its command, -q leaves out warnings, the large-file warning is one line
// that says what it means here, and --help lists the exit statuses.
#include <gtest/gtest.h>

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

} // namespace
