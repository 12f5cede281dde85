// Reading a file into a file table directly, or only for its figures,
// gives what reading it into WorkTable and moving the results over gives,
// for files that read and for files that fail.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "errors.h"
#include "result_file_helpers.h"
#include "results/reader.h"

namespace kalvimo {
namespace {

using testing::TempDir;

struct Outcome {
    std::string error; // empty: the read succeeded
    int32_t count = -7;
    int32_t sum = 3;
    double best = 1.5;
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
        s->TxtTable[k] = {"old design " + std::to_string(k), "old score", 1.0, 10};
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
        o.table.push_back(Entry(s.TxtTable[k]));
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
            ReadResultFile(path, viaWork->WorkTable, viaWork->TxtTable.Capacity(), o.count, o.sum, o.best, nullptr);
            MoveFromWorkTable(*viaWork, viaWork->TxtTable, o.count);
        });
        auto direct = StoreWithOldEntries();
        const Outcome got = ReadAndLook(*direct, [&](Outcome& o) {
            ReadResultFileInto(path, *direct, direct->TxtTable, o.count, o.sum, o.best, nullptr);
        });

        // Only the figures: the same, with nothing stored unless it fails.
        auto figuresOnly = StoreWithOldEntries();
        const Outcome figures = ReadAndLook(*figuresOnly, [&](Outcome& o) {
            ReadResultFigures(path, figuresOnly->WorkTable, figuresOnly->TxtTable.Capacity(), o.count, o.sum, o.best,
                              nullptr);
        });
        EXPECT_EQ(figures.error, want.error) << c.name;
        EXPECT_EQ(figures.count, want.count) << c.name;
        EXPECT_EQ(figures.sum, want.sum) << c.name;
        EXPECT_EQ(figures.best, want.best) << c.name;
        EXPECT_EQ(figures.table, ReadAndLook(*StoreWithOldEntries(), [](Outcome&) {}).table) << c.name;
        if (!c.reads)
            EXPECT_EQ(figures.work, want.work) << c.name;
        else
            EXPECT_EQ(figures.work, ReadAndLook(*StoreWithOldEntries(), [](Outcome&) {}).work) << c.name;

        EXPECT_EQ(got.error, want.error) << c.name;
        EXPECT_EQ(got.error.empty(), c.reads) << c.name;
        EXPECT_EQ(got.count, want.count) << c.name;
        EXPECT_EQ(got.sum, want.sum) << c.name;
        EXPECT_EQ(got.best, want.best) << c.name;
        EXPECT_EQ(got.table, want.table) << c.name;
        if (c.reads) {
            // Straight into the file table: WorkTable's records were not
            // used (beyond the lone line, which is kept there as before).
            const bool odd = bytes.find("lone") != std::string::npos || bytes == "only line";
            for (int32_t k = 1; k <= 8; ++k) {
                const auto i = static_cast<size_t>(k - 1);
                if (odd && k == want.count + 1)
                    EXPECT_EQ(got.work[i], want.work[i]) << c.name;
                else
                    EXPECT_EQ(got.work[i], Entry(StoreWithOldEntries()->WorkTable[k])) << c.name << " " << k;
            }
        } else {
            EXPECT_EQ(got.work, want.work) << c.name;
        }
    }
}

} // namespace
} // namespace kalvimo
