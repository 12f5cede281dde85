#pragma once
#include <cstdint>
#include <type_traits>

#include "core/results/line.h"

namespace kalvimo {

// One result: two lines of a result file, byte for byte, and the two numbers
// taken from the score line. A record of zero bytes is an empty result.
struct TResult {
    Line DesignLine;
    Line ScoreLine;
    double Percent = 0.0;
    int32_t Points = 0; // tenths of Mpts
};

static_assert(sizeof(TResult) <= 48, "a result is exchanged as a small record");
static_assert(std::is_nothrow_move_constructible_v<TResult> && std::is_nothrow_move_assignable_v<TResult>);

} // namespace kalvimo
