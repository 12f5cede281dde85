#pragma once
// The target of the upload set builder: Mpts as typed into the target field,
// taken in tenths cut toward zero.
#include <cstdint>
#include <string>
#include <string_view>

namespace kalvimo {

// The number in text (comma as decimal separator) times ten, cut toward zero:
// "5000" gives 50000, "5000,9" gives 50009, "-0,05" gives 0.
// Throws ConvertError "'<text>' ist kein gültiger Gleitkommawert" when text is
// no number (the empty text included), and RangeError with a message naming
// the target when it lies below 0 (TargetBelowZeroMessage) or beyond the
// signed 32-bit range of tenths (TargetTooLargeMessage).
int32_t ParseTarget(std::string_view text);

std::string TargetBelowZeroMessage(std::string_view shown);
std::string TargetTooLargeMessage(std::string_view shown);

// Whether text has the form the target field lets one type: digits with at
// most one comma and at most one digit behind it ("5000", "5000,", "5000,5").
bool IsTargetFieldText(std::string_view text);

} // namespace kalvimo
