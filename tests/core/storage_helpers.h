#pragma once
// Helpers of the safe writing tests: files read back byte for byte, folder
// listings, and a fault hook that fails one chosen step.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../support/test_files.h"
#include "storage/fault_points.h"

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

} // namespace kalvimo::testing
