/*
 * Checks how the menu's access list and entry list are cut into items and what they then mean. An
 * ItemReader walks a text once, handing out comma-separated items or whole lines from the same
 * position. CallerHasAccess takes the fifth item as a count N and compares the user with the N
 * lines after it, while ReadMenuEntries pairs items as title and command. Most tests pass text
 * directly; the last one reads real files from the current directory.
 */
#include "app/menu_files.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include "kit/core/errors.h"
#include "tests/support/temp_dir.h"

namespace lhall {
namespace {

std::vector<std::string> AllItems(std::string_view text) {
    std::vector<std::string> items;
    // AtEnd has to look past trailing blank lines, or NextItem would be called with no item left
    // and throw.
    for (ItemReader r(text); !r.AtEnd();) items.push_back(r.NextItem(0));
    return items;
}

// Returns the error number that f raised, or 0 if it raised none. Exceptions of other types pass
// through and fail the test.
int16_t ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const hw::RuntimeError& e) {
        return e.number;
    }
    return 0;
}

TEST(ItemReader, SplitsItemsByTheItemRules) {
    struct Case {
        std::string_view name, text;
        std::vector<std::string> want;
    };
    // An empty item needs a comma or quotes: "a,,b" has one in the middle, while a blank line
    // gives nothing. After a closing quote the text up to the next comma is skipped, so "ab"cd,ef
    // gives ab and ef. The Ctrl-Z literal is split because the c after it is a hex digit.
    const Case kCases[] = {
        {"one item per line", "Date\r\ndate\r\n", {"Date", "date"}},
        {"LF-only lines", "a\nb\nc", {"a", "b", "c"}},
        {"comma splits a line", "Games, cards\r\n", {"Games", "cards"}},
        {"quotes keep commas and blanks", "\"  Games, cards \"\r\nx\r\n", {"  Games, cards ", "x"}},
        {"text after a closing quote is dropped", "\"ab\"cd,ef\r\n", {"ab", "ef"}},
        {"unclosed quote ends at the line end", "\"ab,c\r\nd\r\n", {"ab,c", "d"}},
        {"leading and trailing blanks dropped", "   Date   \r\n", {"Date"}},
        {"empty lines are no items", "a\r\n\r\n  \r\nb\r\n\r\n\r\n", {"a", "b"}},
        {"a comma before the line end gives an empty item", "a,\r\nb", {"a", "", "b"}},
        {"two commas give an empty item", "a,,b", {"a", "", "b"}},
        {"empty quotes are an item", "\"\"\r\ncmd", {"", "cmd"}},
        {"Ctrl-Z ends the text", "a\r\nb\r\n\x1a" "c\r\n", {"a", "b"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AllItems(c.text), c.want);
    }
}

TEST(ItemReader, WholeLinesKeepTheirBlanksAndPastTheEndIsError62) {
    ItemReader r("x,y\r\n Bob \r\nAnn");
    // Takes x and the comma behind it but not the rest of the line, so the NextLine that follows
    // starts at y.
    EXPECT_EQ(r.NextItem(7), "x");
    EXPECT_EQ(r.NextLine(7), "y");  // the rest of the line an item ended in
    EXPECT_EQ(r.NextLine(7), " Bob ");
    EXPECT_EQ(r.NextLine(7), "Ann");
    try {
        r.NextLine(7);
        // FAIL leaves the test at once, so a read that doesn't throw can't slip through.
        FAIL() << "read past the end";
    } catch (const hw::RuntimeError& e) {
        EXPECT_EQ(e.number, hw::err::kInputPastEnd);
        EXPECT_EQ(e.location, 7);
    }
    ItemReader blankTail("a\r\n\r\n  \r\n");
    EXPECT_EQ(blankTail.NextItem(0), "a");
    // Only blank lines remain, and they hold no items, so the reader already counts as finished.
    EXPECT_TRUE(blankTail.AtEnd());
    EXPECT_EQ(ErrorOf([&] { blankTail.NextItem(0); }), hw::err::kInputPastEnd);
}

TEST(Access, NamesAreComparedIgnoringCaseWithoutTrimming) {
    // Four leading items that the access check only counts past; the next item is N.
    const std::string head = "1\r\n2\r\n3\r\n4\r\n";
    struct Case {
        std::string_view name;
        std::string cfg;
        std::string_view user;
        bool want;
    };
    // In the shifted case the items are a, b, c, d and 1, so N is 1 and the only name line read is
    // "ignored"; Jane Roe comes one line too late. A count of 1.4 rounds to 1. Name lines are
    // taken whole, so a blank at either end makes a different name.
    const Case kCases[] = {
        {"N = 0 lets everybody in", head + "0\r\n", "Anybody", true},
        {"exact name", head + "2\r\nJOHN DOE\r\nJane Roe\r\n", "Jane Roe", true},
        {"letter case ignored", head + "1\r\nJANE ROE\r\n", "jane roe", true},
        {"trailing blank does not match", head + "1\r\nJane Roe \r\n", "Jane Roe", false},
        {"leading blank does not match", head + "1\r\n Jane Roe\r\n", "Jane Roe", false},
        {"not listed", head + "1\r\nJohn Doe\r\n", "Jane Roe", false},
        {"negative N grants nothing", head + "-1\r\nJane Roe\r\n", "Jane Roe", false},
        {"N rounds as numbers do", head + "1.4\r\nJane Roe\r\n", "Jane Roe", true},
        {"items on one line", "a,b,c,d,1\r\nJane Roe\r\n", "Jane Roe", true},
        {"a comma in the first lines shifts item 5", "a,b\r\nc\r\nd\r\n1\r\nignored\r\nJane Roe\r\n",
         "Jane Roe", false},
        {"LF-only file", "1\n2\n3\n4\n1\nJane Roe\n", "Jane Roe", true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CallerHasAccess(c.cfg, c.user), c.want);
    }
}

TEST(Access, ShortFilesAndHugeCountsAreErrors) {
    const std::string head = "1\r\n2\r\n3\r\n4\r\n";
    // Every one of the N lines is read, even after a match.
    EXPECT_EQ(ErrorOf([&] { CallerHasAccess(head + "3\r\nJane Roe\r\nBob\r\n", "Jane Roe"); }),
              hw::err::kInputPastEnd);
    // The text ends after the fourth item, so the count itself is missing.
    EXPECT_EQ(ErrorOf([] { CallerHasAccess("1\r\n2\r\n3\r\n4\r\n", "x"); }), hw::err::kInputPastEnd);
    // 40000 is above 32767, the largest 16-bit value. The overflow is raised before any name is
    // read, as otherwise the missing names would be the error.
    EXPECT_EQ(ErrorOf([&] { CallerHasAccess(head + "40000\r\n", "x"); }), hw::err::kOverflow);
}

TEST(MenuEntries, ItemsArePairedTitleThenCommand) {
    auto entries = ReadMenuEntries("Date\r\ndate\r\nWho\r\nwho\r\nleft over\r\n");
    // ASSERT stops the test on a wrong size, before the indexing below could go past the end. Five
    // items make two pairs, and the odd one is dropped without an error.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].title, "Date");
    EXPECT_EQ(entries[0].command, "date");
    EXPECT_EQ(entries[1].title, "Who");
    EXPECT_EQ(entries[1].command, "who");

    // A comma in a title splits it and shifts every later pair; quotes keep it.
    auto shifted = ReadMenuEntries("Cards, dice\r\ncards\r\nWho\r\nwho\r\n");
    // The items are now Cards, dice, cards, Who, who: the pairs become Cards/dice and cards/Who,
    // and the last who is left over.
    ASSERT_EQ(shifted.size(), 2u);
    EXPECT_EQ(shifted[0].title, "Cards");
    EXPECT_EQ(shifted[0].command, "dice");
    EXPECT_EQ(shifted[1].title, "cards");
    auto quoted = ReadMenuEntries("\"Cards, dice\"\r\ncards\r\n");
    ASSERT_EQ(quoted.size(), 1u);
    EXPECT_EQ(quoted[0].title, "Cards, dice");

    // A lone title makes no pair, and a menu without one full pair is an error, just like an empty
    // text.
    EXPECT_EQ(ErrorOf([] { ReadMenuEntries("Only a title\r\n"); }), hw::err::kSubscriptOutOfRange);
    EXPECT_EQ(ErrorOf([] { ReadMenuEntries(""); }), hw::err::kSubscriptOutOfRange);
}

TEST(MenuFiles, AreFoundByBareNameIgnoringCase) {
    hw::test::TempDir dir;
    // The two files use different letter case in their names, and both must still be found.
    dir.Write("lhall.cfg", "1\n2\n3\n4\n1\nSysOp\n");
    dir.Write("Lhall.Dat", "Date\ndate\n");
    std::string cwd = std::filesystem::current_path();
    // The two readers take no path, so the whole process has to move into the directory that holds
    // the files.
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    bool access = ReadAccessFile("sysop");
    auto entries = ReadMenuFile();
    // With the file gone, the second ReadMenuFile must fail, which also shows that the first
    // result isn't reused.
    std::filesystem::remove(dir.File("Lhall.Dat"));
    int16_t missing = ErrorOf([] { ReadMenuFile(); });
    // Results are kept in locals and checked only after the move back, so a failed ASSERT on them
    // can't leave later tests in the temporary directory.
    ASSERT_EQ(::chdir(cwd.c_str()), 0);
    EXPECT_TRUE(access);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].command, "date");
    EXPECT_EQ(missing, hw::err::kFileNotFound);
}

}  // namespace
}  // namespace lhall
