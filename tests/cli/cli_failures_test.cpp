// kalvimo-cli's refusals: each ends with one line on standard error and a
// non-zero status (2 for a wrong call), and leaves every file of the folder
// as it was, with no temporary file beside them. Also what dedupe leaves in
// its dups file, its help and its version.
#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <signal.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cli_fixture.h"
#include "cli_run.h"
#include "core/platform/platform.h"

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
    const Case cases[] =
    { {"missing file", {"rank", "--by", "points", "missing.dat", "-o", "results.dat"}, 1, "missing.dat"},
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
      {"top1k over its own file", {"top1k", "results.dat", "-o", "./results.dat"}, 2, "OUT muss eine andere Datei"},
      {"dups over the output", {"dedupe", "results.dat", "-o", "results.dat", "--dups", "./results.dat"}, 2, "DUPFILE"},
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
      {"half a result at the end of the file replaced",
       {"dedupe", "half.dat", "-o", "half.dat", "--dups", "half.dup"},
       1,
       "Die Datei 'half.dat' endet mit einem halben Result: Zeile 5 ist eine Designzeile ohne Punktezeile"},
#if defined(_WIN32)
      {"output the device NUL",
       {"rank", "--by", "points", "results.dat", "-o", "NUL"},
       1,
       "nur gewöhnliche Dateien werden ersetzt, dies ist ein zeichenorientiertes Gerät"},
#else
      {"output a link to a character device",
       {"rank", "--by", "points", "results.dat", "-o", "to-device"},
       1,
       "nur gewöhnliche Dateien werden ersetzt, dies ist ein zeichenorientiertes Gerät"},
      {"output a FIFO",
       {"rank", "--by", "percent", "results.dat", "-o", "fifo"},
       1,
       "nur gewöhnliche Dateien werden ersetzt, dies ist eine benannte Pipe (FIFO)"},
#endif
    };
    Generate("results.dat", 999, 1);
    Generate("results.txt", 30, 2);
    Generate("bunker.rst", 300, 3);
    Generate("small.rst", 5, 4);
    Write("bad.dat", "d1\r\n12.000000 (1.0 Mpts)\r\nd2\r\n12.000000 (1.0 Mpts\r\n");
    Write("nonumber.dat", "d1\r\n12.000000 (1.0 Mpts)\r\nd2\r\nno score here\r\n");
    std::filesystem::create_directory(Path("big"));
    Generate("big/results.txt", 100001, 5);
    Write("half.dat", "d1\r\n12.000000 (1.0 Mpts)\r\nd2\r\n12.500000 (1.0 Mpts)\r\nd3\r\n");
#if !defined(_WIN32) // device nodes, links and FIFOs in a folder are POSIX's
    ASSERT_EQ(::mknod(Path("device").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0) << "the tests run as root";
    std::filesystem::create_symlink("device", Path("to-device"));
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
#endif
    const auto before = clitest::Snapshot(folder_);
    const auto bigBefore = clitest::Snapshot(Path("big"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const clitest::Run run = Run(c.args);
        ExpectRefusedInOneLine(run, c.status, c.message);
        EXPECT_EQ(clitest::Snapshot(folder_), before);
        EXPECT_EQ(clitest::Snapshot(Path("big")), bigBefore);
    }
}

// A crafted recovery record in the destination folder moves nothing: the
// writing command says so and saves nothing there.
TEST_F(CliTest, ACraftedRecordActsOnNothing)
{
    std::filesystem::create_directory(Path("dest"));
    std::filesystem::create_directory(Path("elsewhere"));
    Write("elsewhere/secret", "secret");
    Generate("dest/results.dat", 20, 1);
    Write("dest/.kalvimo-save",
          "kalvimo save 1\nput\t" + Path("elsewhere/secret") + "\t" + Path("elsewhere/moved") + "\t-\n");
    const auto dest = clitest::Snapshot(Path("dest"));
    const auto elsewhere = clitest::Snapshot(Path("elsewhere"));
    const clitest::Run run = Run({"rank", "--by", "points", "dest/results.dat", "-o", "dest/results.dat"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("nach der Kalvimo nichts tut"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Es wurde nichts gesichert"), std::string::npos) << run.err;
    EXPECT_EQ(clitest::Snapshot(Path("dest")), dest);
    EXPECT_EQ(clitest::Snapshot(Path("elsewhere")), elsewhere);
}

// A file the run read is not replaced once it has changed on disk: the
// client may have appended results meanwhile. kalvimo-cli is stopped while it
// writes the new results.dat (its temporary stands beside the file), the
// client appends, and kalvimo-cli goes on: the save refuses, or takes the
// append over; the appended result is never lost.
TEST_F(CliTest, FileChangedSinceItWasReadIsNotReplaced)
{
    const std::string appended = "late\r\n12.000000 (1.0 Mpts)\r\n";
    bool appendedWhileWriting = false;
    for (int attempt = 0; attempt < 10 && !appendedWhileWriting; ++attempt) {
        SCOPED_TRACE(attempt);
        std::filesystem::remove(Path("results.dup"));
        Generate("results.dat", 240000, 7, 2500); // ten removal rounds
        const std::string original = clitest::ReadFile(Path("results.dat"));
        const clitest::Started cli =
            clitest::StartCli(folder_, {"dedupe", "results.dat", "-o", "results.dat", "--dups", "results.dup"});
        appendedWhileWriting = clitest::AppendWhileWriting(cli, folder_, "results.dat", appended);
        const clitest::Run run = clitest::FinishCli(cli);
        if (!appendedWhileWriting)
            continue;
        const std::string now = clitest::ReadFile(Path("results.dat"));
        if (run.status == 1) {
            EXPECT_NE(run.err.find("results.dat' wurde geändert"), std::string::npos) << run.err;
            EXPECT_EQ(now, original + appended);
            EXPECT_FALSE(std::filesystem::exists(Path("results.dup")));
            EXPECT_EQ(clitest::Snapshot(folder_).size(), 1u);
        } else {
            // Stopped after the check: the append went to the old file and is
            // taken over, or to the new one.
            EXPECT_EQ(run.status, 0) << run.err;
            ASSERT_GE(now.size(), appended.size());
            EXPECT_EQ(now.substr(now.size() - appended.size()), appended) << run.err;
        }
    }
    EXPECT_TRUE(appendedWhileWriting) << "kalvimo-cli was never caught writing results.dat";
}

// An output file this run did not read is replaced only when every result
// in it is also in a table that the run read or writes (the extract top1k
// writes keeps its results in the file it read; the duplicates file is left
// out). Otherwise the command fails, naming the file and how many of its
// results would be in no file (one there twice counts once), and no file
// changes.
TEST_F(CliTest, AnOutputFileThisRunDidNotReadIsReplacedOnlyWhenEveryResultOfItIsKept)
{
    Generate("results.dat", 1200, 61, 30);
    const std::string dat = clitest::ReadFile(Path("results.dat"));
    std::vector<std::string> results; // each result's two lines with their line ends
    for (size_t at = 0; at < dat.size();) {
        const size_t end = dat.find("\r\n", dat.find("\r\n", at) + 2) + 2;
        results.push_back(dat.substr(at, end - at));
        at = end;
    }
    ASSERT_EQ(results.size(), 1200u);
    const auto some = [&](size_t from, size_t n) {
        std::string out;
        for (size_t k = from; k < from + n; ++k)
            out += results[k];
        return out;
    };
    const std::string other = "other 1\r\n12.000000 (1.0 Mpts)\r\n";
    const std::string other2 = "other 2\r\n12.000000 (1.0 Mpts)\r\n";
    // A design line of results.dat with a score line it does not have there.
    const std::string mixed = results[0].substr(0, results[0].find("\r\n") + 2) + "99.000000 (0.1 Mpts)\r\n";
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* existing; // the file there before the run
        std::string bytes;
        int lost; // 0: the run goes ahead
    };
    const Case cases[] = {
        {"rank over an older copy",
         {"rank", "--by", "points", "results.dat", "-o", "old.dat"},
         "old.dat",
         some(0, 100) + results[5],
         0},
        {"rank over other results",
         {"rank", "--by", "points", "results.dat", "-o", "old.dat"},
         "old.dat",
         some(0, 50) + other + other2 + other + mixed,
         3},
        {"top1k over yesterday's top1k", {"top1k", "results.dat", "-o", "top1k.dat"}, "top1k.dat", some(100, 200), 0},
        {"top1k over other results", {"top1k", "results.dat", "-o", "top1k.dat"}, "top1k.dat", other + some(3, 3), 1},
        {"dedupe over other results",
         {"dedupe", "results.dat", "-o", "old.dat", "--dups", "results.dup"},
         "old.dat",
         other2 + other,
         2},
        {"dedupe over an older copy",
         {"dedupe", "results.dat", "-o", "old.dat", "--dups", "results.dup"},
         "old.dat",
         dat,
         0},
        {"dedupe with a duplicates file of other results",
         {"dedupe", "results.dat", "-o", "results.dat", "--dups", "results.dup"},
         "results.dup",
         other,
         0},
        {"rank over a file without a result",
         {"rank", "--by", "points", "results.dat", "-o", "old.dat"},
         "old.dat",
         "a lone line\r\n",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& e : std::filesystem::directory_iterator(folder_))
            std::filesystem::remove(e.path());
        Write("results.dat", dat);
        Write(c.existing, c.bytes);
        const auto before = clitest::Snapshot(folder_);
        const clitest::Run run = Run(c.args);
        if (c.lost == 0) {
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(run.err, "");
            EXPECT_FALSE(clitest::Snapshot(folder_) == before); // written
            continue;
        }
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "kalvimo-cli: " + std::to_string(c.lost) + " Results von " + c.existing +
                               " stünden in keiner Datei mehr: " + c.existing +
                               " wurde nicht gelesen, und keine gelesene oder geschriebene Tabelle enthält sie. Es "
                               "wurde nichts gesichert, alle Dateien sind unverändert.\n");
        EXPECT_TRUE(clitest::Snapshot(folder_) == before); // not printed: the files are large
    }
}

TEST_F(CliTest, SuccessPrintsOnlyItsResultAndNoProgressWhenNotOnATerminal)
{
    Generate("results.dat", 1500, 8);
    const clitest::Run run = Run({"top1k", "results.dat", "-o", "top1k.dat"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    const clitest::Run stats = Run({"stats", "top1k.dat"});
    EXPECT_EQ(stats.out.substr(0, 15), "top1k.dat\t1000\t");
    EXPECT_EQ(clitest::Snapshot(folder_).size(), 2u);
}

// On a terminal, work that goes on for more than a second shows a progress
// line naming its step, cleared again before the program ends.
TEST_F(CliTest, ProgressLineOnATerminal)
{
#if defined(_WIN32)
    GTEST_SKIP() << "the terminal is a POSIX pseudo-terminal; Windows' consoles need a pseudo console of their own";
#else
    Generate("results.dat", 100000, 9);
    // What kalvimo-cli stats results.dat (400 times) shows on a terminal.
    const auto onTerminal = [&](const std::vector<std::string>& options) {
        const int master = posix_openpt(O_RDWR | O_NOCTTY);
        EXPECT_GE(master, 0);
        EXPECT_EQ(grantpt(master), 0);
        EXPECT_EQ(unlockpt(master), 0);
        const std::string slave = ptsname(master);
        const pid_t child = fork();
        if (child == 0) {
            const int tty = open(slave.c_str(), O_RDWR);
            const int null = open("/dev/null", O_WRONLY);
            if (tty < 0 || null < 0 || chdir(folder_.c_str()) != 0 || dup2(tty, 2) < 0 || dup2(null, 1) < 0)
                _exit(127);
            std::vector<std::string> words = {KALVIMO_CLI};
            words.insert(words.end(), options.begin(), options.end());
            words.push_back("stats");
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
        EXPECT_EQ(waitpid(child, &status, 0), child);
        close(master);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        return shown;
    };
    const std::string shown = onTerminal({});
    EXPECT_NE(shown.find("\r\033[KLese results.dat"), std::string::npos) << shown;
    EXPECT_EQ(shown.size() >= 4 ? shown.substr(shown.size() - 4) : shown, "\r\033[K") << shown;
    // -q, for a scheduled job: no progress line.
    EXPECT_EQ(onTerminal({"-q"}), "");
#endif
}

// dedupe appends what it removes to the dups file: a nightly run never drops
// what an earlier run moved there, and a run that removes nothing leaves the
// file alone.
TEST_F(CliTest, DedupeAppendsToTheDupsFile)
{
    const std::string s1 = "12.000000 (5.0 Mpts)", s2 = "11.000000 (3.0 Mpts)", s3 = "10.000000 (2.0 Mpts)";
    const std::string firstDup = "x1\r\n" + s1 + "\r\n", secondDup = "z1\r\n" + s3 + "\r\n";
    struct Case {
        const char* name;
        std::optional<std::string> present; // the dups file before the first run, none when missing
        const char* between;                // what goes between its bytes and the appended results
    };
    const Case cases[] = {
        {"no dups file", std::nullopt, ""},
        {"empty dups file", "", ""},
        {"ends with CR LF", "old\r\n" + s2 + "\r\n", ""},
        {"ends with LF", "old\n" + s2 + "\n", ""},
        {"ends with CR", "old\r" + s2 + "\r", ""},
        {"no line end at its end", "old\r\n" + s2, "\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(Path("results.dup"));
        if (c.present)
            Write("results.dup", *c.present);
        // x1 and z1 are there twice, design line and all: whichever of two
        // is taken out, the same bytes go to the dups file.
        Write("results.dat", firstDup + "y1\r\n" + s2 + "\r\n" + firstDup);
        const std::vector<std::string> dedupe = {"dedupe", "results.dat", "-o", "results.dat", "--dups", "results.dup"};
        const clitest::Run first = Run(dedupe);
        EXPECT_EQ(first.status, 0) << first.err;
        EXPECT_EQ(first.out, "1\n");
        const std::string before = c.present.value_or("") + c.between;
        EXPECT_EQ(clitest::ReadFile(Path("results.dup")), before + firstDup);

        // The client went on and produced a duplicate of its own.
        std::FILE* f = std::fopen(Path("results.dat").c_str(), "ab");
        ASSERT_NE(f, nullptr);
        const std::string more = secondDup + secondDup;
        std::fwrite(more.data(), 1, more.size(), f);
        std::fclose(f);
        const clitest::Run second = Run(dedupe);
        EXPECT_EQ(second.status, 0) << second.err;
        EXPECT_EQ(second.out, "1\n");
        EXPECT_EQ(clitest::ReadFile(Path("results.dup")), before + firstDup + secondDup);
        EXPECT_EQ(clitest::Snapshot(folder_).size(), 2u); // no temporary file, no recovery record
    }
}

TEST_F(CliTest, DedupeThatRemovesNothingLeavesTheDupsFileAlone)
{
    Write("results.dat", "a\r\n12.000000 (5.0 Mpts)\r\nb\r\n11.000000 (3.0 Mpts)\r\n");
    const std::vector<std::string> dedupe = {"dedupe", "results.dat", "-o", "results.dat", "--dups", "results.dup"};
    // A missing file is created empty, as the first run of a nightly job finds it.
    const clitest::Run created = Run(dedupe);
    EXPECT_EQ(created.status, 0) << created.err;
    EXPECT_EQ(created.out, "0\n");
    EXPECT_EQ(clitest::ReadFile(Path("results.dup")), "");

    // A file that holds results, without a line end at its end: not a byte
    // more, and not even written anew.
    const std::string held = "old\r\n12.000000 (1.0 Mpts)";
    Write("results.dup", held);
    const kalvimo::platform::FileStatus before = kalvimo::platform::StatusOf(Path("results.dup"));
    ASSERT_TRUE(before.exists);
    const clitest::Run run = Run(dedupe);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "0\n");
    EXPECT_EQ(clitest::ReadFile(Path("results.dup")), held);
    const kalvimo::platform::FileStatus after = kalvimo::platform::StatusOf(Path("results.dup"));
    ASSERT_TRUE(after.exists);
    EXPECT_EQ(after.inode, before.inode);
    EXPECT_EQ(after.mtimeNs, before.mtimeNs);
}

// Only a regular file is appended to: anything else at the dups path is
// refused with the reader's message, and neither file is written.
TEST_F(CliTest, DedupeRefusesADupsPathThatIsNoRegularFile)
{
    struct Case {
        const char* name;
        std::function<void(const std::string&)> lay;
        const char* kind; // the end of the reader's message
    };
    const Case cases[] = {
#if !defined(_WIN32) // FIFOs and links to devices are POSIX's
        {"FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, "eine benannte Pipe (FIFO)"},
        {"device behind a link", [](const std::string& p) { std::filesystem::create_symlink("/dev/null", p); },
         "ein zeichenorientiertes Gerät"},
#endif
        {"folder", [](const std::string& p) { std::filesystem::create_directory(p); }, "ein Ordner"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(Path("results.dup"));
        c.lay(Path("results.dup"));
        Write("results.dat", "x\r\n12.000000 (5.0 Mpts)\r\nx\r\n12.000000 (5.0 Mpts)\r\n");
        const auto before = clitest::Snapshot(folder_);
        const clitest::Run run = Run({"dedupe", "results.dat", "-o", "results.dat", "--dups", "results.dup"});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("results.dup"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(std::string("nur gewöhnliche Dateien werden gelesen, dies ist ") + c.kind),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(clitest::Snapshot(folder_), before);
    }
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
