// Merging a result file into a table: every new pair of lines appended in the
// file's order, every pair already there counted as skipped, the figures
// those of a read of the merged file, and a refused merge changing nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/numbers/convert.h"
#include "core/results/merge.h"
#include "core/results/reader.h"
#include "core/results/writer.h"
#include "result_file_helpers.h"
#include "tools/fixtures.h"

namespace kalvimo {
namespace {

using testing::CountingHost;
using testing::TempDir;

const std::string S1 = "7.123456 (0.5 Mpts)";
const std::string S2 = "12.345678 (123.4 Mpts)";
const std::string S3 = "9.000001 (4.0 Mpts)";

// A table with its figures, as a read leaves it.
struct Table {
    explicit Table(int32_t capacity) : table(capacity) {}
    ResultTable table;
    Figures figures;
};

// The pairs of table[1..figures.Count], "design|score".
std::vector<std::string> Pairs(const Table& t)
{
    std::vector<std::string> pairs;
    for (int32_t k = 1; k <= t.figures.Count; ++k)
        pairs.push_back(t.table[k].DesignLine + "|" + t.table[k].ScoreLine);
    return pairs;
}

// Everything a merge may change: the figures and the entries up to two
// beyond the count, with their numbers.
std::vector<std::string> Everything(const Table& t)
{
    std::vector<std::string> all{std::to_string(t.figures.Count) + " " + std::to_string(t.figures.Points) + " " +
                                 FormatGeneral(t.figures.Best)};
    for (int32_t k = 1; k <= std::min(t.table.Capacity(), t.figures.Count + 2); ++k)
        all.push_back(t.table[k].DesignLine + "|" + t.table[k].ScoreLine + "|" + std::to_string(t.table[k].Percent) +
                      "|" + std::to_string(t.table[k].Points));
    return all;
}

// The figures of the file that saving the table writes, read back.
void ExpectFiguresOfItsFile(const Table& t, const TempDir& dir)
{
    StringSink sink;
    WriteResults(t.table, t.figures.Count, sink, nullptr);
    ResultTable back(t.table.Capacity());
    Figures read{.Count = -1};
    ReadResultFile(dir.Write("saved.dat", sink.bytes), back, back.Capacity(), read, nullptr);
    EXPECT_EQ(t.figures.Count, read.Count);
    EXPECT_EQ(t.figures.Points, read.Points);
    EXPECT_EQ(t.figures.Best, read.Best);
}

std::string R(const std::string& design, const std::string& score) { return design + "\r\n" + score + "\r\n"; }

TEST(MergeTest, TableOfCases)
{
    struct Merge {
        std::string name;  // of the file merged
        std::string bytes; // "<folder>": a folder of that name
        int32_t added = 0, skipped = 0;
        std::string error; // part of the refusal; empty: the merge goes ahead
    };
    const auto Ok = [](std::string name, std::string bytes, int32_t added, int32_t skipped) {
        return Merge{std::move(name), std::move(bytes), added, skipped, {}};
    };
    const auto Refused = [](std::string name, std::string bytes, std::string error) {
        return Merge{std::move(name), std::move(bytes), 0, 0, std::move(error)};
    };
    struct Case {
        const char* name;
        std::string table; // the file the table was read from
        std::vector<Merge> merges;
        std::vector<std::string> pairs; // the table at the end
        int32_t capacity = 100;
    };
    const Case cases[] = {
        {"disjoint files",
         R("a1", S1) + R("a2", S2),
         {Ok("b.dat", R("b1", S3) + R("b2", S1), 2, 0)},
         {"a1|" + S1, "a2|" + S2, "b1|" + S3, "b2|" + S1}},
        {"overlaps: only the new ones, in the file's order",
         R("a1", S1) + R("a2", S2),
         {Ok("b.dat", R("a2", S2) + R("b1", S3) + R("a1", S1) + R("b0", S2), 2, 2)},
         {"a1|" + S1, "a2|" + S2, "b1|" + S3, "b0|" + S2}},
        {"a file merged twice adds nothing the second time",
         R("a1", S1),
         {Ok("b.dat", R("b1", S2) + R("b2", S3), 2, 0), Ok("b.dat", R("b1", S2) + R("b2", S3), 0, 2)},
         {"a1|" + S1, "b1|" + S2, "b2|" + S3}},
        {"same score line under another design line is another result",
         R("a1", S1),
         {Ok("b.dat", R("b1", S1) + R("a1", S2), 2, 0)},
         {"a1|" + S1, "b1|" + S1, "a1|" + S2}},
        {"only the exact bytes match",
         R("a1", S1),
         {Ok("b.dat", R("a1 ", S1) + R("a1", S1 + " ") + R("A1", S1), 3, 0)},
         {"a1|" + S1, "a1 |" + S1, "a1|" + S1 + " ", "A1|" + S1}},
        {"a result the file itself repeats is taken once",
         "",
         {Ok("b.dat", R("b1", S1) + R("b2", S2) + R("b1", S1), 2, 1)},
         {"b1|" + S1, "b2|" + S2}},
        {"the table's own repeats stay",
         R("a1", S1) + R("a1", S1),
         {Ok("b.dat", R("a1", S1) + R("b1", S2), 1, 1)},
         {"a1|" + S1, "a1|" + S1, "b1|" + S2}},
        {"lone CR line ends",
         R("a1", S1) + R("a2", S2),
         {Ok("b.dat", "a2\r" + S2 + "\rb1\r" + S3 + "\r", 1, 1)},
         {"a1|" + S1, "a2|" + S2, "b1|" + S3}},
        {"LF line ends",
         R("a1", S1),
         {Ok("b.dat", "a1\n" + S1 + "\nb1\n" + S3 + "\n", 1, 1)},
         {"a1|" + S1, "b1|" + S3}},
        {"a last line without line end, in the table's file and in the merged one",
         "a1\r\n" + S1,
         {Ok("b.dat", R("a1", S1) + "b1\r\n" + S2, 1, 1)},
         {"a1|" + S1, "b1|" + S2}},
        {"an empty file adds nothing", R("a1", S1), {Ok("b.dat", "", 0, 0)}, {"a1|" + S1}},
        {"capacity reached exactly",
         R("a1", S1) + R("a2", S2),
         {Ok("b.dat", R("a1", S1) + R("b1", S3), 1, 1)},
         {"a1|" + S1, "a2|" + S2, "b1|" + S3},
         3},
        {"capacity passed by one",
         R("a1", S1) + R("a2", S2),
         {Refused("b.dat", R("a1", S1) + R("b1", S3) + R("b2", S3),
                  "Mit b.dat hätte die Tabelle 4 Results, Platz ist nur für 3. Es wurde nichts hinzugefügt.")},
         {"a1|" + S1, "a2|" + S2},
         3},
        {"a file with more results than the table holds, as the reader refuses it",
         "",
         {Refused("b.dat", R("b1", S1) + R("b2", S1) + R("b3", S1) + R("b4", S1),
                  "b.dat enthält 4 Results, Platz ist nur für 3.")},
         {},
         3},
        {"an unreadable second file leaves everything as the first left it",
         R("a1", S1),
         {Ok("b.dat", R("b1", S2), 1, 0), Refused("c.dat", R("c1", S3) + R("c2", "12.000000 (1.0 Mpts"),
                                                  "Ungültige Punktezeile in c.dat, Result 2: '12.000000 (1.0 Mpts'")},
         {"a1|" + S1, "b1|" + S2}},
        {"a score line that does not convert",
         R("a1", S1),
         {Refused("c.dat", R("c1", "1x.000000 (1.0 Mpts)"), "Fehler in c.dat, Result 1: '1x,000000'")},
         {"a1|" + S1}},
        {"an odd line count: the last line belongs to no result",
         R("a1", S1),
         {Refused("c.dat", R("c1", S2) + "c2\r\n", "c.dat hat eine ungerade Zahl von Zeilen (3)")},
         {"a1|" + S1}},
        {"not a regular file", R("a1", S1), {Refused("results.dat", "<folder>", "results.dat")}, {"a1|" + S1}},
        {"a points sum beyond int32",
         R("a1", "12.000000 (200000000.0 Mpts)"),
         {Refused("c.dat", R("c1", "12.000000 (10000000.0 Mpts)") + R("c2", "12.000000 (10000000.0 Mpts)"),
                  "Fehler in c.dat, Result 2: Integer-Überlauf")},
         {"a1|12.000000 (200000000.0 Mpts)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        Table t(c.capacity);
        ReadResultFile(dir.Write("a.dat", c.table), t.table, c.capacity, t.figures, nullptr);
        for (const Merge& m : c.merges) {
            SCOPED_TRACE(m.name);
            std::string path = dir.Path(m.name);
            if (m.bytes == "<folder>")
                std::filesystem::create_directory(path);
            else
                dir.Write(m.name, m.bytes);
            const std::vector<std::string> before = Everything(t);
            CountingHost host;
            try {
                const MergeOutcome o = MergeResultFile(t.table, t.figures, path, &host);
                EXPECT_TRUE(m.error.empty()) << "not refused";
                EXPECT_EQ(o.Added, m.added);
                EXPECT_EQ(o.Skipped, m.skipped);
                EXPECT_EQ(o.Changed(), m.added > 0);
            } catch (const Error& e) {
                EXPECT_FALSE(m.error.empty()) << e.what();
                EXPECT_NE(std::string(e.what()).find(m.error), std::string::npos) << e.what();
                EXPECT_EQ(Everything(t), before);
            }
        }
        EXPECT_EQ(Pairs(t), c.pairs);
        ExpectFiguresOfItsFile(t, dir);
    }
}

// The file tables of the store take what their files take: 500000 results
// for results.dat, 100000 for the others, exactly and not one more.
TEST(MergeTest, StoreTablesTakeTheirCapacityAndNotOneMore)
{
    TempDir dir;
    auto store = std::make_unique<ResultStore>();
    struct Kind {
        ResultFileKind kind;
        ResultTable& table;
        Figures& figures;
    };
    ResultStore& s = *store;
    const Kind kinds[] = {
        {ResultFileKind::Dat, s.Dat.Table, s.Dat.Figures},
        {ResultFileKind::Txt, s.Txt.Table, s.Txt.Figures},
        {ResultFileKind::Bunker, s.Bunker.Table, s.Bunker.Figures},
    };
    for (const Kind& k : kinds) {
        const std::string name = NameOfKind(k.kind);
        SCOPED_TRACE(name);
        const int32_t capacity = k.table.Capacity();
        fixtures::Options o;
        o.count = capacity - 1;
        o.designLength = 16;
        const std::string own = fixtures::GenerateResultFile(o);
        std::filesystem::create_directories(dir.Path("a"));
        std::filesystem::create_directories(dir.Path("b"));
        std::filesystem::create_directories(dir.Path("c"));
        ReadResultFile(dir.Write("a/" + name, own), k.table, capacity, k.figures, nullptr);
        ASSERT_EQ(k.figures.Count, capacity - 1);
        // The table's first result and one new one: exactly full.
        const std::string first = own.substr(0, own.find("\r\n", own.find("\r\n") + 2) + 2);
        MergeOutcome m = MergeResultFileInto(s, k.kind, dir.Write("b/" + name, first + R("new", S1)), nullptr);
        EXPECT_EQ(m.Added, 1);
        EXPECT_EQ(m.Skipped, 1);
        EXPECT_EQ(k.figures.Count, capacity);
        const int32_t points = k.figures.Points;
        try {
            MergeResultFileInto(s, k.kind, dir.Write("c/" + name, R("one more", S1)), nullptr);
            ADD_FAILURE() << "not refused";
        } catch (const CapacityError& e) {
            EXPECT_EQ(std::string(e.what()), "Mit " + name + " hätte die Tabelle " + std::to_string(capacity + 1) +
                                                 " Results, Platz ist nur für " + std::to_string(capacity) +
                                                 ". Es wurde nichts hinzugefügt.");
        }
        EXPECT_EQ(k.figures.Count, capacity);
        EXPECT_EQ(k.figures.Points, points);
        EXPECT_EQ(k.table[capacity].DesignLine, "new");
        k.table.ReleaseAll();
        k.figures.Count = 0;
    }
}

// A merge never moves results between the kinds of file; a changed
// results.dat table forgets the duplicates of its last scan.
TEST(MergeTest, OnlyTheSameKindOfFileAndAChangedResultsDatIsNoLongerScanned)
{
    TempDir dir;
    auto store = std::make_unique<ResultStore>();
    ResultStore& s = *store;
    std::filesystem::create_directories(dir.Path("b"));
    const std::string txt = dir.Write("b/results.txt", R("t1", S1));
    const std::string bunker = dir.Write("b/bunker.rst", R("u1", S1));
    const std::string dat = dir.Write("b/all.dat", R("d1", S1));
    struct Refusal {
        ResultFileKind into;
        std::string path;
    };
    for (const Refusal& r : {Refusal{ResultFileKind::Dat, txt}, Refusal{ResultFileKind::Dat, bunker},
                             Refusal{ResultFileKind::Txt, bunker}, Refusal{ResultFileKind::Txt, dat},
                             Refusal{ResultFileKind::Bunker, txt}, Refusal{ResultFileKind::Bunker, dat}}) {
        SCOPED_TRACE(r.path);
        try {
            MergeResultFileInto(s, r.into, r.path, nullptr);
            ADD_FAILURE() << "not refused";
        } catch (const FormatError& e) {
            EXPECT_EQ(std::string(e.what()), OtherKindMessage(r.path, r.into));
            EXPECT_NE(std::string(e.what()).find(std::string("das Ziel eine ") + NameOfKind(r.into)),
                      std::string::npos);
        }
        EXPECT_EQ(s.Dat.Figures.Count + s.Txt.Figures.Count + s.Bunker.Figures.Count, 0);
    }
    EXPECT_EQ(MergeResultFileInto(s, ResultFileKind::Txt, txt, nullptr).Added, 1);
    EXPECT_EQ(MergeResultFileInto(s, ResultFileKind::Bunker, bunker, nullptr).Added, 1);
    EXPECT_EQ(s.Txt.Table[1].DesignLine, "t1");
    EXPECT_EQ(s.Bunker.Table[1].DesignLine, "u1");

    s.DupCount = 3; // as a scan left it
    s.Dat.Ranked = Ranked::ByPoints;
    s.Dat.Unsaved = false;
    EXPECT_EQ(MergeResultFileInto(s, ResultFileKind::Dat, dat, nullptr).Added, 1);
    EXPECT_EQ(s.DupCount, 0);
    // No longer ranked, and changed until it is saved.
    EXPECT_EQ(s.Dat.Ranked, Ranked::No);
    EXPECT_TRUE(s.Dat.Unsaved);
    s.DupCount = 3;
    s.Dat.Ranked = Ranked::ByPercent;
    s.Dat.Unsaved = false;
    EXPECT_EQ(MergeResultFileInto(s, ResultFileKind::Dat, dat, nullptr).Added, 0);
    EXPECT_EQ(s.DupCount, 3) << "a merge that added nothing leaves the table as it was";
    EXPECT_EQ(s.Dat.Ranked, Ranked::ByPercent);
    EXPECT_FALSE(s.Dat.Unsaved);
}

// Any list of generated files merged into an empty table gives the distinct
// pairs of them all in the order they were first seen, with the figures of
// a read of that file; merging every file once more adds nothing.
TEST(MergeTest, MergedFilesGiveTheirDistinctPairsInFirstSeenOrderAndMergingAgainAddsNothing)
{
    std::mt19937 random(20261225);
    const auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // Few designs and few scores: pairs repeat within a file and across
    // files, and scores repeat under other designs.
    const auto score = [&] {
        char text[64];
        std::snprintf(text, sizeof text, "%d.%06d (%d.%d Mpts)", 1 + below(3), below(3), below(4), below(10));
        return std::string(text);
    };
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        TempDir dir;
        const int designs = 1 + below(12);
        std::vector<std::string> paths;
        std::vector<std::string> expected;
        for (int f = 0, files = 1 + below(5); f < files; ++f) {
            const char* const ends[] = {"\r\n", "\n", "\r"};
            const std::string end = ends[below(3)];
            std::string bytes;
            for (int r = 0, results = below(15); r < results; ++r) {
                const std::string design = "design " + std::to_string(below(designs));
                const std::string s = score();
                bytes += design + end + s + end;
                const std::string pair = design + "|" + s;
                if (std::find(expected.begin(), expected.end(), pair) == expected.end())
                    expected.push_back(pair);
            }
            if (!bytes.empty() && below(2))
                bytes.resize(bytes.size() - end.size()); // the last line without its line end
            paths.push_back(dir.Write("f" + std::to_string(f) + ".dat", bytes));
        }
        Table t(1000);
        int32_t added = 0;
        for (const std::string& path : paths)
            added += MergeResultFile(t.table, t.figures, path, nullptr).Added;
        EXPECT_EQ(Pairs(t), expected);
        EXPECT_EQ(added, t.figures.Count);
        ExpectFiguresOfItsFile(t, dir);

        const std::vector<std::string> merged = Everything(t);
        for (const std::string& path : paths) {
            const MergeOutcome again = MergeResultFile(t.table, t.figures, path, nullptr);
            EXPECT_EQ(again.Added, 0);
            EXPECT_FALSE(again.Changed());
        }
        EXPECT_EQ(Everything(t), merged);
    }
}

// The appended results keep only what they use of a large file's bytes.
TEST(MergeTest, AFewResultsOfALargeFileKeepOnlyTheirOwnBytes)
{
    TempDir dir;
    fixtures::Options o;
    o.count = 20000;
    const std::string big = fixtures::GenerateResultFile(o);
    // The table holds all but the last result of the large file already.
    const size_t lastResult = big.rfind("\r\n", big.rfind("\r\n", big.size() - 3) - 1) + 2;
    Table t(o.count);
    ReadResultFile(dir.Write("a.dat", big.substr(0, lastResult)), t.table, o.count, t.figures, nullptr);
    ASSERT_EQ(t.figures.Count, o.count - 1);
    const size_t bytesBefore = blocks::LiveBytes();
    EXPECT_EQ(MergeResultFile(t.table, t.figures, dir.Write("big.dat", big), nullptr).Added, 1);
    EXPECT_EQ(t.figures.Count, o.count);
    EXPECT_EQ(t.table[o.count].DesignLine + "\r\n" + t.table[o.count].ScoreLine + "\r\n", big.substr(lastResult));
    EXPECT_LT(blocks::LiveBytes(), bytesBefore + big.size() / 2) << "the merged file's bytes are held whole";
}

} // namespace
} // namespace kalvimo
