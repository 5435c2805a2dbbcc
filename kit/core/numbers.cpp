// numbers — text to number conversion and the small text helpers the whole kit shares.
#include "kit/core/numbers.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "kit/core/errors.h"

namespace hw {

// Blanks and tabs are skipped, then one sign, digits, and at most one dot with more digits. An
// exponent ends the number, so "-12.5e3" gives -12.5. The sign is kept apart and applied after the
// conversion.
double NumericValue(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Digits are accumulated as text and converted once, so 0.1-style fractions keep the
    // precision strtod gives them.
    std::string digits;
    bool any = false;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        digits += text[i++];
        any = true;
    }
    if (i < text.size() && text[i] == '.') {
        digits += '.';
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            digits += text[i++];
            any = true;
        }
    }
    // A bare sign or a lone "." has no digits, so it counts as 0 like an empty text.
    if (!any) return 0.0;
    double v = std::strtod(digits.c_str(), nullptr);
    return negative ? -v : v;
}

// Adding 0.0 would not be enough of a rule to rely on, so a rounded -0.4, which is -0.0, is
// replaced by plain 0.0.
double RoundHalfEven(double value) {
    double r = std::nearbyint(value);  // default rounding mode: to nearest, ties to even
    return r == 0.0 ? 0.0 : r;
}

// Rounding comes before the range check: 32767.4 fits as 32767, while 32767.5 rounds to 32768 and
// throws.
int16_t ToInt16(double value, int16_t location) {
    double r = RoundHalfEven(value);
    // Written as a negated "in range" test so that NaN, which fails both comparisons, also throws
    // rather than reaching the cast.
    if (!(r >= std::numeric_limits<int16_t>::min() && r <= std::numeric_limits<int16_t>::max()))
        throw RuntimeError(err::kOverflow, location);
    return static_cast<int16_t>(r);
}

int32_t ToInt32(double value, int16_t location) {
    double r = RoundHalfEven(value);
    if (!(r >= std::numeric_limits<int32_t>::min() && r <= std::numeric_limits<int32_t>::max()))
        throw RuntimeError(err::kOverflow, location);
    return static_cast<int32_t>(r);
}

int16_t TextToInt16(std::string_view text, int16_t location) {
    return ToInt16(NumericValue(text), location);
}

int32_t TextToInt32(std::string_view text, int16_t location) {
    return ToInt32(NumericValue(text), location);
}

namespace {
// Shared body of the clamping conversions, which hold a value at the limits where ToInt16 and
// ToInt32 throw. For int32_t, 4294967295 becomes 2147483647. The limits are tested before the cast
// because converting an out-of-range double to an integer is undefined.
template <class T>
T Clamped(double value) {
    double r = RoundHalfEven(value);
    if (r <= std::numeric_limits<T>::min()) return std::numeric_limits<T>::min();
    if (r >= std::numeric_limits<T>::max()) return std::numeric_limits<T>::max();
    return static_cast<T>(r);
}
}  // namespace

int16_t ClampedInt16(double value) { return Clamped<int16_t>(value); }
int32_t ClampedInt32(double value) { return Clamped<int32_t>(value); }
int16_t ClampToInt16(std::string_view text) { return ClampedInt16(NumericValue(text)); }
int32_t ClampToInt32(std::string_view text) { return ClampedInt32(NumericValue(text)); }

std::string Digits(int64_t n) { return std::to_string(n); }

// The blank stands where the minus would: 5 gives " 5 ", -5 gives "-5 ".
std::string NumberStyle(int64_t n) {
    return n < 0 ? std::to_string(n) + " " : " " + std::to_string(n) + " ";
}

// Only the space character is trimmed; tabs and line ends stay. For all-blank text b meets e and
// the result is empty.
std::string Trim(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && text[b] == ' ') ++b;
    while (e > b && text[e - 1] == ' ') --e;
    return std::string(text.substr(b, e - b));
}

// Compares bytes with the ASCII range instead of asking the locale, so bytes above 127 pass
// through unchanged.
std::string Upper(std::string_view text) {
    std::string s(text);
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

std::string Lower(std::string_view text) {
    std::string s(text);
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

}  // namespace hw
