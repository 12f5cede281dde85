#pragma once
// Work over a large buffer, split over a few processors.
#include <algorithm>
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

namespace kalvimo {

// The most parts a job is split into.
constexpr size_t kMaxParts = 4;

// Below this size a job is done in one part: threads would cost more than
// they save.
constexpr size_t kParallelFrom = size_t{16} << 20;

// How many parts a job over a buffer of the given size is split into: one
// below kParallelFrom, else one per processor, at most kMaxParts.
inline size_t PartsFor(size_t bytes)
{
    if (bytes < kParallelFrom)
        return 1;
    return std::clamp<size_t>(std::thread::hardware_concurrency(), 1, kMaxParts);
}

// Runs work(k) for every part k in [0, parts): the first here, the others on
// threads of their own (here too when no thread can be had). work must not
// throw.
template <typename Work>
void RunParts(size_t parts, Work work)
{
    std::vector<std::thread> helpers;
    for (size_t k = 1; k < parts; ++k) {
        try {
            helpers.emplace_back(work, k);
        } catch (const std::system_error&) {
            work(k);
        }
    }
    work(0);
    for (std::thread& helper : helpers)
        helper.join();
}

} // namespace kalvimo
