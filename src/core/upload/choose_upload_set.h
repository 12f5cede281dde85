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

// How a search went; for tests and diagnostics only.
struct UploadSearchStats {
    int attempts = 0; // attempts run, 0..kMaxAttempts
};

// points[j - 1] is P(j) for bunker positions j = 1..N; target T in tenths.
// T <= 50000 selects the small-target strategy, T > 50000 the large-target one.
// Each position is in the result at most once and the sum never exceeds T.
// T must not be below 0: no set of entries worth 0 or more stays within such
// a target, not even the empty one, so it throws RangeError
// (TargetBelowZeroMessage) instead.
// The best set changes only on a strictly greater sum, so among equal sums the
// earliest attempt's set is kept; an empty result (sum 0) means nothing fitted.
//
// Small target: positions N-1 down to N-10 start every attempt's list (they
// come first in the result, position N is never taken); attempts fill behind
// them from 1..N-11 and each starts one run of equal points further down. It
// stops on an exact hit. With N < 11 there is no such list: the result is
// empty. A candidate whose sum exceeds T (the ten fixed positions alone are
// worth more than T) never becomes the result.
//
// Large target: attempts fill from an empty list or from a carried first
// entry, then jump ahead by a tenth of the remaining span or past a run of
// equal points, depending on the size of the best set so far. It stops on an
// exact hit only when the set holds more than 10 positions. A carried first
// entry worth more than T is dropped (the next list starts empty), and a scan
// never takes the carried entry a second time.
//
// Sums are formed in 64 bits. At most kMaxAttempts attempts; two position
// lists of N entries are allocated per call, nothing inside the attempts.
// N is taken as at most INT32_MAX (the bunker holds 100000).
UploadSet ChooseUploadSet(std::span<const int32_t> points, int32_t target);
UploadSet ChooseUploadSet(std::span<const int32_t> points, int32_t target, UploadSearchStats& stats);

} // namespace kalvimo
