#include <gtest/gtest.h>

#include "results/result_table.h"

namespace kalvimo {
namespace {

TEST(ResultTable, CopiesLeaveEntriesAboveTheCountAlone)
{
    auto store = std::make_unique<ResultStore>();
    for (int k = 1; k <= 5; ++k)
        store->TxtTable[k] = TResult{"old" + std::to_string(k), "s", 1.0, k};
    for (int k = 1; k <= 3; ++k)
        store->WorkTable[k] = TResult{"new" + std::to_string(k), "s", 2.0, 10 * k};
    CopyFromWorkTable(*store, store->TxtTable, 3);
    EXPECT_EQ(store->TxtTable[3].DesignLine, "new3");
    EXPECT_EQ(store->TxtTable[4].DesignLine, "old4");
    EXPECT_EQ(store->TxtTable[5].Points, 5);

    store->WorkTable[1].DesignLine = "keep";
    CopyToWorkTable(*store, store->DatTable, 0);
    EXPECT_EQ(store->WorkTable[1].DesignLine, "keep");
    EXPECT_THROW(CopyFromWorkTable(*store, store->TxtTable, kTxtCapacity + 1), std::out_of_range);
    EXPECT_THROW(store->DatTable[0], std::out_of_range);
    EXPECT_THROW(store->DatTable[kDatCapacity + 1], std::out_of_range);
}

} // namespace
} // namespace kalvimo
