// Core tests. On Windows a test that kills a save in the middle starts this
// program again as the save's child (there is no fork()).
#include <gtest/gtest.h>

#include <cstring>

#include "tests/core/storage_helpers.h"

int main(int argc, char** argv)
{
#if defined(_WIN32)
    if (argc > 1 && std::strcmp(argv[1], kalvimo::testing::kKilledSaveChild) == 0)
        return kalvimo::testing::RunKilledSaveChild(kalvimo::platform::ProgramArguments(argc, argv));
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
