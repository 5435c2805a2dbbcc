/*
 * Checks how text becomes 16-bit and 32-bit integers, and the small helpers that format numbers
 * and text. A value that does not fit is thrown as a RuntimeError, which carries the location the
 * caller passed in.
 */
#include "kit/core/numbers.h"

#include <gtest/gtest.h>

#include "kit/core/errors.h"

namespace hw {
namespace {

TEST(Numbers, NumericValueTakesTheLeadingNumber) {
    struct Case {
        const char* text;
        int want;
    };
    // Halves go to the even neighbour: "2.5" gives 2 but "3.5" gives 4. Text without a leading
    // number gives 0 and is no error.
    const Case cases[] = {
        {"2", 2},     {"  2", 2},   {"2.9", 3},   {"2abc", 2},  {"", 0},      {"abc", 0},
        {"-1", -1},   {"+7", 7},    {"2.5", 2},   {"3.5", 4},   {"-2.5", -2}, {"0.5", 0},
        {"1.5", 2},   {" -3.5x", -4}, {".5", 0},  {"1 2", 1},   {"-", 0},     {"32767", 32767},
        {"-32768", -32768},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TextToInt16(c.text), c.want);
    }
}

TEST(Numbers, OutOfRangeIsOverflow) {
    // "32767.5" belongs here because it rounds to 32768, one past the largest 16-bit value.
    for (const char* text : {"32768", "-32769", "99999", "32767.5"}) {
        SCOPED_TRACE(text);
        try {
            TextToInt16(text, 30);
            FAIL() << "no overflow";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number, 6);
            EXPECT_EQ(e.location, 30);
        }
    }
    EXPECT_EQ(TextToInt32("2147483647"), 2147483647);
    EXPECT_THROW(TextToInt32("2147483648"), RuntimeError);
}

TEST(Numbers, NumberStyleHasBlanksAroundDigits) {
    EXPECT_EQ(NumberStyle(53), " 53 ");
    EXPECT_EQ(NumberStyle(-4), "-4 ");
    EXPECT_EQ(Trim("  a b  "), "a b");
    EXPECT_EQ(Upper("door.sys"), "DOOR.SYS");
}

}  // namespace
}  // namespace hw
