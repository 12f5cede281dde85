#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/ranking/duplicates.h"
#include "core/ranking/rank_table.h"
#include "core/ranking/removal.h"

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
        s->Dat.Figures.Count = static_cast<int32_t>(entries.size());
        s->Dat.Figures.Points = 0;
        for (int32_t k = 1; k <= s->Dat.Figures.Count; ++k) {
            const Entry& e = entries[static_cast<size_t>(k - 1)];
            s->Dat.Table[k] = TResult{e.design, e.score, e.percent, e.points};
            s->Dat.Figures.Points += e.points;
            s->Dat.Figures.Best = std::max(s->Dat.Figures.Best, e.percent);
        }
        RankTable(*s, s->Dat.Table, s->Dat.Figures.Count, SortKey::Points, nullptr);
        FindDuplicates(*s, DupKey::Points);
    }
    std::vector<std::string> DatDesigns() const
    {
        std::vector<std::string> out;
        for (int32_t k = 1; k <= s->Dat.Figures.Count; ++k)
            out.push_back(s->Dat.Table[k].DesignLine);
        return out;
    }
    // Collects what the writer is given, with the points Dat.Table held meanwhile.
    DupWriter Collector()
    {
        return [this](const ResultTable& dups, int32_t m) {
            for (int32_t k = 1; k <= m; ++k)
                written.push_back(dups[k].DesignLine);
            datPointsWhileWriting = 0;
            for (int32_t k = 1; k <= s->Dat.Figures.Count; ++k)
                datPointsWhileWriting += s->Dat.Table[k].Points;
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
    EXPECT_EQ(s->Dat.Figures.Count, 5);
    EXPECT_EQ(s->Dat.Figures.Points, 120);
    EXPECT_DOUBLE_EQ(s->Dat.Figures.Best, 12.0);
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
    EXPECT_EQ(s->Dat.Table[2].Points, 50);
    EXPECT_EQ(s->Dat.Figures.Points, 140);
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
    EXPECT_EQ(s->Dat.Figures.Count, 100);
    EXPECT_EQ(s->Dat.Figures.Points, 5050);
    std::multiset<std::string> all(written.begin(), written.end());
    for (const std::string& d : DatDesigns())
        all.insert(d);
    EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), 400u);
    EXPECT_EQ(all.size(), 400u);
}

// All rounds at once give what the rounds one by one give: the same results
// removed in the same order, the same table left, the same figures. Tables
// with many ties of points between different lines, all scores equal, lines
// repeated many times, results worth 0, and one with a result below 0 (which
// goes through the rounds themselves).
TEST(RemoveAllDuplicates, GivesWhatTheRoundsOneByOneGive)
{
    std::mt19937 rng(2323);
    for (int trial = 0; trial < 60; ++trial) {
        const int shape = trial % 5;
        const auto n = std::uniform_int_distribution<int32_t>(1, trial < 50 ? 400 : 4000)(rng);
        const int32_t lines = std::max(1, n / std::uniform_int_distribution<int32_t>(1, 8)(rng));
        SCOPED_TRACE("trial " + std::to_string(trial) + " n " + std::to_string(n) + " shape " + std::to_string(shape));
        std::vector<int32_t> linePoints(static_cast<size_t>(lines));
        for (int32_t& p : linePoints)
            p = shape == 1 ? 40 : std::uniform_int_distribution<int32_t>(shape == 2 ? 0 : 1, 5)(rng);
        if (shape == 3)
            linePoints[0] = -3;
        auto one = std::make_unique<ResultStore>();
        auto all = std::make_unique<ResultStore>();
        auto once = std::make_unique<ResultStore>(); // scanned by the removal itself
        for (ResultStore* s : {one.get(), all.get(), once.get()})
            s->Dat.Figures.Count = n;
        for (int32_t k = 1; k <= n; ++k) {
            // Skewed: the first lines repeat most.
            const auto line = std::min(std::uniform_int_distribution<int32_t>(0, lines - 1)(rng),
                                       std::uniform_int_distribution<int32_t>(0, lines - 1)(rng));
            const TResult r{"d" + std::to_string(k), "s" + std::to_string(line), static_cast<double>(line % 7) + 0.5,
                            linePoints[static_cast<size_t>(line)]};
            for (ResultStore* s : {one.get(), all.get(), once.get()}) {
                s->Dat.Table[k] = r;
                s->Dat.Figures.Points += r.Points;
            }
        }
        for (ResultStore* s : {one.get(), all.get(), once.get()})
            RankTable(*s, s->Dat.Table, s->Dat.Figures.Count, SortKey::Points, nullptr);
        for (ResultStore* s : {one.get(), all.get()})
            FindDuplicates(*s, DupKey::Points);
        const int32_t dupsAtStart = one->DupCount;

        std::vector<std::string> writtenOne;
        while (one->DupCount > 0)
            RemoveDuplicatesRound(
                *one,
                [&](const ResultTable& dups, int32_t m) {
                    for (int32_t k = 1; k <= m; ++k)
                        writtenOne.push_back(dups[k].DesignLine);
                },
                nullptr);
        ResultTable removed(n);
        const int64_t total = RemoveAllDuplicates(*all, removed, nullptr);
        std::vector<std::string> writtenAll;
        for (int32_t k = 1; k <= total; ++k)
            writtenAll.push_back(removed[k].DesignLine);

        ASSERT_EQ(writtenAll, writtenOne);
        ASSERT_EQ(all->Dat.Figures.Count, one->Dat.Figures.Count);
        std::vector<std::string> leftOne;
        std::vector<std::string> leftAll;
        for (int32_t k = 1; k <= one->Dat.Figures.Count; ++k) {
            leftOne.push_back(one->Dat.Table[k].DesignLine);
            leftAll.push_back(all->Dat.Table[k].DesignLine);
        }
        ASSERT_EQ(leftAll, leftOne);
        EXPECT_EQ(all->Dat.Figures.Points, one->Dat.Figures.Points);
        EXPECT_EQ(all->Dat.Figures.Best, one->Dat.Figures.Best);
        EXPECT_EQ(all->DupCount, 0);

        // The scan and the removal in one: the same, and the scan's count
        // is there when it says so.
        ResultTable removedOnce(n);
        int32_t foundOnce = -1;
        const int64_t totalOnce =
            FindAndRemoveAllDuplicates(*once, removedOnce, nullptr, [&] { foundOnce = once->DupCount; });
        EXPECT_EQ(foundOnce, dupsAtStart);
        std::vector<std::string> writtenOnce;
        for (int32_t k = 1; k <= totalOnce; ++k)
            writtenOnce.push_back(removedOnce[k].DesignLine);
        ASSERT_EQ(writtenOnce, writtenOne);
        std::vector<std::string> leftOnce;
        for (int32_t k = 1; k <= once->Dat.Figures.Count; ++k)
            leftOnce.push_back(once->Dat.Table[k].DesignLine);
        ASSERT_EQ(leftOnce, leftOne);
        EXPECT_EQ(once->Dat.Figures.Points, one->Dat.Figures.Points);
        EXPECT_EQ(once->Dat.Figures.Best, one->Dat.Figures.Best);
        EXPECT_EQ(once->DupCount, 0);
    }
}

} // namespace
} // namespace kalvimo
