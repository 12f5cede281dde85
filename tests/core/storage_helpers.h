#pragma once
// Helpers of the safe writing tests: files read back byte for byte, folder
// listings, and a fault hook that fails one chosen step.
#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/test_files.h"
#include "core/storage/fault_points.h"
#include "core/storage/save_set.h"

namespace kalvimo::testing {

using testfiles::Listing;
using testfiles::ReadAll;

// Fails the nth step of the given kind (1-based) whose path ends with
// pathEnd, with the error number; removed when it goes out of scope.
class FailStep {
public:
    FailStep(WriteStep step, const std::string& pathEnd, int error, int nth = 1)
    {
        SetFaultHook([=, seen = 0](const FaultPoint& p) mutable {
            const bool match = p.step == step && p.path.size() >= pathEnd.size() &&
                               p.path.compare(p.path.size() - pathEnd.size(), pathEnd.size(), pathEnd) == 0;
            return match && ++seen == nth ? error : 0;
        });
    }
    ~FailStep() { SetFaultHook({}); }
    FailStep(const FailStep&) = delete;
    FailStep& operator=(const FailStep&) = delete;
};

#if !defined(_WIN32)
// Runs the save in a child process that ends itself at the first fault point
// where killAt says so; true when it ended there, false when the save
// finished before (a save that fails instead is a test failure).
inline bool SaveKilledWhere(const std::vector<SaveItem>& items, const std::function<bool(const FaultPoint&)>& killAt)
{
    constexpr int kKilledHere = 77;
    const pid_t child = fork();
    if (child == 0) {
        SetFaultHook([&](const FaultPoint& p) {
            if (killAt(p))
                _exit(kKilledHere);
            return 0;
        });
        try {
            SaveAsWhole(items, nullptr);
        } catch (...) {
            _exit(1);
        }
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_TRUE(WEXITSTATUS(status) == kKilledHere || WEXITSTATUS(status) == 0) << WEXITSTATUS(status);
    return WIFEXITED(status) && WEXITSTATUS(status) == kKilledHere;
}
#endif

} // namespace kalvimo::testing
