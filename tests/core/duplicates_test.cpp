#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/ranking/duplicates.h"
#include "core/ranking/sorts.h"
#include "tests/support/oracles/duplicate_scan.h"

namespace kalvimo {
namespace {

using DupArray = std::array<int32_t, kDupListSize + 1>;

// The plain scan over t[1..count], as the count and list FindDuplicates
// leaves: entries of the list beyond the count keep what they held.
void LiteralScan(const ResultTable& t, int32_t count, DupKey mode, int32_t& dupCount, DupArray& dupList)
{
    const std::vector<int32_t> found = oracle::LiteralDuplicateScan(
        std::span<const TResult>(t.Entries(std::max(count, 0)) + 1, static_cast<size_t>(std::max(count, 0))), mode);
    dupCount = static_cast<int32_t>(found.size());
    for (size_t k = 1; k <= std::min(found.size(), static_cast<size_t>(kDupListSize)); ++k)
        dupList[k] = found[k - 1];
}

// One store for the whole suite: it holds the full-size tables.
class DupScan : public ::testing::Test {
protected:
    static void SetUpTestSuite() { store_ = std::make_unique<ResultStore>(); }
    static void TearDownTestSuite() { store_.reset(); }

    static ResultStore& Store() { return *store_; }

    // Loads records into Dat.Table[1..] and sets Dat.Figures.Count; DupList is filled
    // with a marker and DupCount with a leftover, to see what the scan sets.
    static void Load(const std::vector<TResult>& records)
    {
        ResultStore& s = Store();
        for (size_t k = 0; k < records.size(); ++k)
            s.Dat.Table[static_cast<int32_t>(k + 1)] = records[k];
        s.Dat.Figures.Count = static_cast<int32_t>(records.size());
        s.DupCount = 77;
        s.DupList.fill(kMarker);
    }

    static constexpr int32_t kMarker = -9;

private:
    static inline std::unique_ptr<ResultStore> store_;
};

TResult R(std::string design, std::string score, double percent, int32_t points)
{
    return TResult{std::move(design), std::move(score), percent, points};
}

std::vector<TResult> WithDistinctTail(std::vector<TResult> head, int tail, double percent, int32_t points)
{
    for (int k = 0; k < tail; ++k)
        head.push_back(R("t" + std::to_string(k), "tail " + std::to_string(k), percent, points));
    return head;
}

TEST_F(DupScan, RecordsTheNextEqualScoreLineWithinARunOfEqualKeys)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        DupKey mode;
        std::vector<TResult> records;
        std::vector<int32_t> found; // DupList[1..DupCount]
    };
    const std::vector<Case> cases = {
        {"empty table", DupKey::Points, {}, {}},
        {"one result", DupKey::Points, {R("d", "s", 1, 1)}, {}},
        {"three identical score lines",
         DupKey::Points,
         {R("d1", "10.5 (3.2 Mpts)", 10.5, 32), R("d2", "10.5 (3.2 Mpts)", 10.5, 32),
          R("d3", "10.5 (3.2 Mpts)", 10.5, 32)},
         {2, 3}},
        {"same score line, other design line",
         DupKey::Percent,
         {R("d1", "10.5 (3.2 Mpts)", 10.5, 32), R("d2", "10.5 (3.2 Mpts)", 10.5, 32)},
         {2}},
        {"same design line, other score line",
         DupKey::Points,
         {R("d", "10.5 (3.2 Mpts)", 10.5, 32), R("d", "10.6 (3.2 Mpts)", 10.6, 32)},
         {}},
        {"same percent, other points text",
         DupKey::Percent,
         {R("d1", "10.5 (3.2 Mpts)", 10.5, 32), R("d2", "10.5 (3.3 Mpts)", 10.5, 33)},
         {}},
        {"score lines differ only in length",
         DupKey::Points,
         {R("d1", "10.5 (3.2 Mpts)", 10.5, 32), R("d2", "10.5 (3.2 Mpts) ", 10.5, 32),
          R("d3", std::string("10.5 (3.2 Mpts)\0", 16), 10.5, 32)},
         {}},
        {"a b b a after a higher key",
         DupKey::Points,
         {R("x", "x", 9, 90), R("d1", "a", 5, 50), R("d2", "b", 5, 50), R("d3", "b", 5, 50), R("d4", "a", 5, 50)},
         {5, 4}},
        {"a b b a heading a long run",
         DupKey::Points,
         WithDistinctTail({R("d1", "a", 5, 50), R("d2", "b", 5, 50), R("d3", "b", 5, 50), R("d4", "a", 5, 50)}, 60, 5,
                          50),
         {4, 3}},
        {"a b a b a in a long run: each entry finds its next",
         DupKey::Percent,
         WithDistinctTail(
             {R("d1", "a", 5, 1), R("d2", "b", 5, 2), R("d3", "a", 5, 3), R("d4", "b", 5, 4), R("d5", "a", 5, 5)}, 40,
             5, 6),
         {3, 4, 5}},
        {"equal score lines in different runs",
         DupKey::Points,
         {R("d1", "s", 5, 50), R("d2", "t", 4, 40), R("d3", "s", 5, 50)},
         {}},
        {"percent mode ignores points", DupKey::Percent, {R("d1", "s", 5, 50), R("d2", "s", 5, 51)}, {2}},
        {"points mode ignores percent", DupKey::Points, {R("d1", "s", 5.0, 50), R("d2", "s", 5.5, 50)}, {2}},
        {"any other mode keys on points", static_cast<DupKey>(7), {R("d1", "s", 5.0, 50), R("d2", "s", 5.5, 50)}, {2}},
        {"zero and negative zero are one key", DupKey::Percent, {R("d1", "s", 0.0, 1), R("d2", "s", -0.0, 1)}, {2}},
        {"NaN percentages form no run",
         DupKey::Percent,
         {R("d1", "s", nan, 1), R("d2", "s", nan, 1), R("d3", "s", nan, 1)},
         {}},
        {"negative points", DupKey::Points, {R("d1", "t", 0, -3), R("d2", "s", 0, -5), R("d3", "s", 0, -5)}, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.records);
        FindDuplicates(Store(), c.mode);
        ASSERT_EQ(Store().DupCount, static_cast<int32_t>(c.found.size()));
        for (size_t k = 1; k <= kDupListSize; ++k)
            EXPECT_EQ(Store().DupList[k], k <= c.found.size() ? c.found[k - 1] : kMarker) << "DupList[" << k << "]";

        // The plain scan agrees on each of these.
        int32_t count = -1;
        DupArray list;
        list.fill(kMarker);
        LiteralScan(Store().Dat.Table, Store().Dat.Figures.Count, c.mode, count, list);
        EXPECT_EQ(count, Store().DupCount);
        EXPECT_EQ(list, Store().DupList);
    }
}

TEST_F(DupScan, CountsBeyondTheListButStoresTheFirst250)
{
    for (bool interleaved : {false, true}) {
        SCOPED_TRACE(interleaved ? "interleaved with other score lines" : "one score line");
        std::vector<TResult> records;
        for (int k = 0; k < 301; ++k) {
            records.push_back(R("d" + std::to_string(k), "12.345678 (4.5 Mpts)", 12.345678, 45));
            if (interleaved)
                records.push_back(R("e" + std::to_string(k), "other " + std::to_string(k), 12.345678, 45));
        }
        Load(records);
        FindDuplicates(Store(), DupKey::Points);
        EXPECT_EQ(Store().DupCount, 300);
        const int32_t step = interleaved ? 2 : 1;
        for (int32_t k = 1; k <= kDupListSize; ++k)
            EXPECT_EQ(Store().DupList[static_cast<size_t>(k)], 1 + k * step) << "DupList[" << k << "]";
    }
}

TEST_F(DupScan, LeavesOlderListEntriesBeyondTheNewCountStale)
{
    std::vector<TResult> records;
    for (int k = 0; k < 6; ++k)
        records.push_back(R("d" + std::to_string(k), "s", 3, 30));
    Load(records);
    FindDuplicates(Store(), DupKey::Points);
    ASSERT_EQ(Store().DupCount, 5);

    // Second scan over a shorter table with one duplicate at 3; the DupList is
    // not cleared, so entries 2..5 of the first scan stay.
    Store().Dat.Table[1] = R("x", "x", 9, 90);
    Store().Dat.Figures.Count = 3;
    FindDuplicates(Store(), DupKey::Points);
    EXPECT_EQ(Store().DupCount, 1);
    const DupArray& list = Store().DupList;
    EXPECT_EQ(std::vector<int32_t>(list.begin() + 1, list.begin() + 7), (std::vector<int32_t>{3, 3, 4, 5, 6, kMarker}));
}

TEST_F(DupScan, RefusesACountBeyondTheCapacity)
{
    Load({R("d1", "s", 1, 1), R("d2", "s", 1, 1)});
    Store().Dat.Figures.Count = kDatCapacity + 1;
    EXPECT_THROW(FindDuplicates(Store(), DupKey::Points), InternalError);
    EXPECT_EQ(Store().DupCount, 77);
}

// Random tables with few keys and few score lines, so runs are long and
// duplicates many; both consistent (keys follow the score line, as read from
// a file) and arbitrary keys; ranked and unranked.
std::vector<TResult> RandomTable(std::mt19937& random, int32_t n, int lines, int keyValues, bool keysFollowLine)
{
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    const std::string oddLines[] = {"x", "x ", std::string("x\0", 2), ""};
    std::vector<TResult> t;
    for (int32_t k = 1; k <= n; ++k) {
        const int line = pick(0, lines - 1);
        std::string score = line < 4 && pick(0, 3) == 0 ? oddLines[line] : "l" + std::to_string(line);
        int key = keysFollowLine ? line % keyValues : pick(0, keyValues - 1);
        double percent = key * 0.5;
        if (percent == 0.0 && pick(0, 1) == 0)
            percent = -0.0;
        if (!keysFollowLine && pick(0, 50) == 0)
            percent = std::numeric_limits<double>::quiet_NaN();
        t.push_back(R("d" + std::to_string(k), std::move(score), percent, key - keyValues / 2));
    }
    return t;
}

TEST_F(DupScan, MatchesThePlainScanOnRandomTables)
{
    std::mt19937 random(2024);
    const int32_t sizes[] = {0, 1, 2, 3, 5, 9, 24, 25, 26, 40, 100, 500, 1500, 3000};
    struct Shape {
        int lines, keyValues;
    };
    const Shape shapes[] = {{1, 1}, {3, 1}, {10, 2}, {50, 3}, {400, 5}, {2000, 4}, {8, 40}};
    int longLists = 0;
    for (int32_t n : sizes) {
        for (const Shape& shape : shapes) {
            for (bool keysFollowLine : {true, false}) {
                for (bool ranked : {false, true}) {
                    for (DupKey mode : {DupKey::Percent, DupKey::Points}) {
                        SCOPED_TRACE("n " + std::to_string(n) + " lines " + std::to_string(shape.lines) + " keys " +
                                     std::to_string(shape.keyValues) + (keysFollowLine ? " following" : " arbitrary") +
                                     (ranked ? " ranked" : " unranked") +
                                     (mode == DupKey::Percent ? " percent" : " points"));
                        Load(RandomTable(random, n, shape.lines, shape.keyValues, keysFollowLine));
                        if (ranked) {
                            if (mode == DupKey::Percent)
                                SortByPercent(Store().Dat.Table, n, nullptr);
                            else
                                SortByPoints(Store().Dat.Table, n, nullptr);
                        }
                        int32_t want = -1;
                        DupArray wantList;
                        wantList.fill(kMarker);
                        LiteralScan(Store().Dat.Table, n, mode, want, wantList);
                        FindDuplicates(Store(), mode);
                        ASSERT_EQ(Store().DupCount, want);
                        ASSERT_EQ(Store().DupList, wantList);
                        longLists += want > kDupListSize ? 1 : 0;
                    }
                }
            }
        }
    }
    EXPECT_GT(longLists, 0); // some tables overflow the list
}

} // namespace
} // namespace kalvimo
