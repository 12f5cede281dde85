#pragma once
#include <cstdint>
#include <type_traits>
#include <utility>

#include "core/results/line.h"

namespace kalvimo {

// One result: two lines of a result file, byte for byte, and the two numbers
// taken from the score line. A record of zero bytes is an empty result.
// The points stand before the percentage so that the record has no gaps.
struct TResult {
    TResult() noexcept = default;
    TResult(Line design, Line score, double percent = 0.0, int32_t points = 0) noexcept
        : DesignLine(std::move(design)), ScoreLine(std::move(score)), Points(points), Percent(percent)
    {}

    Line DesignLine;
    Line ScoreLine;
    int32_t Points = 0; // tenths of Mpts
    double Percent = 0.0;
};

static_assert(sizeof(TResult) == 32, "a result is exchanged as a small record");
static_assert(std::is_nothrow_move_constructible_v<TResult> && std::is_nothrow_move_assignable_v<TResult>);

} // namespace kalvimo
