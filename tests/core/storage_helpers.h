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

#include "storage/fault_points.h"

namespace kalvimo::testing {

inline std::string ReadAll(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    if (!f)
        return "<missing>";
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

inline std::string Listing(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    std::string out;
    for (const std::string& n : names)
        out += (out.empty() ? "" : " ") + n;
    return out;
}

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
