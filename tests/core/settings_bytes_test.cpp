// The settings reader on byte views that hold nothing.
#include <gtest/gtest.h>

#include <string_view>

#include "core/settings/settings_file.h"

namespace kalvimo {
namespace {

TEST(SettingsReader, AnEmptyViewWithoutDataIsTooShort)
{
    // A default view has no data pointer at all; the reader must not hand
    // it to the C library's byte search.
    const SettingsReadResult result = ParseSettings(std::string_view());
    EXPECT_EQ(result.Outcome, SettingsOutcome::TooShort);
    EXPECT_EQ(result.Values, DefaultSettings());
}

} // namespace
} // namespace kalvimo
