// time_text — times and dates as text.
#include "kit/core/time_text.h"

namespace hw {

std::string TwoDigits(int n) {
    // The remainder of a negative number is negative or zero, so 100 is added before the second
    // remainder: -5 gives 95, while 1994 goes through 194 to 94.
    const int v = (n % 100 + 100) % 100;
    return {static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
}

std::string HourMinuteText(const LocalTime& t) { return TwoDigits(t.hour) + ":" + TwoDigits(t.minute); }

std::string HourMinuteSecondText(const LocalTime& t) {
    return HourMinuteText(t) + ":" + TwoDigits(t.second);
}

std::string ShortDateText(const LocalTime& t) {
    return TwoDigits(t.month) + "-" + TwoDigits(t.day) + "-" + TwoDigits(t.year);
}

std::string LongDateText(const LocalTime& t) {
    // The year is not padded, so one below 1000 comes out shorter than four digits.
    return TwoDigits(t.month) + "-" + TwoDigits(t.day) + "-" + std::to_string(t.year);
}

}  // namespace hw
