#pragma once
// The search for the next upload set: bunker positions whose points come as
// close to a target as the search gets without passing it.
#include <cstdint>
#include <span>
#include <vector>

namespace kalvimo {

constexpr int32_t kSmallTargetLimit = 50000; // tenths: 5000,0 Mpts
constexpr int kMaxAttempts = 50;

struct UploadSet {
    std::vector<int32_t> positions; // 1-based bunker positions, in the order taken
    int32_t sum = 0;                // tenths of Mpts
};

// points[j - 1] is P(j) for bunker positions j = 1..N; target T in tenths.
// T <= 50000 selects the small-target strategy, T > 50000 the large-target one.
// Each position is in the result at most once and the sum never exceeds T.
UploadSet ChooseUploadSet(std::span<const int32_t> points, int32_t target);

} // namespace kalvimo
