// The ranking after a removal round: a table ranked by points whose removed
// entries were just given 0 points comes out of SortByPointsAfterZeroing
// exactly as out of SortByPoints, record for record, mark for mark and host
// call for host call, round after round.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/ranking/sorts.h"

namespace kalvimo {
namespace {

class LogHost : public Host {
public:
    void ProcessMessages() override { log.push_back(-1); }
    void SetProgress(int percent) override { log.push_back(percent); }
    std::vector<int> log;
};

std::vector<std::string> Designs(const ResultTable& table, int32_t n)
{
    std::vector<std::string> out;
    for (int32_t k = 1; k <= n; ++k)
        out.push_back(table[k].DesignLine);
    return out;
}

void Fill(ResultTable& table, const std::vector<TResult>& entries)
{
    for (size_t k = 0; k < entries.size(); ++k)
        table[static_cast<int32_t>(k) + 1] = entries[k];
}

// Points of n entries: few distinct values (many ties), some already 0, or
// all equal.
std::vector<TResult> RandomEntries(std::mt19937& rng, int32_t n, int shape)
{
    std::vector<TResult> out;
    std::uniform_int_distribution<int32_t> few(0, 6);
    std::uniform_int_distribution<int32_t> wide(0, 1000);
    for (int32_t k = 1; k <= n; ++k) {
        int32_t points = 0;
        if (shape == 0)
            points = few(rng);
        else if (shape == 1)
            points = wide(rng);
        else if (shape == 2)
            points = 7; // all scores equal
        else
            points = few(rng) < 3 ? 0 : wide(rng); // many already worth 0
        out.push_back(TResult{"d" + std::to_string(k), "s" + std::to_string(points), 1.0, points});
    }
    return out;
}

TEST(SortByPointsAfterZeroing, GivesTheFullRankingRoundAfterRound)
{
    std::mt19937 rng(23);
    for (int trial = 0; trial < 400; ++trial) {
        const int shape = trial % 4;
        const auto n0 = std::uniform_int_distribution<int32_t>(2, trial < 380 ? 120 : 3000)(rng);
        SCOPED_TRACE("trial " + std::to_string(trial) + " n " + std::to_string(n0) + " shape " + std::to_string(shape));
        ResultTable full(n0);
        ResultTable fast(n0);
        Fill(full, RandomEntries(rng, n0, shape));
        SortByPoints(full, n0, nullptr);
        Fill(fast, std::vector<TResult>(full.Entries(n0) + 1, full.Entries(n0) + 1 + n0));

        int32_t n = n0;
        for (int round = 0; round < 12 && n > 1; ++round) {
            // Marks as a scan would set them: anywhere, at most 250, sometimes none.
            std::vector<uint8_t> marksFull(static_cast<size_t>(n) + 1, 0);
            const int32_t m = std::uniform_int_distribution<int32_t>(0, std::min(n, 250))(rng);
            for (int32_t k = 0; k < m; ++k) {
                const auto at = static_cast<size_t>(std::uniform_int_distribution<int32_t>(1, n)(rng));
                marksFull[at] = 1;
                full[static_cast<int32_t>(at)].Points = 0;
                fast[static_cast<int32_t>(at)].Points = 0;
            }
            std::vector<uint8_t> marksFast = marksFull;
            LogHost hostFull;
            LogHost hostFast;
            SortByPoints(full, n, &hostFull, marksFull);
            ASSERT_TRUE(SortByPointsAfterZeroing(fast, n, &hostFast, marksFast));
            ASSERT_EQ(Designs(fast, n), Designs(full, n)) << "round " << round;
            ASSERT_EQ(marksFast, marksFull) << "round " << round;
            ASSERT_EQ(hostFast.log, hostFull.log) << "round " << round;
            const int32_t kept = KeepUnmarked(full, n, marksFull);
            ASSERT_EQ(KeepUnmarked(fast, n, marksFast), kept);
            n = kept;
        }
    }
}

// A table that is not ranked but for zeros is left to the full ranking.
TEST(SortByPointsAfterZeroing, RefusesATableItCannotRankSoAndChangesNothing)
{
    struct Case {
        const char* what;
        std::vector<int32_t> points;
        std::vector<uint8_t> marks; // indexed 1..n
    };
    const std::vector<Case> cases = {
        {"unmarked entry above the one before", {5, 3, 4}, {0, 0, 0, 0}},
        {"unmarked entry below 0", {5, 0, -1}, {0, 0, 1, 0}},
        {"marked entry not worth 0", {5, 4, 3}, {0, 0, 1, 0}},
        {"unmarked entry above the one before a zero", {5, 0, 6}, {0, 0, 1, 0}},
        {"marks shorter than the table", {5, 4, 3}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto n = static_cast<int32_t>(c.points.size());
        ResultTable table(n);
        for (int32_t k = 1; k <= n; ++k)
            table[k] = TResult{"d" + std::to_string(k), "s", 1.0, c.points[static_cast<size_t>(k - 1)]};
        std::vector<uint8_t> marks = c.marks;
        LogHost host;
        EXPECT_FALSE(SortByPointsAfterZeroing(table, n, &host, marks));
        EXPECT_EQ(Designs(table, n), (std::vector<std::string>{"d1", "d2", "d3"}));
        EXPECT_EQ(marks, c.marks);
        EXPECT_TRUE(host.log.empty());
    }
}

} // namespace
} // namespace kalvimo
