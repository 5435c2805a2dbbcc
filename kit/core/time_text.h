// time_text — the kit's few ways of writing a local time or date as text, in one place:
// "HH:MM", "HH:MM:SS", "MM-DD-YY" and "MM-DD-YYYY". Each part is two digits with a leading
// zero (the last two of a larger number); the long year is written whole.
#pragma once

#include <string>

#include "kit/core/clock.h"

namespace hw {

/// The last two decimal digits of n, with a leading zero: 7 -> "07", 1994 -> "94".
std::string TwoDigits(int n);
/// "HH:MM".
std::string HourMinuteText(const LocalTime& t);
/// "HH:MM:SS".
std::string HourMinuteSecondText(const LocalTime& t);
/// "MM-DD-YY".
std::string ShortDateText(const LocalTime& t);
/// "MM-DD-YYYY".
std::string LongDateText(const LocalTime& t);

}  // namespace hw
