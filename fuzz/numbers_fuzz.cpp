// Fuzz target: the number conversions and display formats. The input is
// read as a text (whole and decimal numbers, tenths) and its first bytes as
// raw numbers (a double, tenths, two 32-bit summands). Conversions must
// agree with a plain grammar check followed by strtod, formats with plain
// decimal arithmetic, and every formatted figure must read back.
#include <bit>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "core/errors.h"
#include "fuzz_check.h"
#include "core/numbers/convert.h"
#include "plain_numbers.h"

namespace kalvimo::fuzz {
namespace {

bool SameDouble(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }
template <typename F>
std::optional<ErrorKind> KindThrown(F f)
{
    try {
        f();
    } catch (const Error& e) {
        return e.Kind();
    }
    return std::nullopt;
}

void CheckParsers(std::string_view s)
{
    const std::optional<int32_t> whole = PlainInt(s);
    std::optional<int32_t> gotWhole;
    const auto intError = KindThrown([&] { gotWhole = StrToInt(s); });
    FUZZ_CHECK(gotWhole == whole);
    FUZZ_CHECK(intError == (whole ? std::nullopt : std::optional(ErrorKind::Convert)));

    const std::optional<double> decimal = PlainFloat(s);
    double gotDecimal = 0.0;
    const auto floatError = KindThrown([&] { gotDecimal = StrToFloat(s); });
    FUZZ_CHECK(floatError == (decimal ? std::nullopt : std::optional(ErrorKind::Convert)));
    if (decimal)
        FUZZ_CHECK(SameDouble(gotDecimal, *decimal));

    int32_t gotTenths = 0;
    const auto tenthsError = KindThrown([&] { gotTenths = StrToTenths(s); });
    if (!decimal) {
        FUZZ_CHECK(tenthsError == ErrorKind::Convert);
    } else {
        const std::optional<int32_t> tenths = PlainTenths(*decimal, false);
        FUZZ_CHECK(tenthsError == (tenths ? std::nullopt : std::optional(ErrorKind::Range)));
        if (tenths)
            FUZZ_CHECK(gotTenths == *tenths);
    }
}

// The general format of v: NAN, INF, -INF, 0, otherwise at most 15
// significant digits with a comma, fixed from 1E-5 up to below 1E15. It must
// read back as v rounded to 15 significant digits; where that rounding
// passes the largest double, as the 15 digits cut toward zero.
void CheckGeneralFormat(double v)
{
    const std::string text = FormatGeneral(v);
    if (std::isnan(v)) {
        FUZZ_CHECK(text == "NAN");
        return;
    }
    if (std::isinf(v)) {
        FUZZ_CHECK(text == (v > 0 ? "INF" : "-INF"));
        return;
    }
    if (v == 0.0) {
        FUZZ_CHECK(text == "0");
        return;
    }
    char rounded[40];
    std::snprintf(rounded, sizeof rounded, "%.14e", v);
    double expected = std::strtod(rounded, nullptr);
    if (std::isinf(expected)) {
        char cut[40];
        std::snprintf(cut, sizeof cut, "%.20e", std::fabs(v));
        std::memmove(cut + 16, std::strchr(cut, 'e'), 6); // keep "d.dddddddddddddd" and the exponent
        expected = std::copysign(std::strtod(cut, nullptr), v);
        FUZZ_CHECK(std::isfinite(expected));
    }
    double back = 0.0;
    FUZZ_CHECK(!KindThrown([&] { back = StrToFloat(text); }));
    FUZZ_CHECK(SameDouble(back, expected));

    const size_t e = text.find('E');
    const bool fixed = std::fabs(expected) >= 1e-5 && std::fabs(expected) < 1e15;
    FUZZ_CHECK((e == std::string::npos) == fixed);
    const std::string mantissa = text.substr(0, e);
    size_t significant = 0;
    bool leading = true;
    for (const char c : mantissa) {
        FUZZ_CHECK(Digit(c) || c == ',' || c == '-');
        if (Digit(c) && (c != '0' || !leading)) {
            leading = false;
            ++significant;
        }
    }
    const size_t comma = mantissa.find(',');
    if (comma != std::string::npos) {
        FUZZ_CHECK(comma + 1 < mantissa.size() && mantissa.back() != '0');
    }
    FUZZ_CHECK(significant <= 15);
}

// Tenths as Mpts: the digits of the tenths with a comma before the last one,
// the comma and a last 0 left out; reads back as the same tenths.
void CheckTenthsFormat(int64_t tenths)
{
    const std::string text = FormatTenths(tenths);
    const bool negative = tenths < 0;
    FUZZ_CHECK((text[0] == '-') == negative);
    const std::string body = text.substr(negative ? 1 : 0);
    const size_t comma = body.find(',');
    std::string digits = body;
    if (comma == std::string::npos) {
        digits += '0';
    } else {
        FUZZ_CHECK(comma + 2 == body.size() && body.back() != '0');
        digits.erase(comma, 1);
    }
    FUZZ_CHECK(!body.empty() && (body[0] != '0' || body.size() == 1 || body[1] == ','));
    UInt128 magnitude = 0;
    for (const char c : digits) {
        FUZZ_CHECK(Digit(c));
        magnitude = magnitude * 10 + static_cast<unsigned>(c - '0');
    }
    const Int128 value = negative ? -static_cast<Int128>(magnitude) : static_cast<Int128>(magnitude);
    FUZZ_CHECK(value == tenths);
    if (tenths >= kMin32 && tenths <= kMax32) {
        int32_t back = 0;
        FUZZ_CHECK(!KindThrown([&] { back = StrToTenths(text); }));
        FUZZ_CHECK(back == tenths);
    }
    FUZZ_CHECK(IntToStr(tenths) == std::to_string(tenths));
}

void CheckRaw(const uint8_t* data)
{
    double v;
    int64_t wide;
    int32_t a;
    int32_t b;
    std::memcpy(&v, data, 8);
    std::memcpy(&wide, data, 8);
    std::memcpy(&a, data, 4);
    std::memcpy(&b, data + 4, 4);

    CheckGeneralFormat(v);
    CheckTenthsFormat(wide);
    CheckTenthsFormat(a);

    for (const bool cut : {false, true}) {
        const std::optional<int32_t> tenths = PlainTenths(v, cut);
        int32_t got = 0;
        const auto error = KindThrown([&] { got = cut ? CutToTenths(v) : RoundToTenths(v); });
        FUZZ_CHECK(error == (tenths ? std::nullopt : std::optional(ErrorKind::Range)));
        if (tenths)
            FUZZ_CHECK(got == *tenths);
    }

    const int64_t sum = int64_t{a} + b;
    const int64_t difference = int64_t{a} - b;
    int32_t got = 0;
    auto error = KindThrown([&] { got = CheckedAdd(a, b); });
    FUZZ_CHECK(error == (sum < kMin32 || sum > kMax32 ? std::optional(ErrorKind::Range) : std::nullopt));
    FUZZ_CHECK(error || got == sum);
    error = KindThrown([&] { got = CheckedSub(a, b); });
    FUZZ_CHECK(error == (difference < kMin32 || difference > kMax32 ? std::optional(ErrorKind::Range) : std::nullopt));
    FUZZ_CHECK(error || got == difference);
}

} // namespace

void CheckNumbers(std::string_view bytes)
{
    CheckParsers(bytes);
    if (const std::optional<double> decimal = PlainFloat(bytes))
        CheckGeneralFormat(*decimal);
    if (bytes.size() >= 8)
        CheckRaw(reinterpret_cast<const uint8_t*>(bytes.data()));
}

} // namespace kalvimo::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kalvimo::fuzz::CheckNumbers(kalvimo::fuzz::AsText(data, size));
    return 0;
}
