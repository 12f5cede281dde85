#pragma once
// Plain transcriptions of the number rules, for the fuzz targets to hold the
// conversions against: a grammar check by hand, then strtod or whole-number
// arithmetic in a wider type.
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_check.h"

namespace kalvimo::fuzz {

__extension__ typedef __int128 Int128;
__extension__ typedef unsigned __int128 UInt128;

constexpr int64_t kMin32 = std::numeric_limits<int32_t>::min();
constexpr int64_t kMax32 = std::numeric_limits<int32_t>::max();

inline bool Digit(char c) { return c >= '0' && c <= '9'; }

// Whole number: optional '-', optional '$', then at least one digit of the base.
inline std::optional<int32_t> PlainInt(std::string_view s)
{
    size_t i = 0;
    const bool negative = i < s.size() && s[i] == '-';
    i += negative;
    const bool hex = i < s.size() && s[i] == '$';
    i += hex;
    if (i == s.size())
        return std::nullopt;
    Int128 value = 0;
    for (; i < s.size(); ++i) {
        int d = -1;
        const char c = s[i];
        if (Digit(c))
            d = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        if (d < 0)
            return std::nullopt;
        value = value * (hex ? 16 : 10) + d;
        if (value > (Int128{1} << 40))
            value = Int128{1} << 40; // far outside int32 either way
    }
    if (negative)
        value = -value;
    if (value < kMin32 || value > kMax32)
        return std::nullopt;
    return static_cast<int32_t>(value);
}

// Decimal number: blanks around, optional sign, digits with at most one
// comma (at least one digit), optional exponent; then strtod on the same
// text with a point. Overflow is no number, underflow gives zero.
inline std::optional<double> PlainFloat(std::string_view s)
{
    size_t begin = 0;
    size_t end = s.size();
    while (begin < end && s[begin] == ' ')
        ++begin;
    while (end > begin && s[end - 1] == ' ')
        --end;
    std::string text;
    size_t i = begin;
    if (i < end && (s[i] == '+' || s[i] == '-'))
        text += s[i++];
    bool digits = false;
    bool comma = false;
    for (; i < end && (Digit(s[i]) || s[i] == ','); ++i) {
        if (s[i] == ',') {
            if (comma)
                return std::nullopt;
            comma = true;
            text += '.';
        } else {
            digits = true;
            text += s[i];
        }
    }
    if (!digits)
        return std::nullopt;
    if (i < end && (s[i] == 'e' || s[i] == 'E')) {
        text += s[i++];
        if (i < end && (s[i] == '+' || s[i] == '-'))
            text += s[i++];
        if (i == end || !Digit(s[i]))
            return std::nullopt;
        while (i < end && Digit(s[i]))
            text += s[i++];
    }
    if (i != end)
        return std::nullopt;
    errno = 0;
    char* stop = nullptr;
    const double value = std::strtod(text.c_str(), &stop);
    FUZZ_CHECK(stop == text.c_str() + text.size());
    if (std::isinf(value))
        return std::nullopt;
    return value;
}

// Tenths of Mpts rounded half to even; nothing when outside int32.
inline std::optional<int32_t> PlainTenths(double mpts, bool cut)
{
    const double tenths = mpts * 10.0;
    if (!std::isfinite(tenths))
        return std::nullopt;
    const double whole = cut ? std::trunc(tenths) : std::nearbyint(tenths);
    if (whole < static_cast<double>(kMin32) || whole > static_cast<double>(kMax32))
        return std::nullopt;
    return static_cast<int32_t>(whole);
}

} // namespace kalvimo::fuzz
