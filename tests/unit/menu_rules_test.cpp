/*
 * Checks the rules of the menu that need only values: which entry an answer picks, which answer
 * quits, and how rows and error messages read. The tests call free functions and compare what they
 * return, so they need no console, line or file and can run in any order.
 */
#include "app/menu_rules.h"

#include <gtest/gtest.h>

namespace lhall {
namespace {

TEST(MenuRules, AnAnswerChoosesItsNumberRoundedDown) {
    struct Case {
        std::string_view answer;
        size_t want;  // with 3 entries
    };
    // 0 means that no entry was chosen. "4" is past a list of 3, "0.9" rounds down to 0, and the
    // 30-digit answer must not wrap round into a valid entry.
    const Case kCases[] = {
        {"2", 2}, {"  2", 2}, {"2.9", 2}, {"2abc", 2}, {"+3", 3}, {"1", 1},
        {"0", 0}, {"", 0}, {"-1", 0}, {"4", 0}, {"0.9", 0}, {"abc", 0},
        {"99999", 0}, {"123456789012345678901234567890", 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.answer));
        EXPECT_EQ(ChosenEntry(c.answer, 3), c.want);
    }
    EXPECT_EQ(ChosenEntry("40000", 40000), 40000u);  // no 16-bit limit on the list
}

TEST(MenuRules, OnlyQInEitherCaseQuits) {
    EXPECT_TRUE(AsksToQuit("Q"));
    EXPECT_TRUE(AsksToQuit("q"));
    EXPECT_FALSE(AsksToQuit(" Q"));
    EXPECT_FALSE(AsksToQuit("Quit"));
    EXPECT_FALSE(AsksToQuit(""));
}

TEST(MenuRules, RowsAndErrorMessages) {
    // The number has one blank on each side and no fixed width, so titles start one column further
    // right from entry 10 on.
    EXPECT_EQ(MenuRowText(1, "Date and calendar"), " 1 Date and calendar");
    EXPECT_EQ(MenuRowText(12, ""), " 12 ");
    using Lines = std::vector<std::string>;
    EXPECT_EQ(ApplicationErrorLines(53, "LHALL.DAT"), Lines{"FILE LHALL.DAT NOT FOUND."});
    EXPECT_EQ(ApplicationErrorLines(52, "x?y"), Lines{"x?y IS NOT A VALID FILE NAME."});
    EXPECT_EQ(ApplicationErrorLines(64, "x?y"), Lines{"x?y IS NOT A VALID FILE NAME."});
    EXPECT_EQ(ApplicationErrorLines(14, "LHALL.DAT"), Lines{"FILE LHALL.DAT IS LARGER THAN 16 MB."});
    EXPECT_EQ(ApplicationErrorLines(75, "LHALL.CFG"), Lines{"FILE LHALL.CFG IS NOT A REGULAR FILE."});
    // A number without a message of its own gives two lines, and the file name appears in neither.
    EXPECT_EQ(ApplicationErrorLines(62, "LHALL.CFG"),
              (Lines{"ERROR # 62 NOT DEFINED FOR THIS PROGRAM.",
                     "Please report this error to the author of this program."}));
}

}  // namespace
}  // namespace lhall
