#pragma once
// Number conversions and formats of the user interface and the files:
// whole numbers (optional minus sign, "$" for hexadecimal digits), decimal
// numbers with the comma as separator, points in tenths of Mpts.
#include <cstdint>
#include <string>
#include <string_view>

namespace kalvimo {

// Whole number: optional leading '-', decimal digits, or '$' followed by hex digits.
// Anything else, or a value outside int32, throws ConvertError
// "'<s>' ist kein gültiger Integerwert".
int32_t StrToInt(std::string_view s);

// Decimal number with ',' as decimal separator; blanks before and after and a
// leading sign are allowed, an exponent ("1,5E3") too. Anything else throws
// ConvertError "'<s>' ist kein gültiger Gleitkommawert".
double StrToFloat(std::string_view s);

// Mpts to tenths: value * 10 rounded to the nearest whole number, halves to
// even. A result outside int32 (or not finite) throws RangeError.
int32_t RoundToTenths(double mpts);
// Mpts to tenths, cut toward zero (the upload target). Outside int32 throws RangeError.
int32_t CutToTenths(double mpts);
// StrToFloat then RoundToTenths.
int32_t StrToTenths(std::string_view s);

// General number format: at most 15 significant digits, comma, no trailing
// zeros, no grouping; 12.345678 -> "12,345678", 7.5 -> "7,5", 0 -> "0".
// Magnitudes below 1E-5 (other than 0) and of 1E15 or more use "1,5E-6" style.
std::string FormatGeneral(double v);
// Tenths of Mpts shown as Mpts: 12345 -> "1234,5", 12340 -> "1234", -7 -> "-0,7". Exact.
std::string FormatTenths(int64_t tenths);
// Decimal digits with a leading '-' when negative.
std::string IntToStr(int64_t v);

// Checked 32-bit arithmetic: a result outside int32 throws RangeError.
int32_t CheckedAdd(int32_t a, int32_t b);
int32_t CheckedSub(int32_t a, int32_t b);

} // namespace kalvimo
