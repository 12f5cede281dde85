// Conversions and formats at the ends of the double range.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/errors.h"
#include "core/numbers/convert.h"

namespace kalvimo {
namespace {

constexpr double kMax = std::numeric_limits<double>::max();

TEST(FormatGeneral, TheLargestDoublesAreWrittenSoThatTheyReadBack)
{
    // Rounded to 15 digits these would be 1,79769313486232E308, beyond the
    // largest double; their digits are cut instead.
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {kMax, "1,79769313486231E308"},
        {-kMax, "-1,79769313486231E308"},
        {1.797693134862315e308, "1,79769313486231E308"},
        {1.79769313486231e308, "1,79769313486231E308"},
        {1.7976931348623e308, "1,7976931348623E308"},
        {-1.797e308, "-1,797E308"},
    };
    for (const Case& c : cases) {
        const std::string text = FormatGeneral(c.value);
        EXPECT_EQ(text, c.text) << c.value;
        double back = 0.0;
        EXPECT_NO_THROW(back = StrToFloat(text)) << text;
        EXPECT_TRUE(std::isfinite(back)) << text;
        EXPECT_NEAR(back / c.value, 1.0, 1e-14) << text;
    }
}

// Whether text converts; the texts below are too long for a failure message.
bool Converts(const std::string& text, double& value)
{
    try {
        value = StrToFloat(text);
        return true;
    } catch (const ConvertError&) {
        return false;
    }
}

TEST(StrToFloat, LongDigitRunsDoNotHideTheMagnitudeOfAnExponent)
{
    double value = -1.0;
    // 10^(99999999 - 10000001): far too large, whatever the zeros in front.
    EXPECT_FALSE(Converts("0," + std::string(10000000, '0') + "1E99999999", value));
    // 10^(10000000 - 99999999): far too small, so zero.
    EXPECT_TRUE(Converts("1" + std::string(10000000, '0') + "E-99999999", value));
    EXPECT_EQ(value, 0.0);
    EXPECT_FALSE(std::signbit(value));
}

} // namespace
} // namespace kalvimo
