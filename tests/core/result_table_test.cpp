#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/results/result_table.h"

namespace kalvimo {
namespace {

TEST(ResultTable, CopiesLeaveEntriesAboveTheCountAlone)
{
    auto store = std::make_unique<ResultStore>();
    for (int k = 1; k <= 5; ++k)
        store->Txt.Table[k] = TResult{"old" + std::to_string(k), "s", 1.0, k};
    for (int k = 1; k <= 3; ++k)
        store->WorkTable[k] = TResult{"new" + std::to_string(k), "s", 2.0, 10 * k};
    CopyFromWorkTable(*store, store->Txt.Table, 3);
    EXPECT_EQ(store->Txt.Table[3].DesignLine, "new3");
    EXPECT_EQ(store->Txt.Table[4].DesignLine, "old4");
    EXPECT_EQ(store->Txt.Table[5].Points, 5);

    store->WorkTable[1].DesignLine = "keep";
    CopyToWorkTable(*store, store->Dat.Table, 0);
    EXPECT_EQ(store->WorkTable[1].DesignLine, "keep");
    EXPECT_THROW(CopyFromWorkTable(*store, store->Txt.Table, kTxtCapacity + 1), InternalError);
    EXPECT_THROW(store->Dat.Table[0], InternalError);
    EXPECT_THROW(store->Dat.Table[kDatCapacity + 1], InternalError);
}

} // namespace
} // namespace kalvimo

namespace kalvimo {
namespace {

TEST(ResultTable, KeepUnmarkedKeepsTheOrderAndDropsExactlyTheMarked)
{
    ResultTable table(8);
    const std::vector<int32_t> points{5, 0, 3, 0, 0, 7};
    for (int k = 1; k <= 6; ++k)
        table[k] = TResult{"d" + std::to_string(k), "s", 1.0 * k, points[static_cast<size_t>(k - 1)]};
    table[7].DesignLine = "beyond";
    // Marked 2 and 5 hold 0 points like the unmarked 4: only the marks decide.
    const std::vector<uint8_t> marks{0, 0, 1, 0, 0, 1, 0};
    EXPECT_EQ(KeepUnmarked(table, 6, marks), 4);
    std::vector<std::string> kept;
    for (int k = 1; k <= 4; ++k)
        kept.push_back(table[k].DesignLine);
    EXPECT_EQ(kept, (std::vector<std::string>{"d1", "d3", "d4", "d6"}));
    EXPECT_EQ(table[7].DesignLine, "beyond");
    EXPECT_DOUBLE_EQ(GreatestPercent(table, 4), 6.0);
    EXPECT_EQ(KeepUnmarked(table, 0, {}), 0);
    EXPECT_THROW(KeepUnmarked(table, 6, std::vector<uint8_t>(6, 0)), InternalError);
}

TEST(ResultTable, GreatestPercentIsZeroWithoutPositiveEntries)
{
    ResultTable table(3);
    table[1].Percent = -2.0;
    table[2].Percent = 0.0;
    EXPECT_EQ(GreatestPercent(table, 2), 0.0);
    EXPECT_EQ(GreatestPercent(table, 0), 0.0);
}

} // namespace
} // namespace kalvimo
