#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "core/upload/choose_upload_set.h"
#include "tests/support/oracles/upload_search.h"

namespace kalvimo {
namespace {

constexpr int32_t kInt32Max = std::numeric_limits<int32_t>::max();
constexpr int32_t kInt32Min = std::numeric_limits<int32_t>::min();

// Points built from runs of equal values: {{60, 2}, {50, 1}} is 60, 60, 50.
std::vector<int32_t> Runs(std::initializer_list<std::pair<int32_t, int32_t>> runs)
{
    std::vector<int32_t> points;
    for (const auto& [value, count] : runs)
        points.insert(points.end(), static_cast<size_t>(count), value);
    return points;
}

// Positions a, a+1, ..., b (or a, a-1, ..., b when b < a).
std::vector<int32_t> Seq(int32_t a, int32_t b)
{
    std::vector<int32_t> out;
    for (int32_t j = a; a <= b ? j <= b : j >= b; j += a <= b ? 1 : -1)
        out.push_back(j);
    return out;
}

std::vector<int32_t> Cat(std::initializer_list<std::vector<int32_t>> parts)
{
    std::vector<int32_t> out;
    for (const auto& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// ---------------------------------------------------------------------------
// Hand-worked searches.

struct SearchCase {
    std::string name;
    std::vector<int32_t> points;
    int32_t target;
    std::vector<int32_t> positions; // expected, in the order taken
    int32_t sum;
    int attempts;
};

void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

std::vector<SearchCase> HandWorkedCases()
{
    std::vector<SearchCase> cases;

    // --- Small target (T <= 50000).
    // Attempts start at 1, 3 (1 and 2 are a run), 4, ..., 10. The attempt at 5
    // also reaches 196 (5, 6, 7, 8, 9); the earlier set of the attempt at 4 stays.
    cases.push_back({"SmallWorkedExample",
                     {60, 60, 50, 45, 40, 30, 25, 20, 15, 12, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1},
                     200,
                     Cat({Seq(19, 10), {4, 5, 6, 9}}),
                     196,
                     9});
    // The first attempt hits 1900; without the stop a second attempt would run.
    cases.push_back({"SmallExactHitEndsAtOnce", Runs({{100, 20}}), 1900, Cat({Seq(19, 10), Seq(1, 9)}), 1900, 1});
    // Every attempt up to the 50th takes one entry of 700..651; only an
    // attempt starting at 51 could pair the two 500s to hit the target.
    cases.push_back({"SmallFiftyAttemptsAtMost",
                     [] {
                         std::vector<int32_t> p;
                         for (int32_t k = 1; k <= 50; ++k)
                             p.push_back(701 - k);
                         p.insert(p.end(), {500, 500});
                         p.insert(p.end(), 11, 10);
                         return p;
                     }(),
                     1100, Cat({Seq(62, 53), {1}}), 800, 50});
    cases.push_back({"SmallElevenPositionsGiveTheBaseOnly", Seq(11, 1), 1000, Seq(10, 1), 65, 1});
    cases.push_back({"SmallFewerThanElevenGiveNothing", Runs({{100, 10}}), 5000, {}, 0, 0});
    // The ten fixed positions alone are worth 1000, more than the target.
    cases.push_back({"SmallBaseAboveTargetGivesNothing", Runs({{100, 20}}), 999, {}, 0, 2});
    cases.push_back({"SmallZeroTargetGivesNothing", Runs({{100, 20}}), 0, {}, 0, 1});
    cases.push_back(
        {"SmallZeroBaseEntriesStillLead", Runs({{100, 9}, {0, 11}}), 500, Cat({Seq(19, 10), Seq(1, 5)}), 500, 1});
    // 32-bit sums of these would overflow; the search just finds no positive sum.
    cases.push_back({"SmallHugeNegativeEntries", Runs({{50000, 9}, {kInt32Min, 11}}), 50000, {}, 0, 2});
    cases.push_back(
        {"SmallTargetAtLimit", Runs({{1000, 20}}), kSmallTargetLimit, Cat({Seq(19, 10), Seq(1, 9)}), 19000, 2});

    // --- Large target (T > 50000).
    cases.push_back({"LargeTargetJustAboveLimit", Runs({{1000, 20}}), kSmallTargetLimit + 1, Seq(1, 20), 20000, 2});
    // Points of whole Mpts, times ten. Attempt 1: 10 results (5770 Mpts);
    // attempt 2 from slot 1 = 2: 11 results, not better; attempt 3 from slot 1 = 4 hits.
    cases.push_back({"LargeWorkedExample",
                     {7800, 7300, 7000, 6800, 5900, 5900, 5600, 4600, 4000, 3900,
                      3900, 3800, 2800, 2800, 2400, 2100, 1600, 1400, 1200, 700},
                     58200,
                     Cat({Seq(4, 18), {20}}),
                     58200,
                     3});
    cases.push_back({"LargeExactHitWithMoreThanTenEndsAtOnce", Runs({{5000, 20}}), 60000, Seq(1, 12), 60000, 1});
    // Attempt 1 hits with 10 results; attempt 2 hits again with 19 and neither
    // replaces the best nor ends the search; attempt 3 runs, then m > N - 10.
    cases.push_back({"LargeExactHitWithTenStaysBest", Runs({{6000, 10}, {3000, 30}}), 60000, Seq(1, 10), 60000, 3});
    // Best count 1: the next attempt starts empty behind the jump position 3,
    // so the 60000 at position 3 is never scanned again.
    cases.push_back(
        {"LargeJumpPositionNotScannedBelowTen", Runs({{59998, 1}, {3, 1}, {60000, 1}, {3, 18}}), 60000, {1}, 59998, 6});
    // Best count 10: slot 1 := jump position 3, and the scan starts behind its
    // run 3..10 at 11.
    cases.push_back({"LargeTenCarriesJumpPositionPastItsRun", Runs({{9000, 10}, {10001, 11}}), 100000,
                     Cat({{3}, Seq(11, 19)}), 99009, 3});
    // Best count 14: slot 1 (position 1) stays, the scan starts behind the run 1..2.
    cases.push_back({"LargeMoreThanTenKeepsFirstEntry", Runs({{25000, 2}, {9000, 1}, {2000, 13}, {50, 11}}), 60000,
                     Cat({{1}, Seq(3, 16)}), 60000, 2});
    // Best count 10 jumps onto position 3, worth more than the target: the
    // next list starts empty instead of carrying it.
    cases.push_back({"LargeCarriedEntryAboveTargetIsDropped", Runs({{5000, 2}, {70000, 1}, {5000, 8}, {10001, 10}}),
                     60000, Seq(12, 16), 50005, 6});
    // Position 1 never fits, so slot 1 is position 2 while the next scan
    // starts at 2 again; position 2 is not taken twice.
    cases.push_back({"LargeEntryAboveTargetTakenOnce", Runs({{70000, 1}, {1000, 20}}), 60000, Seq(2, 21), 20000, 3});
    cases.push_back({"LargeNegativeEntriesAreTaken", {59000, -500, 1500}, 60000, {1, 2, 3}, 60000, 1});
    cases.push_back({"LargeNonPositiveEntriesGiveNothing", Runs({{0, 10}, {-5, 10}}), 60000, {}, 0, 6});
    cases.push_back({"LargeHugeEntriesDoNotOverflow", Runs({{kInt32Max, 2}, {1, 9}}), kInt32Max, {1}, kInt32Max, 2});
    return cases;
}

class UploadHandWorked : public testing::TestWithParam<SearchCase> {};

TEST_P(UploadHandWorked, ChoosesTheExpectedSet)
{
    const SearchCase& c = GetParam();
    UploadSearchStats stats;
    const UploadSet set = ChooseUploadSet(c.points, c.target, stats);
    EXPECT_EQ(set.positions, c.positions);
    EXPECT_EQ(set.sum, c.sum);
    EXPECT_EQ(stats.attempts, c.attempts);

    const UploadSet plain = ChooseUploadSet(c.points, c.target);
    EXPECT_EQ(plain.positions, set.positions);
    EXPECT_EQ(plain.sum, set.sum);
}

INSTANTIATE_TEST_SUITE_P(Cases, UploadHandWorked, testing::ValuesIn(HandWorkedCases()),
                         [](const testing::TestParamInfo<SearchCase>& info) { return info.param.name; });

TEST(UploadSearch, EmptyBunkerGivesNothingForEitherStrategy)
{
    // The small-target search has no fixed ten and runs no attempt; the
    // large-target one runs one empty scan.
    for (const auto& [target, attempts] : {std::pair{kSmallTargetLimit, 0}, std::pair{kSmallTargetLimit + 1, 1}}) {
        UploadSearchStats stats;
        const UploadSet set = ChooseUploadSet({}, target, stats);
        EXPECT_TRUE(set.positions.empty()) << target;
        EXPECT_EQ(set.sum, 0) << target;
        EXPECT_EQ(stats.attempts, attempts) << target;
    }
}

// ---------------------------------------------------------------------------
// Random ranked bunkers against a plain transcription of the search steps.

// A bunker ranked by points with few distinct values (long runs of ties) of
// mixed magnitudes, now and then with zero or negative entries at its end.
std::vector<int32_t> RandomRankedBunker(std::mt19937& rng, int32_t n)
{
    static constexpr int32_t kScales[] = {120, 2000, 40000, 150000};
    const size_t scales = 1 + rng() % 4; // the largest magnitude this bunker may hold
    const int distinct = 1 + static_cast<int>(rng() % (rng() % 2 == 0 ? 6 : 60));
    auto value = [&] { return std::uniform_int_distribution<int32_t>(1, kScales[rng() % scales])(rng); };
    std::vector<int32_t> pool;
    for (int k = 0; k < distinct; ++k)
        pool.push_back(value());
    if (rng() % 8 == 0)
        pool.push_back(0);
    if (rng() % 10 == 0)
        pool.push_back(-value());
    std::vector<int32_t> points(static_cast<size_t>(n));
    for (auto& p : points)
        p = pool[rng() % pool.size()];
    std::sort(points.begin(), points.end(), std::greater<>());
    return points;
}

int64_t SumOf(const std::vector<int32_t>& points, int32_t from, int32_t to) // 1-based, inclusive
{
    int64_t sum = 0;
    for (int32_t j = from; j <= to; ++j)
        sum += points[static_cast<size_t>(j - 1)];
    return sum;
}

int32_t ClampToTarget(int64_t t) { return static_cast<int32_t>(std::clamp<int64_t>(t, 1, kInt32Max)); }

// Targets of every kind for one bunker: small ones from the sum of the ten
// fixed positions up to the limit, below it, both sides of the limit, large
// ones up to the total and beyond, prefix sums (exact hits) and targets below
// the largest entry.
std::vector<int32_t> TargetsFor(std::mt19937& rng, const std::vector<int32_t>& points)
{
    const int32_t n = static_cast<int32_t>(points.size());
    const int64_t total = SumOf(points, 1, n);
    const int64_t base = SumOf(points, n - 10, n - 1);
    auto uniform = [&](int64_t lo, int64_t hi) {
        return std::uniform_int_distribution<int64_t>(lo, std::max(lo, hi))(rng);
    };
    std::vector<int32_t> targets = {kSmallTargetLimit, kSmallTargetLimit + 1};
    if (base < kSmallTargetLimit)
        targets.push_back(ClampToTarget(uniform(std::max<int64_t>(base, 1), kSmallTargetLimit)));
    if (base > 1)
        targets.push_back(ClampToTarget(uniform(1, base - 1)));
    const int32_t k = static_cast<int32_t>(uniform(1, n - 11));
    if (base + SumOf(points, 1, k) <= kSmallTargetLimit)
        targets.push_back(ClampToTarget(base + SumOf(points, 1, k)));
    targets.push_back(ClampToTarget(uniform(kSmallTargetLimit + 1, total)));
    targets.push_back(
        ClampToTarget(std::max<int64_t>(SumOf(points, 1, static_cast<int32_t>(uniform(1, n))), kSmallTargetLimit + 1)));
    targets.push_back(ClampToTarget(std::max<int64_t>(total + 1, kSmallTargetLimit + 1)));
    // Just below one of the distinct values above the limit: its entries and
    // all before them are worth more than the target.
    std::vector<int32_t> above;
    for (const int32_t p : points) {
        if (p <= kSmallTargetLimit + 1)
            break;
        if (above.empty() || above.back() != p)
            above.push_back(p);
    }
    if (!above.empty())
        targets.push_back(above[static_cast<size_t>(uniform(0, static_cast<int64_t>(above.size()) - 1))] - 1);
    return targets;
}

// Each position of the set within 1..points.size() and taken once, and
// their points adding up to the set's sum.
::testing::AssertionResult PositionsMakeTheSum(const std::vector<int32_t>& points, const UploadSet& set)
{
    const auto n = static_cast<int32_t>(points.size());
    std::vector<char> seen(static_cast<size_t>(n) + 1, 0);
    int64_t sum = 0;
    for (const int32_t j : set.positions) {
        if (j < 1 || j > n)
            return ::testing::AssertionFailure() << "position " << j << " outside 1.." << n;
        if (seen[static_cast<size_t>(j)])
            return ::testing::AssertionFailure() << "position " << j << " taken twice";
        seen[static_cast<size_t>(j)] = 1;
        sum += points[static_cast<size_t>(j - 1)];
    }
    if (sum != set.sum)
        return ::testing::AssertionFailure() << "the positions make " << sum << ", the set says " << set.sum;
    return ::testing::AssertionSuccess();
}

// Checks that hold for every search; a failure is reported to the running test.
void CheckSetRules(const std::vector<int32_t>& points, int32_t target, const UploadSet& set,
                   const UploadSearchStats& stats, bool everyEntryFits)
{
    const int32_t n = static_cast<int32_t>(points.size());
    ASSERT_TRUE(PositionsMakeTheSum(points, set));
    EXPECT_LE(set.sum, target);
    EXPECT_EQ(set.positions.empty(), set.sum == 0);
    EXPECT_GE(stats.attempts, 1);
    EXPECT_LE(stats.attempts, kMaxAttempts);
    if (set.positions.empty())
        return;

    if (target <= kSmallTargetLimit) {
        // N-1 down to N-10 first, then scanned positions in ascending order, never N.
        ASSERT_GE(set.positions.size(), 10u);
        for (int32_t k = 1; k <= 10; ++k)
            EXPECT_EQ(set.positions[static_cast<size_t>(k - 1)], n - k);
        for (size_t i = 10; i < set.positions.size(); ++i) {
            EXPECT_LE(set.positions[i], n - 11);
            if (i > 10) {
                EXPECT_LT(set.positions[i - 1], set.positions[i]);
            }
        }
    } else if (everyEntryFits) {
        // A carried first entry lies before every scanned one.
        EXPECT_TRUE(std::is_sorted(set.positions.begin(), set.positions.end()));
    }
}

TEST(UploadProperty, RandomRankedBunkersKeepTheRulesAndFollowTheSteps)
{
    std::mt19937 rng(4711);
    int compared = 0;
    int largeWithEntryAboveTarget = 0;
    int exactHits = 0;
    int cappedSearches = 0;
    for (int round = 0; round < 120; ++round) {
        const int32_t n = std::uniform_int_distribution<int32_t>(20, 2000)(rng);
        const std::vector<int32_t> points = RandomRankedBunker(rng, n);
        const int64_t base = SumOf(points, n - 10, n - 1);
        for (const int32_t target : TargetsFor(rng, points)) {
            SCOPED_TRACE("round " + std::to_string(round) + ", N " + std::to_string(n) + ", T " +
                         std::to_string(target));
            UploadSearchStats stats;
            const UploadSet set = ChooseUploadSet(points, target, stats);
            const bool everyEntryFits = points.front() <= target;
            CheckSetRules(points, target, set, stats, everyEntryFits);
            if (testing::Test::HasFailure())
                return;

            exactHits += set.sum == target;
            cappedSearches += stats.attempts == kMaxAttempts;
            if (!everyEntryFits) {
                largeWithEntryAboveTarget += target > kSmallTargetLimit;
                continue;
            }
            if (target <= kSmallTargetLimit && base > target)
                continue; // the fixed ten alone pass the target
            const oracle::LiteralUploadSet literal = oracle::LiteralUploadSearch(points, target);
            EXPECT_EQ(set.positions, literal.positions);
            EXPECT_EQ(set.sum, literal.sum);
            EXPECT_EQ(stats.attempts, literal.attempts);
            ++compared;
            if (testing::Test::HasFailure())
                return;
        }
    }
    // The generator must reach the interesting corners, or the checks above prove little.
    EXPECT_GT(compared, 300);
    EXPECT_GT(largeWithEntryAboveTarget, 10);
    EXPECT_GT(exactHits, 50);
    EXPECT_GT(cappedSearches, 5);
}

} // namespace
} // namespace kalvimo

namespace kalvimo {
namespace {

// A target below 0 has no set at all whose sum stays within it when the
// points are not negative, so the search refuses it rather than answer with
// the empty set, whose sum 0 lies above the target.
TEST(UploadSearch, TargetBelowZeroIsRefused)
{
    const std::vector<int32_t> points = Runs({{60, 5}, {10, 20}, {-5, 3}});
    for (const int32_t target : {-1, -50, kInt32Min}) {
        SCOPED_TRACE(target);
        EXPECT_THROW(ChooseUploadSet(points, target), RangeError);
    }
    EXPECT_TRUE(ChooseUploadSet(points, 0).positions.empty());
}

// Bunkers in no order with negative, zero and huge entries anywhere (a bunker
// searched as poured), against targets from 0 to the top of the range: every
// position at most once and in range, the sum as stated and never above the
// target.
TEST(UploadProperty, UnrankedBunkersWithNegativeEntriesKeepTheSetWithinTheTarget)
{
    std::mt19937 rng(815);
    int nonEmpty = 0;
    for (int round = 0; round < 300; ++round) {
        const int32_t n = std::uniform_int_distribution<int32_t>(0, 400)(rng);
        std::vector<int32_t> points(static_cast<size_t>(n));
        for (auto& p : points) {
            switch (rng() % 6) {
            case 0: p = -std::uniform_int_distribution<int32_t>(1, 60000)(rng); break;
            case 1: p = 0; break;
            case 2: p = std::uniform_int_distribution<int32_t>(kInt32Max / 2, kInt32Max)(rng); break;
            case 3: p = rng() % 2 ? kInt32Min : kInt32Max; break;
            default: p = std::uniform_int_distribution<int32_t>(1, 20000)(rng); break;
            }
        }
        for (const int32_t target : {0, 1, 5000, kSmallTargetLimit, kSmallTargetLimit + 1, 700000, kInt32Max,
                                     std::uniform_int_distribution<int32_t>(0, kInt32Max)(rng)}) {
            SCOPED_TRACE("round " + std::to_string(round) + ", N " + std::to_string(n) + ", T " +
                         std::to_string(target));
            const UploadSet set = ChooseUploadSet(points, target);
            ASSERT_TRUE(PositionsMakeTheSum(points, set));
            ASSERT_LE(set.sum, target);
            ASSERT_GE(set.sum, 0);
            nonEmpty += !set.positions.empty();
        }
    }
    EXPECT_GT(nonEmpty, 500);
}

} // namespace
} // namespace kalvimo
