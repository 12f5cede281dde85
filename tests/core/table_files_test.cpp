// The files a table holds, and what a save may do with a file whose results
// its table did not read: refused into the source folder, asked about into
// another folder when results would be in no file, refused on the command
// line then; and the upload set builder's refusal for an unread source file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "result_file_helpers.h"
#include "core/storage/table_files.h"

namespace kalvimo {
namespace {

using testing::TempDir;

std::string Bytes(const std::vector<std::string>& lines, const char* end = "\r\n")
{
    std::string out;
    for (const std::string& line : lines)
        out += line + end;
    return out;
}

TEST(TableFiles, HoldsTheFileOfTheLatestReadAndEveryFileWrittenSince)
{
    TempDir dir;
    std::filesystem::create_directory(dir.Path("in"));
#if defined(_WIN32)
    // The C++ library makes no links on Windows; "\\" spells the path there too.
    const std::string other = dir.Path("in\\bunker.rst");
#else
    std::filesystem::create_directory_symlink(dir.Path("in"), dir.Path("link"));
    const std::string other = dir.Path("link/bunker.rst");
#endif
    const std::string in = dir.Path("in/bunker.rst"), out = dir.Path("out/bunker.rst");
    TableFiles files;
    EXPECT_FALSE(files.Holds(in));
    files.Read(in);
    // The same path however it is spelt, existing or not.
    for (const std::string& same : {in, dir.Path("in/../in/bunker.rst"), other})
        EXPECT_TRUE(files.Holds(same)) << same;
    EXPECT_FALSE(files.Holds(dir.Path("in/results.txt")));
    files.Add(out);
    EXPECT_TRUE(files.Holds(in));
    EXPECT_TRUE(files.Holds(dir.Path("out/./bunker.rst")));
    files.Read(out); // a new read holds only its own file
    EXPECT_FALSE(files.Holds(in));
    EXPECT_TRUE(files.Holds(out));
    files.Clear(); // a read that failed
    EXPECT_FALSE(files.Holds(out));
}

TEST(SameFolder, ComparesTheFoldersNotTheirSpelling)
{
    TempDir dir;
    std::filesystem::create_directory(dir.Path("in"));
    std::filesystem::create_directory(dir.Path("out"));
#if defined(_WIN32)
    const std::string link = "in\\"; // no links from the C++ library on Windows; the other separator
#else
    std::filesystem::create_directory_symlink(dir.Path("in"), dir.Path("link"));
    const std::string link = "link/";
#endif
    const std::string root = dir.Root().string() + "/";
    struct Case {
        std::string a, b;
        bool same;
    };
    const Case cases[] = {
        {"", "./", true},
        {"", "", true},
        {root + "in/", root + "in/", true},
        {root + "in/", root + "in/../in/", true},
        {root + "in/", root + link, true},
        {root + "in/", root + "out/", false},
        {root + "in/", root + "in", false}, // a prefix without a slash names the folder above
        {root + "missing/", root + "missing/./", true},
        {root + "missing/", root + "in/", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SameFolder(c.a, c.b), c.same) << "'" << c.a << "' '" << c.b << "'";
}

// One file of a save against the tables: where the save goes, how the
// file's table stands to it and what the file holds decide. The table
// written there holds "r 1".."r 3", another saved table "u 1".
TEST(CheckReplacedFiles, DecidesByFolderByWhatTheTableReadOrWroteAndByWhatIsHeld)
{
    const std::string score = "10.000000 (1.0 Mpts)";
    const std::string allHeld = Bytes({"r 1", score, "u 1", score, "r 3", score});
    const std::string twoNotHeld = Bytes({"x", score, "r 2", score, "y", score});
    enum Seen { ReadFromIt, WrittenToIt, ReadElsewhere, ReadFailed };
    const char* const kAsked = "Sichern würde im Zielordner eine Datei ersetzen, die Kalvimo weder eingelesen noch "
                               "dorthin gesichert hat:\r\n";
    struct Case {
        const char* name;
        SaveInto into;
        Seen seen;
        std::string onDisk; // "<none>": no file; "<folder>", "<fifo>": no regular file
        bool deletion;      // the table is emptied: the file is deleted
        ReplaceVerdict verdict;
        std::string message; // with "PATH" for the file's path
    };
    const Case cases[] = {
        {"source folder, read from it", SaveInto::SourceFolder, ReadFromIt, twoNotHeld, false, ReplaceVerdict::Go, ""},
        {"source folder, written to it", SaveInto::SourceFolder, WrittenToIt, twoNotHeld, false, ReplaceVerdict::Go,
         ""},
        {"source folder, never seen, all held", SaveInto::SourceFolder, ReadElsewhere, allHeld, false,
         ReplaceVerdict::Refuse,
         "results.dat enthält 3 Results, wurde aber nicht eingelesen: Sichern würde sie durch eine Tabelle ersetzen, "
         "die nicht aus dieser Datei stammt.\r\nBitte \"results.dat\" ankreuzen und \"Daten lesen\".\r\nEs wurde "
         "nichts gesichert, alle Dateien sind unverändert."},
        {"source folder, read failed", SaveInto::SourceFolder, ReadFailed, twoNotHeld, false, ReplaceVerdict::Refuse,
         "results.dat enthält 3 Results, wurde aber nicht eingelesen: Sichern würde sie durch eine Tabelle ersetzen, "
         "die nicht aus dieser Datei stammt.\r\nBitte \"results.dat\" ankreuzen und \"Daten lesen\".\r\nEs wurde "
         "nichts gesichert, alle Dateien sind unverändert."},
        {"source folder, never seen, deletion", SaveInto::SourceFolder, ReadElsewhere, allHeld, true,
         ReplaceVerdict::Refuse,
         "results.dat enthält 3 Results, wurde aber nicht eingelesen: Sichern würde sie durch eine Tabelle ersetzen, "
         "die nicht aus dieser Datei stammt.\r\nBitte \"results.dat\" ankreuzen und \"Daten lesen\".\r\nEs wurde "
         "nichts gesichert, alle Dateien sind unverändert."},
        {"source folder, never seen, no file", SaveInto::SourceFolder, ReadElsewhere, "<none>", false,
         ReplaceVerdict::Go, ""},
        {"source folder, never seen, empty file", SaveInto::SourceFolder, ReadElsewhere, "", false, ReplaceVerdict::Go,
         ""},
        {"source folder, never seen, one line", SaveInto::SourceFolder, ReadElsewhere, "r 9\r\n", false,
         ReplaceVerdict::Go, ""},
        {"source folder, never seen, a folder in its place", SaveInto::SourceFolder, ReadElsewhere, "<folder>", false,
         ReplaceVerdict::Go, ""},
#if !defined(_WIN32) // FIFOs in folders are POSIX's
        {"source folder, never seen, a FIFO in its place", SaveInto::SourceFolder, ReadElsewhere, "<fifo>", false,
         ReplaceVerdict::Go, ""},
#endif
        {"other folder, read from it", SaveInto::OtherFolder, ReadFromIt, twoNotHeld, false, ReplaceVerdict::Go, ""},
        {"other folder, never seen, all held", SaveInto::OtherFolder, ReadElsewhere, allHeld, false, ReplaceVerdict::Go,
         ""},
        {"other folder, never seen, all held, LF line ends", SaveInto::OtherFolder, ReadElsewhere,
         Bytes({"r 2", score, "r 1", score}, "\n"), false, ReplaceVerdict::Go, ""},
        {"other folder, never seen, two not held", SaveInto::OtherFolder, ReadElsewhere, twoNotHeld, false,
         ReplaceVerdict::Ask,
         std::string(kAsked) + "2 Results von results.dat im Zielordner stünden in keiner Datei mehr.\r\nTrotzdem "
                               "sichern?"},
        {"other folder, written to it, two not held", SaveInto::OtherFolder, WrittenToIt, twoNotHeld, false,
         ReplaceVerdict::Go, ""},
        {"other folder, a result not held twice", SaveInto::OtherFolder, ReadElsewhere,
         Bytes({"x", score, "r 2", score, "x", score, "u 1", score, "u 1", score}), false, ReplaceVerdict::Ask,
         std::string(kAsked) + "1 Results von results.dat im Zielordner stünden in keiner Datei mehr.\r\nTrotzdem "
                               "sichern?"},
        {"other folder, a held design line with another score line", SaveInto::OtherFolder, ReadElsewhere,
         Bytes({"r 1", "11.000000 (1.0 Mpts)", "r 2", score}), false, ReplaceVerdict::Ask,
         std::string(kAsked) + "1 Results von results.dat im Zielordner stünden in keiner Datei mehr.\r\nTrotzdem "
                               "sichern?"},
        {"other folder, deletion of results only the emptied table had", SaveInto::OtherFolder, ReadElsewhere, allHeld,
         true, ReplaceVerdict::Ask,
         std::string(kAsked) + "2 Results von results.dat im Zielordner stünden in keiner Datei mehr.\r\nTrotzdem "
                               "sichern?"},
        {"other folder, deletion of results another table holds", SaveInto::OtherFolder, ReadElsewhere,
         Bytes({"u 1", score}), true, ReplaceVerdict::Go, ""},
        {"command line, never seen, two not held", SaveInto::CommandLine, ReadElsewhere, twoNotHeld, false,
         ReplaceVerdict::Refuse,
         "2 Results von PATH stünden in keiner Datei mehr: PATH wurde nicht gelesen, und keine gelesene oder "
         "geschriebene Tabelle enthält sie. Es wurde nichts gesichert, alle Dateien sind unverändert."},
        {"command line, never seen, all held", SaveInto::CommandLine, ReadElsewhere, allHeld, false, ReplaceVerdict::Go,
         ""},
        {"command line, read from it", SaveInto::CommandLine, ReadFromIt, twoNotHeld, false, ReplaceVerdict::Go, ""},
    };
    auto store = std::make_unique<ResultStore>();
    for (int32_t k = 1; k <= 3; ++k)
        store->Dat.Table[k] = {"r " + std::to_string(k), score, 10.0, 10};
    store->Txt.Table[1] = {"u 1", score, 10.0, 10};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.Path("results.dat");
        if (c.onDisk == "<folder>")
            std::filesystem::create_directory(path);
#if !defined(_WIN32)
        else if (c.onDisk == "<fifo>")
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
#endif
        else if (c.onDisk != "<none>")
            dir.Write("results.dat", c.onDisk);
        TableFiles files;
        files.Read(dir.Path("elsewhere/results.dat"));
        if (c.seen == ReadFromIt)
            files.Read(path);
        else if (c.seen == WrittenToIt)
            files.Add(path);
        else if (c.seen == ReadFailed)
            files.Clear();
        const std::vector<HeldTable> held = {{&store->Dat.Table, c.deletion ? 0 : 3}, {&store->Txt.Table, 1}};
        testing::CountingHost host;
        const ReplaceCheck check = CheckReplacedFiles({{path, &files}}, held, c.into, &host);
        EXPECT_EQ(check.verdict, c.verdict);
        std::string message = c.message;
        for (size_t at; (at = message.find("PATH")) != std::string::npos;)
            message.replace(at, 4, path);
        EXPECT_EQ(check.message, message);
    }
}

// What the check finds in each file: its results, and those no held table
// holds; several files of one save each on their own.
TEST(FindUnreadFiles, CountsTheResultsOfEachFileAndThoseNoTableHolds)
{
    const std::string score = "10.000000 (1.0 Mpts)";
    auto store = std::make_unique<ResultStore>();
    store->Bunker.Table[1] = {"b 1", score, 10.0, 10};
    store->Bunker.Table[2] = {"b 2", score, 10.0, 10};
    TempDir dir;
    const std::string txt = dir.Write("results.txt", Bytes({"b 1", score, "t", score, "t", score, "lone"}));
    const std::string bunker = dir.Write("bunker.rst", Bytes({"b 2", score, "b 1", score}));
    const std::string dat = dir.Write("results.dat", Bytes({"d", score}));
    TableFiles none, datRead;
    datRead.Read(dat);
    const std::vector<FileOfTable> files = {{txt, &none}, {bunker, &none}, {dat, &datRead}};
    const std::vector<HeldTable> held = {{&store->Bunker.Table, 2}};
    testing::CountingHost host;
    const std::vector<UnreadFile> counted = FindUnreadFiles(files, &held, &host);
    ASSERT_EQ(counted.size(), 2u);
    EXPECT_EQ(counted[0].path, txt);
    EXPECT_EQ(counted[0].results, 3);
    EXPECT_EQ(counted[0].lost, 1);
    EXPECT_EQ(counted[1].path, bunker);
    EXPECT_EQ(counted[1].results, 2);
    EXPECT_EQ(counted[1].lost, 0);
    EXPECT_EQ(host.processed, 5); // once a result, the window stays alive
    // Without held tables only the results are counted.
    const std::vector<UnreadFile> plain = FindUnreadFiles(files, nullptr, nullptr);
    ASSERT_EQ(plain.size(), 2u);
    EXPECT_EQ(plain[0].results, 3);
    EXPECT_EQ(plain[0].lost, 0);
}

// A file of several thousand results, looked up a batch at a time: every
// result no held table holds is found, each counted once however often the
// file repeats it, also where the held one differs in one line only or the
// file's copy stands in another batch, and across two held tables.
TEST(FindUnreadFiles, FindsEveryResultNoTableHoldsInALargeFile)
{
    std::mt19937 random(7);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    constexpr int kKinds = 3000;
    auto design = [](int k) { return "design " + std::to_string(k); };
    auto score = [](int k) { return std::to_string(k % 90) + ".000000 (" + std::to_string(k % 7) + ".0 Mpts)"; };
    ResultTable first(kKinds), second(kKinds);
    int32_t firstCount = 0, secondCount = 0;
    std::set<int> held;
    for (int k = 0; k < kKinds; ++k) {
        const int where = pick(0, 3); // 0: not held; 1, 2: held in one table; 3: held with another score line
        if (where == 1)
            first[++firstCount] = TResult{design(k), score(k), 1.0, 1};
        else if (where == 2)
            second[++secondCount] = TResult{design(k), score(k), 1.0, 1};
        else if (where == 3)
            first[++firstCount] = TResult{design(k), score(k + 1), 1.0, 1};
        if (where == 1 || where == 2)
            held.insert(k);
    }
    std::vector<std::string> lines;
    std::set<int> lost;
    for (int n = 0; n < 9000; ++n) {
        const int k = pick(0, kKinds - 1);
        lines.push_back(design(k));
        lines.push_back(score(k));
        if (held.count(k) == 0)
            lost.insert(k);
    }
    TempDir dir;
    const std::string path = dir.Write("results.txt", Bytes(lines));
    TableFiles none;
    const std::vector<FileOfTable> files = {{path, &none}};
    const std::vector<HeldTable> tables = {{&first, firstCount}, {&second, secondCount}};
    testing::CountingHost host;
    const std::vector<UnreadFile> found = FindUnreadFiles(files, &tables, &host);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].results, 9000);
    EXPECT_EQ(found[0].lost, static_cast<int64_t>(lost.size()));
    EXPECT_EQ(host.processed, 9000);
    EXPECT_GT(lost.size(), 500u);
    EXPECT_LT(lost.size(), 2000u);
}

TEST(CheckReadBeforePouring, RefusesWhileAFileOfTheSourceFolderIsUnread)
{
    TempDir dir;
    const std::string txt = dir.Write("results.txt", "t\r\n10.000000 (1.0 Mpts)\r\n");
    const std::string bunker = dir.Write("bunker.rst", "");
    const std::string missing = dir.Path("missing/bunker.rst");
    TableFiles read, never, failed;
    read.Read(txt);
    read.Add(bunker);
    failed.Read(bunker);
    failed.Clear();
    const std::string oneUnread = " liegt im Quellordner, wurde aber nicht eingelesen: seine Results fehlen in der "
                                  "Tabelle und stünden nach dem Sichern in keiner Datei.\r\nBitte ";
    struct Case {
        const char* name;
        std::vector<FileOfTable> sources;
        std::string refusal;
    };
    const Case cases[] = {
        {"both read", {{txt, &read}, {bunker, &read}}, ""},
        {"bunker.rst never read, though empty",
         {{txt, &read}, {bunker, &never}},
         "bunker.rst" + oneUnread + "\"bunker.rst\" ankreuzen und \"Daten lesen\"."},
        {"results.txt never read",
         {{txt, &never}, {bunker, &read}},
         "results.txt" + oneUnread + "\"results.txt\" ankreuzen und \"Daten lesen\"."},
        {"bunker.rst whose read failed",
         {{txt, &read}, {bunker, &failed}},
         "bunker.rst" + oneUnread + "\"bunker.rst\" ankreuzen und \"Daten lesen\"."},
        {"bunker.rst never read and not there", {{txt, &read}, {missing, &never}}, ""},
        {"neither read",
         {{txt, &never}, {bunker, &never}},
         "results.txt und bunker.rst liegen im Quellordner, wurden aber nicht eingelesen: ihre Results fehlen in den "
         "Tabellen und stünden nach dem Sichern in keiner Datei.\r\nBitte \"results.txt\" und \"bunker.rst\" "
         "ankreuzen und \"Daten lesen\"."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckReadBeforePouring(c.sources), c.refusal) << c.name;
}

} // namespace
} // namespace kalvimo
