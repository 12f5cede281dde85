#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/ranking/rank_table.h"
#include "core/ranking/sorts.h"
#include "core/speed_devices.h"
#include "tests/support/oracles/selection_sort.h"

namespace kalvimo {
namespace {

using Key = SortKey;

const char* Name(Key key) { return key == Key::Percent ? "percent" : "points"; }

void Rank(Key key, ResultTable& table, int32_t count, Host* host, std::span<uint8_t> companion = {})
{
    if (key == Key::Percent)
        SortByPercent(table, count, host, companion);
    else
        SortByPoints(table, count, host, companion);
}

// The plain selection sort over want[1..count] (want[0] unused); after
// passes passes only when given.
void LiteralSelectionSort(std::vector<TResult>& want, int32_t count, Key key, size_t passes = SIZE_MAX)
{
    oracle::LiteralSelectionSort(std::span<TResult>(want).subspan(1, static_cast<size_t>(count)), key, passes);
}

// Records every call, in order: "P<value>" for SetProgress, "M" for ProcessMessages.
class RecordingHost : public Host {
public:
    void ProcessMessages() override { log.push_back("M"); }
    void SetProgress(int percent) override { log.push_back("P" + std::to_string(percent)); }
    std::vector<std::string> log;
};

// Record k of a test table: its design line names k.
TResult Numbered(int k, double percent, int32_t points)
{
    return TResult{"r" + std::to_string(k), "s" + std::to_string(k), percent, points};
}

void Load(ResultTable& table, const std::vector<TResult>& oneBased)
{
    for (size_t k = 1; k < oneBased.size(); ++k)
        table[static_cast<int32_t>(k)] = oneBased[k];
}

// Same record, bit for bit in the keys (so -0.0 and NaN are told apart).
::testing::AssertionResult SameRecord(const TResult& got, const TResult& want)
{
    if (got.DesignLine == want.DesignLine && got.ScoreLine == want.ScoreLine && got.Points == want.Points &&
        std::bit_cast<uint64_t>(got.Percent) == std::bit_cast<uint64_t>(want.Percent))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << got.DesignLine << " / " << got.ScoreLine << " / " << got.Percent
                                         << " / " << got.Points << ", want " << want.DesignLine << " / "
                                         << want.ScoreLine << " / " << want.Percent << " / " << want.Points;
}

TEST(SortGauge, RoundsThePassShareHalvesToEven)
{
    struct Case {
        int32_t i, count;
        int expected;
    };
    // Shares that are exact in binary, so the halves are true halves.
    const Case cases[] = {
        {1, 2, 50},
        {1, 3, 33},
        {2, 3, 67},
        {1, 4, 25},
        {3, 4, 75},
        {1, 8, 12},
        {3, 8, 38},
        {5, 8, 62},
        {7, 8, 88},
        {1, 16, 6},
        {2, 16, 12},
        {3, 16, 19},
        {6, 16, 38},
        {10, 16, 62},
        {1, 64, 2},
        {1, 256, 0},
        {1, 1000, 0},
        {999, 1000, 100},
        {499999, 500000, 100},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GaugeValue(c.i, c.count), c.expected) << c.i << " of " << c.count;
}

// Small tables whose ranked order is known by hand; keys are given once and
// used as percentages and as points.
TEST(SortExamples, RanksLikeTheSelectionSortIncludingItsUnstableTies)
{
    struct Case {
        const char* name;
        std::vector<int> keys;
        std::vector<int> order; // original positions, rank by rank
        std::vector<std::string> progress;
    };
    const std::vector<Case> cases = {
        {"two", {3, 7}, {2, 1}, {"P50"}},
        {"equal keys swap past each other", {5, 5, 9}, {3, 2, 1}, {"P33", "P67"}},
        {"equal keys keep their order", {7, 5, 7}, {1, 3, 2}, {"P33", "P67"}},
        {"eight ascending",
         {1, 2, 3, 4, 5, 6, 7, 8},
         {8, 7, 6, 5, 4, 3, 2, 1},
         {"P12", "P25", "P38", "P50", "P62", "P75", "P88"}},
        {"already ranked", {9, 4, 4, 1}, {1, 2, 3, 4}, {"P25", "P50", "P75"}},
        {"negative points", {-2, 0, -7, 3}, {4, 2, 1, 3}, {"P25", "P50", "P75"}},
    };
    for (Key key : {Key::Percent, Key::Points}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + Name(key));
            const auto n = static_cast<int32_t>(c.keys.size());
            ResultTable table(n);
            for (int32_t k = 1; k <= n; ++k)
                table[k] = Numbered(k, c.keys[static_cast<size_t>(k - 1)], c.keys[static_cast<size_t>(k - 1)]);
            RecordingHost host;
            Rank(key, table, n, &host);
            std::vector<int> order;
            for (int32_t k = 1; k <= n; ++k)
                order.push_back(std::stoi(table[k].DesignLine.substr(1)));
            EXPECT_EQ(order, c.order);
            EXPECT_EQ(host.log, c.progress);
        }
    }
}

TEST(SortEdges, ZeroOrOneResultIsNotTouchedAndShowsNoProgress)
{
    for (Key key : {Key::Percent, Key::Points}) {
        for (int32_t count : {-3, 0, 1}) {
            SCOPED_TRACE(std::string(Name(key)) + " count " + std::to_string(count));
            ResultTable table(2);
            table[1] = Numbered(1, 1.0, 1);
            table[2] = Numbered(2, 9.0, 9);
            RecordingHost host;
            Rank(key, table, count, &host);
            EXPECT_EQ(table[1].DesignLine, "r1");
            EXPECT_EQ(table[2].DesignLine, "r2");
            EXPECT_TRUE(host.log.empty());
        }
    }
}

TEST(SortEdges, EntriesAboveTheCountKeepTheirPlace)
{
    for (Key key : {Key::Percent, Key::Points}) {
        SCOPED_TRACE(Name(key));
        ResultTable table(6);
        for (int k = 1; k <= 6; ++k)
            table[k] = Numbered(k, k, k); // 5 and 6 hold the largest keys
        Rank(key, table, 4, nullptr);
        EXPECT_EQ(table[1].DesignLine, "r4");
        EXPECT_EQ(table[4].DesignLine, "r1");
        EXPECT_EQ(table[5].DesignLine, "r5");
        EXPECT_EQ(table[6].DesignLine, "r6");
    }
}

TEST(SortEdges, RefusesCountsBeyondCapacityAndShortCompanions)
{
    for (Key key : {Key::Percent, Key::Points}) {
        SCOPED_TRACE(Name(key));
        ResultTable table(4);
        for (int k = 1; k <= 4; ++k)
            table[k] = Numbered(k, k, k);
        RecordingHost host;
        EXPECT_THROW(Rank(key, table, 5, &host), InternalError);
        std::vector<uint8_t> shortCompanion(4);
        EXPECT_THROW(Rank(key, table, 4, &host, shortCompanion), InternalError);
        EXPECT_EQ(table[1].DesignLine, "r1");
        EXPECT_EQ(table[4].DesignLine, "r4");
        EXPECT_TRUE(host.log.empty());
    }
}

TEST(SortEdges, CompanionIsExchangedAlongWithTheRecords)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> tenths(0, 9);
    for (Key key : {Key::Percent, Key::Points}) {
        SCOPED_TRACE(Name(key));
        const int32_t n = 250;
        ResultTable table(n);
        std::vector<uint8_t> companion(n + 1, 0);
        for (int32_t k = 1; k <= n; ++k) {
            const int t = tenths(random);
            table[k] = Numbered(k, t / 10.0, t);
            companion[static_cast<size_t>(k)] = static_cast<uint8_t>(k);
        }
        Rank(key, table, n, nullptr, companion);
        for (int32_t k = 1; k <= n; ++k)
            EXPECT_EQ(companion[static_cast<size_t>(k)], std::stoi(table[k].DesignLine.substr(1))) << "rank " << k;
        EXPECT_EQ(companion[0], 0);
    }
}

// The gauge is set once for each new value, at the start of the first pass
// that has it (also where the sort works it out only where it can change),
// and messages are processed after every tenth pass; in tables of empty
// records and in tables whose first 40 records hold keys. With 40 results
// every pass has a value of its own, so the log shows each pass.
TEST(SortProgress, SetsEachNewValueAtItsFirstPassAndProcessesMessagesEveryTenthPass)
{
    for (Key key : {Key::Percent, Key::Points}) {
        for (bool keyed : {true, false}) {
            for (int32_t n : {2, 3, 7, 10, 40, 99, 100, 101, 199, 201, 333, 1001, 4096, 12345, 65537}) {
                SCOPED_TRACE(std::string(Name(key)) + (keyed ? " keyed" : " empty") + " count " + std::to_string(n));
                ResultTable table(n);
                for (int k = 1; keyed && k <= std::min(n, 40); ++k)
                    table[k] = Numbered(k, k % 3, k % 3);
                RecordingHost host;
                Rank(key, table, n, &host);
                std::vector<std::string> expected;
                int shown = -1;
                for (int32_t i = 1; i <= n - 1; ++i) {
                    const int g = GaugeValue(i, n);
                    if (g != shown)
                        expected.push_back("P" + std::to_string(g));
                    shown = g;
                    if (i % 10 == 0)
                        expected.push_back("M");
                }
                EXPECT_EQ(host.log, expected);
            }
        }
    }
}

TEST(SortProgress, SetsAValueOnlyWhenItChanges)
{
    ResultTable table(1000);
    for (int k = 1; k <= 1000; ++k)
        table[k] = Numbered(k, 0.0, 0);
    RecordingHost host;
    SortByPoints(table, 1000, &host);
    std::vector<int> values;
    int messages = 0;
    for (const std::string& entry : host.log) {
        if (entry == "M")
            ++messages;
        else
            values.push_back(std::stoi(entry.substr(1)));
    }
    EXPECT_EQ(messages, 99);
    ASSERT_EQ(values.size(), 101u); // 0 .. 100: 999 of 1000 rounds up to 100
    for (size_t k = 0; k < values.size(); ++k)
        EXPECT_EQ(values[k], static_cast<int>(k));
}

TEST(SortProgress, AHostThatThrowsLeavesTheTableAsThePassesSoFarMadeIt)
{
    // Thrown by the messages of pass 1000, before that pass chooses.
    class ThrowingHost : public Host {
    public:
        void ProcessMessages() override
        {
            if (++calls == 100)
                throw std::runtime_error("closed");
        }
        int calls = 0;
    };
    for (Key key : {Key::Percent, Key::Points}) {
        SCOPED_TRACE(Name(key));
        const int32_t n = 3000;
        std::vector<TResult> want(n + 1);
        for (int32_t k = 1; k <= n; ++k)
            want[static_cast<size_t>(k)] = Numbered(k, (k * 7919) % 101, (k * 7919) % 101);
        ResultTable table(n);
        Load(table, want);
        ThrowingHost host;
        EXPECT_THROW(Rank(key, table, n, &host), std::runtime_error);
        LiteralSelectionSort(want, n, key, 999);
        for (int32_t k = 1; k <= n; ++k)
            ASSERT_EQ(table[k].DesignLine, want[static_cast<size_t>(k)].DesignLine) << "position " << k;
    }
}

// Key patterns for the comparison with the plain selection sort, chosen for
// ties: few values, one value, sorted runs, blocks, and extreme values; and
// percentages that are all whole millionths as the reader makes them (ranked
// as such), and the same with one that is not (ranked as doubles).
enum class Pattern { FewValues, AllEqual, Ascending, Descending, Distinct, Blocks, Extremes, Millionths, AllButOne };

std::vector<TResult> MakeTable(Pattern pattern, int32_t n, uint32_t seed)
{
    std::mt19937 random(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    const double percents[] = {0.0, -0.0, 1.5, 2.25, -1.0, 12.345678};
    const double extremes[] = {0.0,
                               -0.0,
                               std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::max(),
                               std::numeric_limits<double>::denorm_min(),
                               -5.5};
    const int32_t points[] = {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), -1, 0, 1};

    std::vector<int> perm(static_cast<size_t>(n));
    for (int32_t k = 0; k < n; ++k)
        perm[static_cast<size_t>(k)] = k;
    std::shuffle(perm.begin(), perm.end(), random);

    std::vector<TResult> t(static_cast<size_t>(n) + 1);
    for (int32_t k = 1; k <= n; ++k) {
        double p = 0.0;
        int32_t q = 0;
        switch (pattern) {
        case Pattern::FewValues:
            p = percents[pick(0, 5)];
            q = pick(-3, 3);
            break;
        case Pattern::AllEqual:
            p = k % 2 ? 0.0 : -0.0;
            q = 4;
            break;
        case Pattern::Ascending:
            p = k / 3 * 0.5;
            q = k / 2;
            break;
        case Pattern::Descending:
            p = -k / 4 * 0.25;
            q = n - k / 3;
            break;
        case Pattern::Distinct:
            p = perm[static_cast<size_t>(k - 1)] * 0.001;
            q = perm[static_cast<size_t>(k - 1)] - n / 2;
            break;
        case Pattern::Blocks:
            p = (k / 7) % 5 + (pick(0, 9) == 0 ? 0.5 : 0.0);
            q = (k / 5) % 4 - (pick(0, 9) == 0 ? 1 : 0);
            break;
        case Pattern::Extremes:
            p = extremes[pick(0, 7)];
            q = points[pick(0, 4)];
            break;
        case Pattern::Millionths:
        case Pattern::AllButOne:
            p = static_cast<double>(pick(-3, 3) * 700000000 + pick(0, 5) * 999999 + pick(0, 1)) / 1e6;
            q = pick(-2, 2);
            if (pattern == Pattern::AllButOne && k == n / 2 + 1)
                p = 0.1 + 0.2;
            break;
        }
        t[static_cast<size_t>(k)] = TResult{"d" + std::to_string(k), "s" + std::to_string(pick(0, 99)), p, q};
    }
    return t;
}

// Percentages the reader makes from the usual field are ranked as whole
// millionths; a table with any other one is ranked by its doubles.
TEST(SortByPercent, RanksAsMillionthsOnlyWhenEveryPercentageIsOne)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double odd; // put among reader-made percentages
        bool millionths;
    };
    const Case cases[] = {
        {12.345678, true},
        {0.0, true},
        {-99.5, true},
        {2147.483647, true},
        {-2147.483648, true},
        {2147.483648, false},
        {-0.0, false},
        {0.1 + 0.2, false},
        {12.3456785, false},
        {nan, false},
        {std::numeric_limits<double>::infinity(), false},
        {std::numeric_limits<double>::denorm_min(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.odd);
        ResultTable table(4);
        table[1] = Numbered(1, 97.0 / 1e6, 1);
        table[2] = Numbered(2, 12345678.0 / 1e6, 2);
        table[3] = Numbered(3, c.odd, 3);
        table[4] = Numbered(4, 99999999.0 / 1e6, 4);
        EXPECT_EQ(RanksAsMillionths(table, 4), c.millionths);
        SetPlainDevices(uint32_t{1} << static_cast<uint32_t>(Device::Millionths));
        EXPECT_FALSE(RanksAsMillionths(table, 4));
        SetPlainDevices(0);
    }
}

TEST(SortDifferential, MatchesThePlainSelectionSortOnTiedTables)
{
    const Pattern patterns[] = {Pattern::FewValues,  Pattern::AllEqual,   Pattern::Ascending,
                                Pattern::Descending, Pattern::Distinct,   Pattern::Blocks,
                                Pattern::Extremes,   Pattern::Millionths, Pattern::AllButOne};
    const int32_t sizes[] = {0, 1, 2, 3, 4, 5, 7, 10, 11, 15, 16, 17, 31, 64, 100, 333, 1000, 2048};
    for (Key key : {Key::Percent, Key::Points}) {
        for (Pattern pattern : patterns) {
            for (int32_t n : sizes) {
                const int seeds = n <= 100 ? 6 : 1;
                for (int seed = 1; seed <= seeds; ++seed) {
                    SCOPED_TRACE(std::string(Name(key)) + " pattern " + std::to_string(static_cast<int>(pattern)) +
                                 " n " + std::to_string(n) + " seed " + std::to_string(seed));
                    std::vector<TResult> want =
                        MakeTable(pattern, n, static_cast<uint32_t>(seed * 1000 + n + 17 * static_cast<int>(pattern)));
                    ResultTable table(std::max<int32_t>(n, 1));
                    Load(table, want);
                    Rank(key, table, n, nullptr);
                    LiteralSelectionSort(want, n, key);
                    int mismatches = 0;
                    for (int32_t k = 1; k <= n && mismatches < 3; ++k) {
                        const auto ok = SameRecord(table[k], want[static_cast<size_t>(k)]);
                        EXPECT_TRUE(ok) << "rank " << k;
                        mismatches += ok ? 0 : 1;
                    }
                }
            }
        }
    }
}

} // namespace
} // namespace kalvimo
