#pragma once
#include <cstdint>
#include <string>

namespace kalvimo {

// One result: two lines of a result file, byte for byte, and the two numbers
// taken from the score line.
struct TResult {
    std::string DesignLine;
    std::string ScoreLine;
    double Percent = 0.0;
    int32_t Points = 0; // tenths of Mpts
};

} // namespace kalvimo
