// Reading a file into a file table directly, or only for its figures,
// gives what reading it into WorkTable and moving the results over gives,
// for files that read and for files that fail.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/errors.h"
#include "result_file_helpers.h"
#include "fuzz/plain_lines.h"
#include "core/results/reader.h"

namespace kalvimo {
namespace {

using testing::TempDir;

struct Outcome {
    std::string error; // empty: the read succeeded
    Figures figures{.Count = -7, .Best = 1.5, .Points = 3};
    std::vector<std::string> table; // entries 1..8 of the file table
    std::vector<std::string> work;  // entries 1..8 of WorkTable
};

std::string Entry(const TResult& r)
{
    return r.DesignLine + "|" + r.ScoreLine + "|" + std::to_string(r.Percent) + "|" + std::to_string(r.Points);
}

// The file table and WorkTable start with old entries that a read must
// replace or leave alone.
std::unique_ptr<ResultStore> StoreWithOldEntries()
{
    auto s = std::make_unique<ResultStore>();
    for (int32_t k = 1; k <= 8; ++k) {
        s->Txt.Table[k] = {"old design " + std::to_string(k), "old score", 1.0, 10};
        s->WorkTable[k] = {"scratch " + std::to_string(k), "scratch score", 2.0, 20};
    }
    return s;
}

template <typename Read>
Outcome ReadAndLook(ResultStore& s, Read read)
{
    Outcome o;
    try {
        read(o);
    } catch (const Error& e) {
        o.error = e.what();
    }
    for (int32_t k = 1; k <= 8; ++k) {
        o.table.push_back(Entry(s.Txt.Table[k]));
        o.work.push_back(Entry(s.WorkTable[k]));
    }
    return o;
}

TEST(ReadResultFileInto, GivesWhatReadingThroughWorkTableGives)
{
    const std::string a = "design a\r\n7.123456 (0.5 Mpts)\r\n";
    const std::string b = "design b\r\n12.345678 (123.4 Mpts)\r\n";
    struct Case {
        const char* name;
        std::string bytes;
        bool reads;
    };
    const std::vector<Case> cases = {
        {"three results", a + b + a, true},
        {"odd line count", a + b + "lone line\r\n", true},
        {"empty file", "", true},
        {"lone line only", "only line", true},
        {"LF ends", "design\n7.123456 (0.5 Mpts)\n", true},
        {"bad percentage at result 2", a + "design\r\n7.12x456 (0.5 Mpts)\r\n" + b, false},
        {"bad points at result 3", a + b + "design\r\n7.123456 (0,5x Mpts)\r\n", false},
        {"score line outside the format", a + "design\r\nno score here\r\n", false},
        {"points sum leaves int32", "d\r\n1.000000 (214748364.7 Mpts)\r\nd\r\n1.000000 (0.1 Mpts)\r\n", false},
        {"more results than the table holds", std::string(), false},
    };
    TempDir dir;
    for (const Case& c : cases) {
        std::string bytes = c.bytes;
        if (bytes.empty() && !c.reads)
            for (int32_t k = 0; k <= kTxtCapacity; ++k)
                bytes += a;
        const std::string path = dir.Write("results.txt", bytes);

        auto viaWork = StoreWithOldEntries();
        const Outcome want = ReadAndLook(*viaWork, [&](Outcome& o) {
            ReadResultFile(path, viaWork->WorkTable, viaWork->Txt.Table.Capacity(), o.figures, nullptr);
            MoveFromWorkTable(*viaWork, viaWork->Txt.Table, o.figures.Count);
        });
        auto direct = StoreWithOldEntries();
        const Outcome got = ReadAndLook(
            *direct, [&](Outcome& o) { ReadResultFileInto(path, *direct, direct->Txt.Table, o.figures, nullptr); });

        // Only the figures: the same, with nothing stored unless it fails.
        auto figuresOnly = StoreWithOldEntries();
        const Outcome streamed = ReadAndLook(*figuresOnly, [&](Outcome& o) {
            ReadResultFigures(path, figuresOnly->WorkTable, figuresOnly->Txt.Table.Capacity(), o.figures, nullptr);
        });
        EXPECT_EQ(streamed.error, want.error) << c.name;
        EXPECT_EQ(streamed.figures.Count, want.figures.Count) << c.name;
        EXPECT_EQ(streamed.figures.Points, want.figures.Points) << c.name;
        EXPECT_EQ(streamed.figures.Best, want.figures.Best) << c.name;
        EXPECT_EQ(streamed.table, ReadAndLook(*StoreWithOldEntries(), [](Outcome&) {}).table) << c.name;
        if (!c.reads)
            EXPECT_EQ(streamed.work, want.work) << c.name;
        else
            EXPECT_EQ(streamed.work, ReadAndLook(*StoreWithOldEntries(), [](Outcome&) {}).work) << c.name;

        EXPECT_EQ(got.error, want.error) << c.name;
        EXPECT_EQ(got.error.empty(), c.reads) << c.name;
        EXPECT_EQ(got.figures.Count, want.figures.Count) << c.name;
        EXPECT_EQ(got.figures.Points, want.figures.Points) << c.name;
        EXPECT_EQ(got.figures.Best, want.figures.Best) << c.name;
        EXPECT_EQ(got.table, want.table) << c.name;
        if (c.reads) {
            // Straight into the file table: WorkTable's records were not
            // used (beyond the lone line, which is kept there as before).
            const bool odd = bytes.find("lone") != std::string::npos || bytes == "only line";
            for (int32_t k = 1; k <= 8; ++k) {
                const auto i = static_cast<size_t>(k - 1);
                if (odd && k == want.figures.Count + 1)
                    EXPECT_EQ(got.work[i], want.work[i]) << c.name;
                else
                    EXPECT_EQ(got.work[i], Entry(StoreWithOldEntries()->WorkTable[k])) << c.name << " " << k;
            }
        } else {
            EXPECT_EQ(got.work, want.work) << c.name;
        }
    }
}

// The figures-only read takes the file kFiguresChunk bytes at a time: line
// ends right before, at and after the end of a piece, a score line cut by
// it, a line longer than two pieces, files of several pieces with random
// line ends, an error and too many results in a later piece. Each gives
// what the read into WorkTable gives: figures, line count, the error and
// WorkTable's entries.
TEST(ReadResultFigures, GivesTheWholeReadsFiguresAcrossItsPieces)
{
    const std::string score = "7.123456 (0.5 Mpts)";
    const size_t piece = kFiguresChunk;
    struct Case {
        std::string name;
        std::string bytes;
        bool reads = true;
    };
    std::vector<Case> cases;
    for (const std::string end : {"\r\n", "\r", "\n"}) {
        for (int shift = -24; shift <= 3; ++shift) {
            std::string bytes = std::string(piece + static_cast<size_t>(shift) - 1, 'x') + end + score + end;
            bytes += "design" + end + "12.345678 (123.4 Mpts)" + (shift % 2 == 0 ? end : "");
            if (shift % 3 == 0)
                bytes += (shift % 2 == 0 ? "" : end) + "lone";
            const std::string name =
                "end " + std::to_string(end.size()) + "/" + std::to_string(end[0]) + " shift " + std::to_string(shift);
            cases.push_back({"design line " + name, bytes});
            // The piece ends in a score line, and every line reads as a
            // score line: a line end taken wrongly would pair them anew
            // without an error.
            std::string scores = "d" + end + "1.000000 (1.0 Mpts)";
            scores += std::string(piece + static_cast<size_t>(shift) - 1 - scores.size(), 'x') + end;
            scores += "2.000000 (2.0 Mpts)" + end + "3.000000 (3.0 Mpts)" + end;
            cases.push_back({"score line " + name, scores});
        }
    }
    cases.push_back({"a line of two and a half pieces",
                     "d\n" + score + "\n" + std::string(piece * 5 / 2, 'y') + "\r\n" + score + "\r\n"});
    std::mt19937 random(5);
    std::string several;
    const std::string ends[] = {"\n", "\r\n", "\r"};
    for (int k = 1; several.size() < 3 * piece; ++k) {
        several += std::string(1 + random() % 300, 'd') + ends[random() % 3];
        several += std::to_string(k % 10) + ".654321 (" + std::to_string(k % 1000) + ".5 Mpts)" + ends[random() % 3];
    }
    cases.push_back({"three pieces, random line ends", several});
    std::string bad = several;
    bad.replace(bad.find(".654321", 2 * piece), 7, ".6x4321");
    cases.push_back({"a bad percentage in the third piece", bad, false});
    std::string many;
    for (int32_t k = 0; k <= kTxtCapacity; ++k)
        many += std::string(piece / static_cast<size_t>(kTxtCapacity) * 2, 'm') + "\n" + score + "\n";
    cases.push_back({"more results than the table holds", many, false});

    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.Write("results.txt", c.bytes);
        int64_t wantLines = -1, gotLines = -1;
        auto viaWork = StoreWithOldEntries();
        const Outcome want = ReadAndLook(*viaWork, [&](Outcome& o) {
            wantLines =
                ReadResultFile(path, viaWork->WorkTable, viaWork->Txt.Table.Capacity(), o.figures, nullptr).Lines;
        });
        auto figuresOnly = StoreWithOldEntries();
        const Outcome got = ReadAndLook(*figuresOnly, [&](Outcome& o) {
            gotLines =
                ReadResultFigures(path, figuresOnly->WorkTable, figuresOnly->Txt.Table.Capacity(), o.figures, nullptr)
                    .Lines;
        });
        EXPECT_EQ(want.error.empty(), c.reads) << want.error;
        EXPECT_EQ(got.error, want.error);
        EXPECT_EQ(got.figures.Count, want.figures.Count);
        EXPECT_EQ(got.figures.Points, want.figures.Points);
        EXPECT_EQ(got.figures.Best, want.figures.Best);
        if (want.error.empty())
            EXPECT_EQ(gotLines, wantLines);
        else
            EXPECT_EQ(got.work, want.work);
    }
}

// The streamed results are the whole-file read's: the two lines of each
// result as a plain byte-by-byte split cuts the file, with line ends right
// before, at and after the end of a piece, a CR LF cut by it, a result
// longer than a piece, and a last line that belongs to no result. A call
// that returns false ends the stream there.
TEST(StreamResults, HandsEveryResultsTwoLinesAcrossThePieces)
{
    const size_t piece = kFiguresChunk;
    std::vector<std::pair<std::string, std::string>> cases = {
        {"empty file", ""},
        {"lone line only", "only line"},
        {"lone line after a result", "d\r\n1.000000 (1.0 Mpts)\r\nlone\r\n"},
        {"empty lines", "\r\n\r\n\n\n"},
        {"a result of two and a half pieces", "d\n" + std::string(piece * 5 / 2, 's') + "\r\nd2\rs2"},
    };
    for (const std::string end : {"\r\n", "\r", "\n"}) {
        for (int shift = -3; shift <= 3; ++shift) {
            std::string bytes = std::string(piece + static_cast<size_t>(shift) - 1, 'x') + end + "score a" + end;
            bytes += "design b" + end + "score b" + (shift % 2 == 0 ? end : "");
            cases.push_back(
                {"end " + std::to_string(end[0]) + "/" + std::to_string(end.size()) + " shift " + std::to_string(shift),
                 bytes});
        }
    }
    TempDir dir;
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        std::vector<std::string> expected;
        const std::vector<std::string> lines = fuzz::PlainLines(bytes);
        for (size_t k = 0; k + 1 < lines.size(); k += 2)
            expected.push_back(lines[k] + "|" + lines[k + 1]);
        const std::string path = dir.Write("results.dat", bytes);
        std::vector<std::string> got;
        EXPECT_TRUE(StreamResults(path, [&](std::string_view design, std::string_view score) {
            got.push_back(std::string(design) + "|" + std::string(score));
            return true;
        }));
        EXPECT_EQ(got, expected);
        if (expected.size() < 2)
            continue;
        got.clear();
        EXPECT_FALSE(StreamResults(path, [&](std::string_view design, std::string_view score) {
            got.push_back(std::string(design) + "|" + std::string(score));
            return false;
        }));
        EXPECT_EQ(got, std::vector<std::string>{expected.front()});
    }
}

} // namespace
} // namespace kalvimo
