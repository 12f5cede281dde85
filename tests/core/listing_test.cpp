// The results window's list: which results repeat a score line, the filter
// and the column sorts, each held against a plain computation on tables
// with many ties.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/results/listing.h"

namespace kalvimo {
namespace {

std::string ScoreLineOf(double percent, int32_t tenths)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6f (%d.%d Mpts)", percent, tenths / 10, tenths % 10);
    return buf;
}

// count results with few distinct values, so that ties and repeated score
// lines are common; some repeat a score line under another design line.
std::unique_ptr<ResultTable> TiedTable(int32_t count, uint32_t seed)
{
    auto table = std::make_unique<ResultTable>(count);
    std::mt19937 random(seed);
    for (int32_t k = 1; k <= count; ++k) {
        TResult& r = (*table)[k];
        r.Percent = 10.0 + static_cast<double>(random() % 6) / 4.0;
        r.Points = static_cast<int32_t>(random() % 5);
        r.DesignLine = "d" + std::to_string(random() % 9) + (random() % 3 == 0 ? "x" : "");
        r.ScoreLine = ScoreLineOf(r.Percent, r.Points);
        // The same numbers written differently: not the same score line.
        if (random() % 7 == 0)
            r.ScoreLine = r.ScoreLine.str() + " ";
    }
    return table;
}

TEST(ListingTest, RepeatedMarksEveryResultWhoseScoreLineOccursMoreThanOnce)
{
    for (const int32_t count : {0, 1, 2, 50, 400}) {
        SCOPED_TRACE(count);
        const auto table = TiedTable(std::max(count, 1), static_cast<uint32_t>(count));
        const std::vector<uint8_t> repeated = RepeatedScoreLines(*table, count);
        ASSERT_EQ(repeated.size(), static_cast<size_t>(count));
        for (int32_t k = 1; k <= count; ++k) {
            int occurs = 0;
            for (int32_t j = 1; j <= count; ++j)
                occurs += (*table)[j].ScoreLine == (*table)[k].ScoreLine;
            EXPECT_EQ(repeated[static_cast<size_t>(k - 1)], occurs > 1 ? 1 : 0) << "position " << k;
        }
    }
}

TEST(ListingTest, FilterKeepsTheTablesOrderOfWhatPasses)
{
    const int32_t count = 300;
    const auto table = TiedTable(count, 5);
    struct Case {
        const char* what;
        ListFilter filter;
    };
    const Case cases[] = {
        {"nothing", {}},
        {"percent", {10.5, std::nullopt, ""}},
        {"points", {std::nullopt, 3, ""}},
        {"design", {std::nullopt, std::nullopt, "x"}},
        {"all three", {10.75, 2, "d1"}},
        {"none passes", {99.0, std::nullopt, ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int32_t> expected;
        for (int32_t k = 1; k <= count; ++k) {
            const TResult& r = (*table)[k];
            if (c.filter.minPercent && r.Percent < *c.filter.minPercent)
                continue;
            if (c.filter.minPoints && r.Points < *c.filter.minPoints)
                continue;
            if (r.DesignLine.str().find(c.filter.designContains) == std::string::npos)
                continue;
            expected.push_back(k);
        }
        EXPECT_EQ(FilteredPositions(*table, count, c.filter), expected);
    }
}

TEST(ListingTest, EachColumnSortsStablyBothWays)
{
    const int32_t count = 300;
    const auto table = TiedTable(count, 9);
    const std::vector<uint8_t> repeated = RepeatedScoreLines(*table, count);
    // A filtered list in the table's order, as the window sorts it.
    const std::vector<int32_t> listed = FilteredPositions(*table, count, {std::nullopt, 1, ""});
    const auto valueOf = [&](ListColumn column, int32_t k) -> std::string {
        const TResult& r = (*table)[k];
        char buf[32];
        switch (column) {
        case ListColumn::Position: std::snprintf(buf, sizeof buf, "%08d", k); return buf;
        case ListColumn::Percent: std::snprintf(buf, sizeof buf, "%012.6f", r.Percent); return buf;
        case ListColumn::Points: std::snprintf(buf, sizeof buf, "%08d", r.Points); return buf;
        case ListColumn::Repeated: return std::to_string(repeated[static_cast<size_t>(k - 1)]);
        case ListColumn::Design: return r.DesignLine.str();
        }
        return {};
    };
    for (const ListColumn column :
         {ListColumn::Position, ListColumn::Percent, ListColumn::Points, ListColumn::Repeated, ListColumn::Design}) {
        for (const bool descending : {false, true}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(column)) + (descending ? " descending" : " ascending"));
            // The plain way: pass i takes the first of the smallest (largest)
            // remaining values, which keeps equal values in their order.
            std::vector<int32_t> rest = listed, expected;
            while (!rest.empty()) {
                size_t best = 0;
                for (size_t i = 1; i < rest.size(); ++i) {
                    const std::string a = valueOf(column, rest[i]), b = valueOf(column, rest[best]);
                    if (descending ? a > b : a < b)
                        best = i;
                }
                expected.push_back(rest[best]);
                rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(best));
            }
            std::vector<int32_t> sorted = listed;
            SortPositions(*table, count, sorted, column, descending, repeated);
            EXPECT_EQ(sorted, expected);
        }
    }
}

TEST(ListingTest, APositionOutsideTheListIsRefused)
{
    const auto table = TiedTable(10, 1);
    std::vector<int32_t> positions{1, 11};
    EXPECT_THROW(SortPositions(*table, 10, positions, ListColumn::Percent, false, {}), InternalError);
    positions = {0};
    EXPECT_THROW(SortPositions(*table, 10, positions, ListColumn::Points, false, {}), InternalError);
}

} // namespace
} // namespace kalvimo
