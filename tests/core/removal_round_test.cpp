#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "ranking/duplicates.h"
#include "ranking/rank_table.h"
#include "ranking/removal.h"

namespace kalvimo {
namespace {

struct Entry {
    std::string design;
    std::string score;
    double percent;
    int32_t points;
};

class RemovalRoundTest : public ::testing::Test {
protected:
    // Fills results.dat, ranks it by points and scans it, as the sort command does.
    void ReadAndRank(const std::vector<Entry>& entries)
    {
        s->DatCount = static_cast<int32_t>(entries.size());
        s->DatPoints = 0;
        for (int32_t k = 1; k <= s->DatCount; ++k) {
            const Entry& e = entries[static_cast<size_t>(k - 1)];
            s->DatTable[k] = TResult{e.design, e.score, e.percent, e.points};
            s->DatPoints += e.points;
            s->DatBest = std::max(s->DatBest, e.percent);
        }
        RankTable(*s, s->DatTable, s->DatCount, SortKey::Points, nullptr);
        FindDuplicates(*s, DupKey::Points);
    }
    std::vector<std::string> DatDesigns() const
    {
        std::vector<std::string> out;
        for (int32_t k = 1; k <= s->DatCount; ++k)
            out.push_back(s->DatTable[k].DesignLine);
        return out;
    }
    // Collects what the writer is given, with the points DatTable held meanwhile.
    DupWriter Collector()
    {
        return [this](const ResultTable& dups, int32_t m) {
            for (int32_t k = 1; k <= m; ++k)
                written.push_back(dups[k].DesignLine);
            datPointsWhileWriting = 0;
            for (int32_t k = 1; k <= s->DatCount; ++k)
                datPointsWhileWriting += s->DatTable[k].Points;
        };
    }
    std::unique_ptr<ResultStore> s = std::make_unique<ResultStore>();
    std::vector<std::string> written;
    int64_t datPointsWhileWriting = -1;
};

// Only the recorded duplicates leave, also where other results are worth 0
// points and tie with them once they are taken out.
TEST_F(RemovalRoundTest, DropsExactlyTheRecordedDuplicatesAfterWritingThem)
{
    ReadAndRank({{"z1", "0a", 12.0, 0},
                 {"a1", "sa", 9.5, 50},
                 {"z2", "0b", 3.0, 0},
                 {"a2", "sa", 9.5, 50},
                 {"b1", "sb", 11.0, 30},
                 {"b2", "sb", 11.0, 30},
                 {"c1", "sc", 10.0, 40}});
    ASSERT_EQ(s->DupCount, 2);

    const RemovalRound round = RemoveDuplicatesRound(*s, Collector(), nullptr);

    EXPECT_EQ(written, (std::vector<std::string>{"a2", "b2"}));
    EXPECT_EQ(datPointsWhileWriting, 200); // nothing had changed yet
    EXPECT_EQ(round.removed, 2);
    EXPECT_EQ(round.removedPoints, 80);
    const std::vector<std::string> left = DatDesigns();
    EXPECT_EQ(std::vector<std::string>(left.begin(), left.begin() + 3), (std::vector<std::string>{"a1", "c1", "b1"}));
    EXPECT_EQ(std::set<std::string>(left.begin() + 3, left.end()), (std::set<std::string>{"z1", "z2"}));
    EXPECT_EQ(s->DatCount, 5);
    EXPECT_EQ(s->DatPoints, 120);
    EXPECT_DOUBLE_EQ(s->DatBest, 12.0);
    EXPECT_EQ(s->DupCount, 0);
}

TEST_F(RemovalRoundTest, AWriterThatFailsLeavesTheTableAsItWas)
{
    ReadAndRank({{"a1", "sa", 9.5, 50}, {"a2", "sa", 9.5, 50}, {"c1", "sc", 10.0, 40}});
    const std::vector<std::string> before = DatDesigns();
    EXPECT_THROW(RemoveDuplicatesRound(
                     *s, [](const ResultTable&, int32_t) { throw std::runtime_error("disk full"); }, nullptr),
                 std::runtime_error);
    EXPECT_EQ(DatDesigns(), before);
    EXPECT_EQ(s->DatTable[2].Points, 50);
    EXPECT_EQ(s->DatPoints, 140);
    EXPECT_EQ(s->DupCount, 1);
}

// 100 score lines four times each: the first round takes 250, the fresh scan
// of the table left finds the other 50, the second round takes those, and
// every result is in exactly one place.
TEST_F(RemovalRoundTest, RoundsOfAtMost250UntilNoDuplicateIsLeft)
{
    std::vector<Entry> entries;
    for (int copy = 0; copy < 4; ++copy)
        for (int k = 0; k < 100; ++k)
            entries.push_back({"s" + std::to_string(k) + "c" + std::to_string(copy), "score" + std::to_string(k),
                               10.0 + k * 0.01, k + 1});
    ReadAndRank(entries);
    ASSERT_EQ(s->DupCount, 300);

    EXPECT_EQ(RemoveDuplicatesRound(*s, Collector(), nullptr).removed, 250);
    EXPECT_EQ(s->DupCount, 50);
    EXPECT_EQ(RemoveDuplicatesRound(*s, Collector(), nullptr).removed, 50);
    EXPECT_EQ(s->DupCount, 0);
    EXPECT_EQ(RemoveDuplicatesRound(*s, Collector(), nullptr).removed, 0);

    EXPECT_EQ(written.size(), 300u);
    EXPECT_EQ(s->DatCount, 100);
    EXPECT_EQ(s->DatPoints, 5050);
    std::multiset<std::string> all(written.begin(), written.end());
    for (const std::string& d : DatDesigns())
        all.insert(d);
    EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), 400u);
    EXPECT_EQ(all.size(), 400u);
}

} // namespace
} // namespace kalvimo
