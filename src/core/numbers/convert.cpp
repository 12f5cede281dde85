#include "core/numbers/convert.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "core/compiler.h"
#include "core/errors.h"

namespace kalvimo {

namespace {

constexpr int64_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();

[[noreturn]] void ThrowNotAnInteger(std::string_view s)
{
    throw ConvertError("'" + std::string(s) + "' ist kein gültiger Integerwert");
}

[[noreturn]] void ThrowNotAFloat(std::string_view s)
{
    throw ConvertError("'" + std::string(s) + "' ist kein gültiger Gleitkommawert");
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Checks a double against the int32 range before it is cast (casting a value
// outside the range would be undefined).
int32_t ToInt32(double v)
{
    if (!(v >= static_cast<double>(kInt32Min) && v <= static_cast<double>(kInt32Max)))
        throw RangeError();
    return static_cast<int32_t>(v);
}

// Nearest whole number, halves to the even neighbour, independent of the
// floating-point rounding mode. x - floor(x) is exact for every finite double.
double RoundHalfEven(double x)
{
    const double lower = std::floor(x);
    const double diff = x - lower;
    if (diff > 0.5)
        return lower + 1.0;
    if (diff < 0.5)
        return lower;
    return std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
}

// The first count significant decimal digits of |v| (v finite, not 0),
// correctly rounded, and the decimal exponent of the first: "%.*e" read
// digit by digit, whatever character the C library puts for the point.
std::string SignificantDigits(double v, int count, int& exponent)
{
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.*e", count - 1, std::fabs(v));
    std::string digits;
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (IsDigit(*p))
            digits += *p;
    exponent = std::atoi(p + 1);
    return digits;
}

} // namespace

int32_t StrToInt(std::string_view s)
{
    size_t i = 0;
    const bool negative = i < s.size() && s[i] == '-';
    if (negative)
        ++i;
    const bool hex = i < s.size() && s[i] == '$';
    if (hex)
        ++i;
    if (i == s.size())
        ThrowNotAnInteger(s);

    // The magnitude is capped just above what int32 can hold, so long digit
    // strings cannot overflow the accumulator.
    constexpr int64_t kCap = kInt32Max + 2;
    const int64_t base = hex ? 16 : 10;
    int64_t magnitude = 0;
    for (; i < s.size(); ++i) {
        const int digit = hex ? HexValue(s[i]) : (IsDigit(s[i]) ? s[i] - '0' : -1);
        if (digit < 0)
            ThrowNotAnInteger(s);
        magnitude = magnitude * base + digit;
        if (magnitude > kCap)
            magnitude = kCap;
    }
    const int64_t value = negative ? -magnitude : magnitude;
    if (value < kInt32Min || value > kInt32Max)
        ThrowNotAnInteger(s);
    return static_cast<int32_t>(value);
}

double StrToFloat(std::string_view s)
{
    size_t begin = 0;
    size_t end = s.size();
    while (begin < end && s[begin] == ' ')
        ++begin;
    while (end > begin && s[end - 1] == ' ')
        --end;

    // The normalised copy: '-' kept, '+' dropped, ',' turned into '.'.
    std::string text;
    text.reserve(end - begin);
    size_t i = begin;
    bool negative = false;
    if (i < end && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        if (negative)
            text += '-';
        ++i;
    }

    // Decimal magnitude of the leading non-zero digit, before the exponent;
    // tells an underflow from an overflow when from_chars reports a range error.
    int64_t leadIntDigits = 0;
    int64_t leadFracZeros = 0;
    bool nonZeroSeen = false;
    bool digitSeen = false;
    bool commaSeen = false;
    for (; i < end && (IsDigit(s[i]) || s[i] == ','); ++i) {
        if (s[i] == ',') {
            if (commaSeen)
                ThrowNotAFloat(s);
            commaSeen = true;
            text += '.';
            continue;
        }
        digitSeen = true;
        if (s[i] != '0')
            nonZeroSeen = true;
        if (!commaSeen && nonZeroSeen)
            ++leadIntDigits;
        if (commaSeen && !nonZeroSeen)
            ++leadFracZeros;
        text += s[i];
    }
    if (!digitSeen)
        ThrowNotAFloat(s);

    int64_t exponent = 0;
    if (i < end && (s[i] == 'E' || s[i] == 'e')) {
        text += 'e';
        ++i;
        bool expNegative = false;
        if (i < end && (s[i] == '+' || s[i] == '-')) {
            expNegative = s[i] == '-';
            text += s[i];
            ++i;
        }
        if (i == end || !IsDigit(s[i]))
            ThrowNotAFloat(s);
        // Capped far above any digit count a text can hold, so that the
        // magnitude below keeps its sign whatever the length of the digits.
        constexpr int64_t kExponentCap = 1'000'000'000'000'000;
        for (; i < end && IsDigit(s[i]); ++i) {
            text += s[i];
            if (exponent < kExponentCap)
                exponent = exponent * 10 + (s[i] - '0');
        }
        if (expNegative)
            exponent = -exponent;
    }
    if (i != end)
        ThrowNotAFloat(s);

    double value = 0.0;
    const char* first = text.data();
    const char* last = first + text.size();
    const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        const int64_t magnitude = (leadIntDigits > 0 ? leadIntDigits - 1 : -(leadFracZeros + 1)) + exponent;
        if (magnitude < 0)
            return negative ? -0.0 : 0.0; // too small for a double: zero
        ThrowNotAFloat(s);
    }
    if (ec != std::errc() || ptr != last)
        ThrowNotAFloat(s);
    return value;
}

int32_t RoundToTenths(double mpts)
{
    const double tenths = mpts * 10.0;
    if (!std::isfinite(tenths))
        throw RangeError();
    return ToInt32(RoundHalfEven(tenths));
}

int32_t CutToTenths(double mpts)
{
    const double tenths = mpts * 10.0;
    if (!std::isfinite(tenths))
        throw RangeError();
    return ToInt32(std::trunc(tenths));
}

int32_t StrToTenths(std::string_view s) { return RoundToTenths(StrToFloat(s)); }

std::string FormatGeneral(double v)
{
    if (std::isnan(v))
        return "NAN";
    if (std::isinf(v))
        return v > 0 ? "INF" : "-INF";
    if (v == 0.0)
        return "0";

    int exponent = 0;
    std::string digits = SignificantDigits(v, 15, exponent);
    // Rounded up, the largest doubles would read 1,79769313486232E308, which
    // is beyond every double and does not read back: their digits are cut.
    if (exponent == 308 && digits >= "179769313486232")
        digits = SignificantDigits(v, 20, exponent).substr(0, 15);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    std::string out = v < 0 ? "-" : "";
    const int n = static_cast<int>(digits.size());
    if (exponent >= -5 && exponent < 15) {
        if (exponent >= 0) {
            const int intDigits = exponent + 1;
            if (n <= intDigits) {
                out += digits;
                out.append(static_cast<size_t>(intDigits - n), '0');
            } else {
                out.append(digits, 0, static_cast<size_t>(intDigits));
                out += ',';
                out.append(digits, static_cast<size_t>(intDigits));
            }
        } else {
            out += "0,";
            out.append(static_cast<size_t>(-exponent - 1), '0');
            out += digits;
        }
    } else {
        out += digits[0];
        if (n > 1) {
            out += ',';
            out.append(digits, 1);
        }
        out += 'E';
        out += std::to_string(exponent);
    }
    return out;
}

std::string FormatTenths(int64_t tenths)
{
    // Work on the unsigned magnitude so that the most negative value is exact.
    const bool negative = tenths < 0;
    const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(tenths) : static_cast<uint64_t>(tenths);
    std::string out = negative ? "-" : "";
    out += std::to_string(magnitude / 10);
    if (const uint64_t rest = magnitude % 10; rest != 0) {
        out += ',';
        out += static_cast<char>('0' + rest);
    }
    return out;
}

std::string IntToStr(int64_t v)
{
    char buf[24];
    const auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, v);
    (void)ec; // 24 bytes hold every int64
    return std::string(buf, ptr);
}

int32_t CheckedAdd(int32_t a, int32_t b)
{
    int32_t result;
    if (AddOverflows(a, b, &result))
        throw RangeError();
    return result;
}

int32_t CheckedSub(int32_t a, int32_t b)
{
    int32_t result;
    if (SubOverflows(a, b, &result))
        throw RangeError();
    return result;
}

} // namespace kalvimo
