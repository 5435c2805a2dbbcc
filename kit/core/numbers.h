// numbers — the numeric value of a text as the kit reads numbers everywhere: leading blanks
// skipped, optional sign, digits with an optional fraction, stop at the first other
// character; rounded to the nearest whole number, halves to even. Out of range is error 6.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace hw {

/// The leading numeric part of text (0 when there are no digits), unrounded.
double NumericValue(std::string_view text);

/// Nearest whole number, halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
double RoundHalfEven(double value);

/// Rounded numeric value of text, range-checked; RuntimeError 6 (Overflow) when it does not
/// fit, with the given location code.
int16_t TextToInt16(std::string_view text, int16_t location = 0);
int32_t TextToInt32(std::string_view text, int16_t location = 0);

/// Rounded numeric value of text held to the field's range: what a BBS writes for
/// "unlimited" (4294967295, -1) becomes the nearest value the field can hold.
int16_t ClampToInt16(std::string_view text);
int32_t ClampToInt32(std::string_view text);
/// The same for an already computed value.
int16_t ClampedInt16(double value);
int32_t ClampedInt32(double value);

/// Range-checked rounding of an already computed value.
int16_t ToInt16(double value, int16_t location = 0);
int32_t ToInt32(double value, int16_t location = 0);

/// Decimal digits of n with no blanks ("-5", "12").
std::string Digits(int64_t n);

/// The number style of printed numbers: a blank (or "-") before the digits, one blank after.
std::string NumberStyle(int64_t n);

/// Text with blanks trimmed at both ends / upper-cased (ASCII letters only, as the PC did).
std::string Trim(std::string_view text);
std::string Upper(std::string_view text);
std::string Lower(std::string_view text);

}  // namespace hw
