#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ranking/rank_table.h"

namespace kalvimo {
namespace {

struct ProgressHost : Host {
    void SetProgress(int percent) override
    {
        shown.push_back(percent);
        if (throwAt >= 0 && static_cast<int>(shown.size()) == throwAt)
            throw std::runtime_error("stop");
    }
    std::vector<int> shown;
    int throwAt = -1;
};

std::vector<std::string> Designs(const ResultTable& t, int32_t from, int32_t to)
{
    std::vector<std::string> out;
    for (int32_t k = from; k <= to; ++k)
        out.push_back(t[k].DesignLine);
    return out;
}

class RankTableTest : public ::testing::Test {
protected:
    void Fill(const std::vector<int32_t>& points)
    {
        for (size_t k = 0; k < points.size(); ++k) {
            TResult& r = s->TxtTable[static_cast<int32_t>(k + 1)];
            r.DesignLine = "t" + std::to_string(k + 1);
            r.ScoreLine = "score";
            r.Points = points[k];
            r.Percent = 100.0 - points[k];
        }
    }
    std::unique_ptr<ResultStore> s = std::make_unique<ResultStore>();
};

TEST_F(RankTableTest, RanksThroughWorkTableAndLeavesEverythingAboveTheCountAlone)
{
    Fill({30, 50, 10, 50, 20, 40, 60, 5, 99});
    s->WorkTable[9].DesignLine = "stale work";
    std::vector<uint8_t> marks = {0, 1, 0, 0, 0, 0, 0, 0, 1, 0}; // t1 and t8 marked
    ProgressHost host;
    RankTable(*s, s->TxtTable, 8, SortKey::Points, &host, marks);

    // The selection sort's order: of equal keys the first largest is taken.
    EXPECT_EQ(Designs(s->TxtTable, 1, 9),
              (std::vector<std::string>{"t7", "t2", "t4", "t6", "t1", "t5", "t3", "t8", "t9"}));
    EXPECT_EQ(marks, (std::vector<uint8_t>{0, 0, 0, 0, 0, 1, 0, 0, 1, 0}));
    EXPECT_EQ(host.shown, (std::vector<int>{12, 25, 38, 50, 62, 75, 88}));
    EXPECT_EQ(s->WorkTable[9].DesignLine, "stale work");

    RankTable(*s, s->TxtTable, 8, SortKey::Percent, nullptr);
    EXPECT_EQ(Designs(s->TxtTable, 1, 8), (std::vector<std::string>{"t8", "t3", "t5", "t1", "t6", "t4", "t2", "t7"}));
}

TEST_F(RankTableTest, NothingHappensForOneResultOrACountBeyondTheCapacity)
{
    Fill({1, 2});
    ProgressHost host;
    RankTable(*s, s->TxtTable, 1, SortKey::Points, &host);
    EXPECT_THROW(RankTable(*s, s->TxtTable, kTxtCapacity + 1, SortKey::Points, &host), std::out_of_range);
    EXPECT_EQ(Designs(s->TxtTable, 1, 2), (std::vector<std::string>{"t1", "t2"}));
    EXPECT_TRUE(host.shown.empty());
}

// A ranking that ends in an error leaves every entry in the table, none in
// WorkTable.
TEST_F(RankTableTest, ErrorDuringTheSortLeavesTheEntriesInTheTable)
{
    Fill({1, 2, 3, 4, 5, 6, 7, 8});
    ProgressHost host;
    host.throwAt = 3;
    EXPECT_THROW(RankTable(*s, s->TxtTable, 8, SortKey::Points, &host), std::runtime_error);
    std::vector<std::string> designs = Designs(s->TxtTable, 1, 8);
    std::sort(designs.begin(), designs.end());
    EXPECT_EQ(designs, (std::vector<std::string>{"t1", "t2", "t3", "t4", "t5", "t6", "t7", "t8"}));
}

} // namespace
} // namespace kalvimo
