// kalvimo-cli merge: the three files of several machines' folders merged
// into those of one folder, or several files into one; every result once,
// in the order first seen; the folders merged from never written; --dry-run
// writing nothing; and every refusal leaving every file as it was.
#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "cli_fixture.h"
#include "cli_run.h"
#include "core/platform/platform.h"

namespace {

const std::string S1 = "7.123456 (0.5 Mpts)";
const std::string S2 = "12.345678 (123.4 Mpts)";
const std::string S3 = "9.000001 (4.0 Mpts)";

std::string R(const std::string& design, const std::string& score) { return design + "\r\n" + score + "\r\n"; }

class CliMergeTest : public clitest::CliTest {
protected:
    // A folder beside the working folder ("a" is ../a from there).
    std::string Beside(const std::string& folder) const { return root_ + "/" + folder; }
    void Put(const std::string& folder, const std::string& name, const std::string& bytes)
    {
        std::filesystem::create_directories(Beside(folder));
        std::ofstream f(kalvimo::platform::PathOf(Beside(folder) + "/" + name), std::ios::binary);
        ASSERT_TRUE(f.is_open());
        f << bytes;
    }
    std::string Read(const std::string& folder, const std::string& name) const
    {
        return clitest::ReadFile(Beside(folder) + "/" + name);
    }
    // Every file of every folder beside (and of) the working folder; a large
    // one by its size and check sum, so that a difference stays readable.
    std::map<std::string, std::map<std::string, std::string>> Everything() const
    {
        std::map<std::string, std::map<std::string, std::string>> all;
        for (const auto& e : std::filesystem::directory_iterator(root_))
            if (e.is_directory()) {
                auto& files = all[e.path().filename().string()];
                files = clitest::Snapshot(e.path().string());
                for (auto& [name, bytes] : files)
                    if (bytes.size() > 4096)
                        bytes = std::to_string(bytes.size()) + " bytes, check sum " +
                                std::to_string(std::hash<std::string>()(bytes));
            }
        return all;
    }
    uint64_t Inode(const std::string& path) const { return kalvimo::platform::StatusOf(path).inode; }

    // Three machines: a keeps all three files, b no results.txt (and LF line
    // ends), c no bunker.rst (and no line end after its last line).
    void ThreeMachines()
    {
        Put("a", "results.dat", R("d1", S1) + R("d2", S2));
        Put("a", "results.txt", R("t1", S1));
        Put("a", "bunker.rst", R("u1", S1));
        Put("b", "results.dat", "d2\n" + S2 + "\nd3\n" + S1 + "\n");
        Put("b", "bunker.rst", R("u1", S1) + R("u2", S2));
        Put("c", "results.dat", R("d1", S1) + "d4\r\n" + S3);
        Put("c", "results.txt", R("t1", S1) + R("t2", S3));
    }
    const std::string mergedDat_ = R("d1", S1) + R("d2", S2) + R("d3", S1) + R("d4", S3);
    const std::string mergedTxt_ = R("t1", S1) + R("t2", S3);
    const std::string mergedBunker_ = R("u1", S1) + R("u2", S2);
};

TEST_F(CliMergeTest, FoldersOfThreeMachinesIntoTheWorkingFolder)
{
    ThreeMachines();
    Write("results.dat", R("d0", S3) + R("d1", S1)); // the working folder has only results.dat
    const auto machines = Everything();

    const clitest::Run run = Run({"merge", "../a", "../b", "../c"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "results.dat\t3\t3\nresults.txt\t2\t1\nbunker.rst\t2\t1\n");
    EXPECT_EQ(clitest::ReadFile(Path("results.dat")), R("d0", S3) + mergedDat_);
    EXPECT_EQ(clitest::ReadFile(Path("results.txt")), mergedTxt_) << "a missing file is made";
    EXPECT_EQ(clitest::ReadFile(Path("bunker.rst")), mergedBunker_);
    for (const char* folder : {"a", "b", "c"})
        EXPECT_EQ(Everything()[folder], machines.at(folder)) << folder << " is only read";

    // Again: nothing new, and nothing is written.
    const auto merged = clitest::Snapshot(folder_);
    const uint64_t inode = Inode(Path("results.dat"));
    const clitest::Run again = Run({"merge", "../c", "../b", "../a"});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out, "results.dat\t0\t6\nresults.txt\t0\t3\nbunker.rst\t0\t3\n");
    EXPECT_EQ(clitest::Snapshot(folder_), merged);
    EXPECT_EQ(Inode(Path("results.dat")), inode) << "a file that gains nothing is not replaced";
}

TEST_F(CliMergeTest, IntoAnotherFolderInTheOrderGiven)
{
    ThreeMachines();
    std::filesystem::create_directory(Beside("all"));
    const clitest::Run run = Run({"merge", "--into", "../all", "../c", "../a", "../b"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "results.dat\t4\t2\nresults.txt\t2\t1\nbunker.rst\t2\t1\n");
    EXPECT_EQ(Read("all", "results.dat"), R("d1", S1) + R("d4", S3) + R("d2", S2) + R("d3", S1));
    EXPECT_EQ(Read("all", "results.txt"), mergedTxt_);
    EXPECT_EQ(Read("all", "bunker.rst"), mergedBunker_);
    EXPECT_EQ(clitest::Snapshot(folder_).size(), 0u) << "the working folder is not written";
}

TEST_F(CliMergeTest, DryRunPrintsTheSameAndWritesNothing)
{
    ThreeMachines();
    Write("results.txt", R("t0", S2));
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"merge", "../a", "../b", "../c"},
          std::vector<std::string>{"merge", "-o", "all.dat", "../a/results.dat", "../b/results.dat"}}) {
        SCOPED_TRACE(args[1]);
        std::vector<std::string> dry = args;
        dry.insert(dry.begin() + 1, "--dry-run");
        const auto before = Everything();
        const clitest::Run dryRun = Run(dry);
        EXPECT_EQ(dryRun.status, 0) << dryRun.err;
        EXPECT_EQ(Everything(), before);
        EXPECT_FALSE(std::filesystem::exists(Path("kalvimo.lock"))) << "a dry run takes no lock";
        const clitest::Run real = Run(args);
        EXPECT_EQ(real.status, 0) << real.err;
        EXPECT_EQ(dryRun.out, real.out);
        EXPECT_NE(Everything(), before);
        std::filesystem::remove(Path("kalvimo.lock"));
    }
}

TEST_F(CliMergeTest, FilesIntoOneOutputThatMayBeOneOfThem)
{
    ThreeMachines();
    // Each line names a file with the results it brought and those already there.
    clitest::Run run = Run({"merge", "-o", "all.dat", "../a/results.dat", "../b/results.dat", "../c/results.dat"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "../a/results.dat\t2\t0\n../b/results.dat\t1\t1\n../c/results.dat\t1\t1\n");
    EXPECT_EQ(clitest::ReadFile(Path("all.dat")), mergedDat_);

    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* out;
        std::string x, y; // x.dat and y.dat afterwards
    };
    const std::string x = R("x1", S1) + R("x1", S1) + R("x2", S2); // a repeat of its own stays
    const std::string y = "x2\n" + S2 + "\ny1\n" + S3 + "\n";
    const Case cases[] = {
        {"the first file",
         {"merge", "-o", "x.dat", "x.dat", "y.dat"},
         "x.dat\t3\t0\ny.dat\t1\t1\n",
         x + R("y1", S3),
         y},
        {"a later file", {"merge", "-o", "y.dat", "x.dat", "y.dat"}, "x.dat\t3\t0\ny.dat\t1\t1\n", x, x + R("y1", S3)},
        {"the only file, nothing added", {"merge", "-o", "y.dat", "y.dat"}, "y.dat\t2\t0\n", x, y},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write("x.dat", x);
        Write("y.dat", y);
        const uint64_t inode = Inode(Path("y.dat"));
        run = Run(c.args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(clitest::ReadFile(Path("x.dat")), c.x);
        EXPECT_EQ(clitest::ReadFile(Path("y.dat")), c.y);
        if (c.y == y) {
            EXPECT_EQ(Inode(Path("y.dat")), inode) << "not replaced";
        }
    }
}

TEST_F(CliMergeTest, RefusalsChangeNoFile)
{
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
        std::string message; // part of the one line on standard error
    };
    // A file of a folder is named with the system's separator after the folder.
    const std::string kSep(1, kalvimo::platform::kSeparator);
    const Case cases[] =
    { {"a later folder's file does not read, after the others merged",
       {"merge", "../a", "../bad"},
       1,
       "../bad" + kSep + "results.txt: Ungültige Punktezeile in results.txt, Result 2: '12.000000 (1.0 Mpts'"},
      {"a file with an odd number of lines",
       {"merge", "../a", "../odd"},
       1,
       "../odd" + kSep + "bunker.rst: bunker.rst hat eine ungerade Zahl von Zeilen (3)"},
      {"a folder in place of a file",
       {"merge", "../a", "../folder"},
       1,
       "nur gewöhnliche Dateien werden gelesen, dies ist ein Ordner"},
#if !defined(_WIN32)
      {"a FIFO in place of a file",
       {"merge", "../fifo"},
       1,
       "nur gewöhnliche Dateien werden gelesen, dies ist eine benannte Pipe (FIFO)"},
#endif
      {"past the capacity",
       {"merge", "--into", "../full", "../a"},
       1,
       "../a" + kSep +
           "results.txt: Mit results.txt hätte die Tabelle 100001 Results, Platz ist nur für 100000. Es wurde "
           "nichts hinzugefügt."},
      {"a file of --into that does not read", {"merge", "--into", "../bad", "../a"}, 1, "Ungültige Punktezeile"},
      {"--into ends with half a result", {"merge", "--into", "../odd", "../a"}, 1, "endet mit einem halben Result"},
      {"a file that does not read, -o",
       {"merge", "-o", "results.txt", "../a/results.txt", "../bad/results.txt"},
       1,
       "../bad/results.txt: Ungültige Punktezeile in results.txt, Result 2"},
      {"the first file with an odd number of lines, -o",
       {"merge", "-o", "bunker.rst", "../odd/bunker.rst", "../a/bunker.rst"},
       1,
       "../odd/bunker.rst: bunker.rst hat eine ungerade Zahl von Zeilen (3)"},
      {"a missing file, -o", {"merge", "-o", "all.dat", "../a/results.dat", "missing.dat"}, 1, "missing.dat"},
      {"an output with results that no input holds",
       {"merge", "-o", "foreign.dat", "../a/results.dat"},
       1,
       "1 Results von foreign.dat stünden in keiner Datei mehr"},
      {"files of another kind",
       {"merge", "-o", "all.dat", "../a/results.dat", "../a/results.txt"},
       2,
       "../a/results.txt ist eine results.txt, das Ziel eine results.dat"},
      {"an output of another kind", {"merge", "-o", "results.txt", "../a/bunker.rst"}, 2, "das Ziel eine results.txt"},
      {"a missing folder", {"merge", "../a", "../nowhere"}, 1, "Der Ordner '../nowhere' ist nicht da."},
      {"a missing --into", {"merge", "--into", "../nowhere", "../a"}, 1, "Der Ordner '../nowhere' ist nicht da."},
      {"a file as a folder", {"merge", "../a/results.dat"}, 1, "'../a/results.dat' ist kein Ordner."},
      {"no folder", {"merge"}, 2, "kein Ordner angegeben"},
      {"no folder, only --into", {"merge", "--into", "../a"}, 2, "kein Ordner angegeben"},
      {"no file", {"merge", "-o", "all.dat"}, 2, "keine Datei angegeben"},
      {"--into and -o", {"merge", "--into", "../a", "-o", "all.dat", "../a/results.dat"}, 2, "--into und -o"},
      {"standard output", {"merge", "-o", "-", "../a/results.dat"}, 2, "'-'"},
      {"standard input", {"merge", "-o", "all.dat", "-"}, 2, "'-'"},
      {"--dry-run twice", {"merge", "--dry-run", "--dry-run", "../a"}, 2, "--dry-run ist doppelt"},
      {"an unknown option", {"merge", "--fast", "../a"}, 2, "--fast"},
    };
    ThreeMachines();
    Put("bad", "results.dat", R("e1", S1));
    Put("bad", "results.txt", R("e2", S2) + R("e3", "12.000000 (1.0 Mpts"));
    Put("odd", "results.dat", R("o1", S1));
    Put("odd", "bunker.rst", R("o2", S2) + "o3\r\n");
    std::filesystem::create_directories(Beside("folder/results.txt"));
#if !defined(_WIN32)
    std::filesystem::create_directories(Beside("fifo"));
    ASSERT_EQ(::mkfifo((Beside("fifo") + "/results.dat").c_str(), 0600), 0);
#endif
    {
        fixtures::Options o;
        o.count = 100000;
        o.designLength = 16;
        std::filesystem::create_directories(Beside("full"));
        ASSERT_TRUE(fixtures::WriteResultFile(Beside("full") + "/results.txt", o));
    }
    Write("foreign.dat", R("f1", S1) + R("d1", S1));
    Write("results.dat", R("w1", S1));
    const auto before = Everything();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const clitest::Run run = Run(c.args);
        ExpectRefusedInOneLine(run, c.status, c.message);
        EXPECT_EQ(Everything(), before);
    }
}

// A save interrupted in a folder is finished, or a record there that
// Kalvimo does not act on is named: the merge writes nothing into that
// folder then, and a machine's folder with one is still merged from.
TEST_F(CliMergeTest, ACraftedRecordStopsTheSaveIntoItsFolderOnly)
{
    ThreeMachines();
    Write("elsewhere", "secret");
    const std::string record = "kalvimo save 1\nput\t" + Path("elsewhere") + "\t" + Path("moved") + "\t-\n";
    Put("a", ".kalvimo-save", record);
    const auto machines = Everything();
    clitest::Run run = Run({"merge", "../a", "../b"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("nach der Kalvimo nichts tut"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "results.dat\t3\t1\nresults.txt\t1\t0\nbunker.rst\t2\t1\n");
    EXPECT_EQ(Everything()["a"], machines.at("a"));
    EXPECT_EQ(clitest::ReadFile(Path("elsewhere")), "secret");

    Put("c", ".kalvimo-save", record);
    const auto now = Everything();
    run = Run({"merge", "--into", "../c", "../a"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("Es wurde nichts gesichert"), std::string::npos) << run.err;
    EXPECT_EQ(Everything(), now);
}

// The client appends to a file of --into while the merge writes its new
// version: the save refuses, or takes the append over; it is never lost.
TEST_F(CliMergeTest, AFileOfIntoChangedMeanwhileIsNotReplaced)
{
    const std::string appended = "late\r\n12.000000 (1.0 Mpts)\r\n";
    {
        fixtures::Options o;
        o.seed = 8;
        o.count = 240000;
        std::filesystem::create_directories(Beside("a"));
        ASSERT_TRUE(fixtures::WriteResultFile(Beside("a") + "/results.dat", o));
    }
    bool appendedWhileWriting = false;
    for (int attempt = 0; attempt < 10 && !appendedWhileWriting; ++attempt) {
        SCOPED_TRACE(attempt);
        Write("results.dat", R("own", S1));
        const clitest::Started cli = clitest::StartCli(folder_, {"merge", "../a"});
        appendedWhileWriting = clitest::AppendWhileWriting(cli, folder_, "results.dat", appended);
        const clitest::Run run = clitest::FinishCli(cli);
        if (!appendedWhileWriting)
            continue;
        const std::string now = clitest::ReadFile(Path("results.dat"));
        if (run.status == 1) {
            EXPECT_NE(run.err.find("results.dat' wurde geändert"), std::string::npos) << run.err;
            EXPECT_EQ(now, R("own", S1) + appended);
        } else {
            EXPECT_EQ(run.status, 0) << run.err;
            ASSERT_GE(now.size(), appended.size());
            EXPECT_EQ(now.substr(now.size() - appended.size()), appended) << run.err;
            EXPECT_EQ(now.substr(0, R("own", S1).size()), R("own", S1));
        }
    }
    EXPECT_TRUE(appendedWhileWriting) << "kalvimo-cli was never caught writing results.dat";
}

} // namespace
