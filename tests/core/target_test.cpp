#include <gtest/gtest.h>

#include <string>

#include "core/errors.h"
#include "core/upload/target.h"

namespace kalvimo {
namespace {

// ParseTarget refuses text with an Error of type E and the message.
template <typename E>
void ExpectRefusal(const char* text, const char* message)
{
    try {
        ParseTarget(text);
        ADD_FAILURE() << "taken";
    } catch (const E& e) {
        EXPECT_EQ(std::string(e.what()), message);
    }
}

TEST(UploadTarget, TakesTenthsCutTowardZeroAndRefusesWhatIsNoTarget)
{
    enum Outcome { Tenths, NoNumber, Refused };
    struct Case {
        const char* text;
        Outcome outcome;
        int32_t tenths;
        const char* message;
    };
    const Case cases[] = {
        {"5000", Tenths, 50000, nullptr},
        {"5000,9", Tenths, 50009, nullptr},
        {"5000,", Tenths, 50000, nullptr},
        {"0", Tenths, 0, nullptr},
        {"-0,05", Tenths, 0, nullptr}, // cut toward zero: no tenth below 0
        {"214748364,7", Tenths, 2147483647, nullptr},
        {"", NoNumber, 0, "'' ist kein gültiger Gleitkommawert"},
        {"abc", NoNumber, 0, "'abc' ist kein gültiger Gleitkommawert"},
        {"-5", Refused, 0, "Das Ziel '-5' Mpts ist kleiner als 0."},
        {"-0,1", Refused, 0, "Das Ziel '-0,1' Mpts ist kleiner als 0."},
        {"-214748364,9", Refused, 0, "Das Ziel '-214748364,9' Mpts ist kleiner als 0."},
        {"214748364,8", Refused, 0, "Das Ziel '214748364,8' Mpts ist zu groß."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        switch (c.outcome) {
        case Tenths: EXPECT_EQ(ParseTarget(c.text), c.tenths); break;
        case NoNumber: ExpectRefusal<ConvertError>(c.text, c.message); break;
        case Refused: ExpectRefusal<RangeError>(c.text, c.message); break;
        }
    }
}

TEST(UploadTarget, FieldFormIsDigitsWithOneCommaAndOneDigitBehindIt)
{
    for (const char* ok : {"5000", "5000,", "5000,5", ",", "", "0"})
        EXPECT_TRUE(IsTargetFieldText(ok)) << ok;
    for (const char* bad : {"5000,55", "50,0,", "-5", "5 000", "5000.5", "1E3", "+5", "5a"})
        EXPECT_FALSE(IsTargetFieldText(bad)) << bad;
}

} // namespace
} // namespace kalvimo
