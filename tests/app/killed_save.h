#pragma once
// A save killed in the middle: SaveAsWhole run in a child process that ends
// just before the file whose path ends in a given name is put in place, as
// a crash or a power cut would leave it (the child as the core tests make
// it: a fork() on POSIX, this test program started again on Windows).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/core/storage_helpers.h"

namespace killed {

// Saves items in a child process that is killed just before the file whose
// path ends in name is put in place; whether it was killed there.
inline ::testing::AssertionResult SaveKilledBeforePuttingInPlace(const std::vector<kalvimo::SaveItem>& items,
                                                                 const std::string& name)
{
    if (kalvimo::testing::SaveKilledWhere(items, {kalvimo::WriteStep::Rename, name, "", 1}))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the save got through before " << name << " was put in place";
}

} // namespace killed
