#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/numbers/convert.h"

namespace kalvimo {
namespace {

constexpr int32_t kMin32 = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax32 = std::numeric_limits<int32_t>::max();

// Runs f and returns the message of the ConvertError it throws ("" if none).
template <typename F>
std::string ConvertMessage(F f)
{
    try {
        f();
    } catch (const ConvertError& e) {
        EXPECT_EQ(e.Kind(), ErrorKind::Convert);
        return e.what();
    }
    return {};
}

TEST(StrToInt, AcceptsDecimalAndDollarHex)
{
    struct Case {
        const char* text;
        int32_t value;
    };
    const Case cases[] = {
        {"0", 0},
        {"7", 7},
        {"-0", 0},
        {"123", 123},
        {"-123", -123},
        {"007", 7},
        {"00000000000000000000001", 1},
        {"2147483647", kMax32},
        {"-2147483648", kMin32},
        {"$0", 0},
        {"$FF", 255},
        {"$ff", 255},
        {"$aB", 171},
        {"-$1", -1},
        {"$7FFFFFFF", kMax32},
        {"-$80000000", kMin32},
        {"$0000000000000010", 16},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
}

TEST(StrToInt, RefusesEverythingElseWithTheIntegerMessage)
{
    const char* cases[] = {
        "",
        " ",
        " 1",
        "1 ",
        "+1",
        "-",
        "$",
        "-$",
        "$-1",
        "$G",
        "1.0",
        "1,0",
        "0x10",
        "1e3",
        "--1",
        "1-",
        "12a",
        "\t1",
        "2147483648",
        "-2147483649",
        "$80000000",
        "-$80000001",
        "99999999999999999999",
        "$FFFFFFFFFFFFFFFFFFFF",
        "-99999999999999999999",
    };
    for (const char* text : cases)
        EXPECT_EQ(ConvertMessage([&] { StrToInt(text); }), "'" + std::string(text) + "' ist kein gültiger Integerwert")
            << text;
}

TEST(StrToFloat, AcceptsCommaNumbersWithBlanksSignsAndExponent)
{
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {
        {"0", 0.0},
        {"12,345678", 12.345678},
        {"7,5", 7.5},
        {"-1,5", -1.5},
        {"+1,5", 1.5},
        {",5", 0.5},
        {"5,", 5.0},
        {"-,5", -0.5},
        {"  7,12345 ", 7.12345},
        {"7,12345 ", 7.12345},
        {"1,5E3", 1500.0},
        {"1,5e-3", 0.0015},
        {"1E+2", 100.0},
        {"2e0", 2.0},
        {"0000,1000", 0.1},
        {"0,30000000000000004", 0.30000000000000004},
        {"1E-400", 0.0},
        {"1,7976931348623157E308", 1.7976931348623157e308},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StrToFloat(c.text), c.value) << c.text;
    EXPECT_TRUE(std::signbit(StrToFloat("-1E-400")));
}

TEST(StrToFloat, RefusesEverythingElseWithTheFloatMessage)
{
    const char* cases[] = {
        "",     " ",        ",",     " , ",     "-",    "+",     "-,",    "1.5",    "nan",     "NaN",       "inf",
        "-inf", "infinity", "0x1p3", "$10",     "1,5E", "1,5E+", "E5",    ",E5",    "1 5",     "- 1",       "1,2,3",
        "\t1",  "1\t",      "1,5 x", "1,5E3,0", "++1",  "+-1",   "1E400", "-1E400", "1,5E3E3", "12,34567(",
    };
    for (const char* text : cases)
        EXPECT_EQ(ConvertMessage([&] { StrToFloat(text); }),
                  "'" + std::string(text) + "' ist kein gültiger Gleitkommawert")
            << text;
    EXPECT_THROW(StrToFloat(std::string("1\0"
                                        "5",
                                        3)),
                 ConvertError);
}

TEST(Tenths, RoundHalvesToEvenAndCutTowardZero)
{
    struct Case {
        double mpts;
        int32_t rounded;
        int32_t cut;
    };
    const Case cases[] = {
        {0.0, 0, 0},
        {4.5, 45, 45},
        {123.4, 1234, 1234},
        {0.04, 0, 0},
        {0.06, 1, 0},
        {-0.06, -1, 0},
        {0.25, 2, 2},
        {0.75, 8, 7},
        {1.25, 12, 12},
        {1.75, 18, 17},
        {-0.25, -2, -2},
        {-0.75, -8, -7},
        {-1.25, -12, -12},
        {0.99, 10, 9},
        {-0.99, -10, -9},
        {5000.0, 50000, 50000},
        {214748364.7, kMax32, kMax32},
        {-214748364.8, kMin32, kMin32},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RoundToTenths(c.mpts), c.rounded) << c.mpts;
        EXPECT_EQ(CutToTenths(c.mpts), c.cut) << c.mpts;
    }
}

TEST(Tenths, OutsideInt32OrNotFiniteIsARangeError)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (double v : {214748364.8, -214748364.9, 1e300, -1e300, nan, inf, -inf}) {
        EXPECT_THROW(RoundToTenths(v), RangeError) << v;
        EXPECT_THROW(CutToTenths(v), RangeError) << v;
    }
    // 214748364.79 cuts to the largest int32 but rounds beyond it.
    EXPECT_EQ(CutToTenths(214748364.79), kMax32);
    EXPECT_THROW(RoundToTenths(214748364.79), RangeError);
}

TEST(Tenths, StrToTenthsConvertsThenRounds)
{
    EXPECT_EQ(StrToTenths("4,5"), 45);
    EXPECT_EQ(StrToTenths(" 0,25"), 2);
    EXPECT_EQ(StrToTenths("0,75"), 8);
    EXPECT_EQ(StrToTenths("-1234,5"), -12345);
    EXPECT_THROW(StrToTenths("4.5"), ConvertError);
    EXPECT_THROW(StrToTenths("1E10"), RangeError);
}

TEST(FormatGeneral, FifteenDigitsFixedWithCommaOrScientificBeyond)
{
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {12.345678, "12,345678"},
        {7.5, "7,5"},
        {1234.5, "1234,5"},
        {1234.0, "1234"},
        {-0.7, "-0,7"},
        {0.5, "0,5"},
        {100.0, "100"},
        {0.1 + 0.2, "0,3"},
        {1.0 / 3.0, "0,333333333333333"},
        {-2.0 / 3.0, "-0,666666666666667"},
        {12345678.9, "12345678,9"},
        {0.000123, "0,000123"},
        {0.00001, "0,00001"},
        {123456789012345.0, "123456789012345"},
        {99.99999999999999, "100"},
        {0.0000015, "1,5E-6"},
        {-0.0000015, "-1,5E-6"},
        {1e15, "1E15"},
        {999999999999999.9, "1E15"},
        {1234567890123456.0, "1,23456789012346E15"},
        {1.5e-300, "1,5E-300"},
        {1e300, "1E300"},
        {5e-324, "4,94065645841247E-324"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatGeneral(c.value), c.text) << c.text;
}

TEST(FormatTenths, ExactForAnyInt64)
{
    struct Case {
        int64_t tenths;
        const char* text;
    };
    const Case cases[] = {
        {0, "0"},
        {5, "0,5"},
        {-7, "-0,7"},
        {-10, "-1"},
        {12345, "1234,5"},
        {12340, "1234"},
        {kMax32, "214748364,7"},
        {kMin32, "-214748364,8"},
        {std::numeric_limits<int64_t>::max(), "922337203685477580,7"},
        {std::numeric_limits<int64_t>::min(), "-922337203685477580,8"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatTenths(c.tenths), c.text) << c.text;
}

TEST(FormatTenths, AgreesWithTheGeneralFormatAndReadsBackToTheSameTenths)
{
    std::vector<int32_t> values = {kMin32, kMin32 + 1, kMax32, kMax32 - 1, -1, 0, 1, 9, 10, 11, 99999, 100001};
    for (int64_t t = kMin32; t <= kMax32; t += 9876543)
        values.push_back(static_cast<int32_t>(t));
    for (int32_t t : values) {
        const std::string text = FormatTenths(t);
        EXPECT_EQ(text, FormatGeneral(t / 10.0)) << t;
        EXPECT_EQ(StrToTenths(text), t) << text;
    }
}

TEST(IntToStr, PlainDecimalDigits)
{
    EXPECT_EQ(IntToStr(0), "0");
    EXPECT_EQ(IntToStr(12345), "12345");
    EXPECT_EQ(IntToStr(-1), "-1");
    EXPECT_EQ(IntToStr(std::numeric_limits<int64_t>::max()), "9223372036854775807");
    EXPECT_EQ(IntToStr(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
}

TEST(CheckedArithmetic, ThrowsRangeErrorOnlyWhenLeavingInt32)
{
    EXPECT_EQ(CheckedAdd(2, 3), 5);
    EXPECT_EQ(CheckedAdd(kMax32 - 1, 1), kMax32);
    EXPECT_EQ(CheckedAdd(kMin32, kMax32), -1);
    EXPECT_EQ(CheckedSub(kMin32 + 1, 1), kMin32);
    EXPECT_EQ(CheckedSub(-1, kMax32), kMin32);
    EXPECT_THROW(CheckedAdd(kMax32, 1), RangeError);
    EXPECT_THROW(CheckedAdd(kMin32, -1), RangeError);
    EXPECT_THROW(CheckedSub(kMin32, 1), RangeError);
    EXPECT_THROW(CheckedSub(0, kMin32), RangeError);
}

} // namespace
} // namespace kalvimo
