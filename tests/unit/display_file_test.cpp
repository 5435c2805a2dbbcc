// display_file_test — the display file chosen by the caller's terminal.
#include "kit/display/display_file.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/door_rig.h"

namespace hw::test {
namespace {

TEST(DisplayFileFor, ChoosesByTheCallersTerminalAndShowsIt) {
    struct Case {
        const char* name;
        Flag ansiTerminal;
        bool ansExists, ascExists;
        const char* wantFile;  ///< "" when none
        const char* wantShown;
    };
    // An ANSI caller gets the .ANS file first and falls back to the plain one. A plain caller is
    // never given the ANSI file: with nothing else there, the result is empty and the caller reads
    // the message instead.
    const Case cases[] = {
        {"ANSI caller, both files", -1, true, true, "NEWS.ANS", "\x1b[1;31mred news"},
        {"ANSI caller, plain file only", -1, false, true, "news.asc", "plain news"},
        {"plain caller, both files", 0, true, true, "news.asc", "plain news"},
        {"plain caller, ANSI file only", 0, true, false, "", "File not found!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConsoleDoor d;
        d.door.rec.ansiTerminal = c.ansiTerminal;
        if (c.ansExists) d.dir.Write("NEWS.ANS", "\x1b[1;31mred news\x1b[0m\r\n");
        if (c.ascExists) d.dir.Write("news.asc", "plain news\r\n");  // any letter case
        std::string shown;
        ASSERT_TRUE(d.Run([&] { shown = DisplayFileFor(d.door, d.dir.File("NEWS")); }));
        // The path returned carries the name as it is spelled on disk, so news.asc stays in lower
        // case though NEWS was asked for. An empty wantFile must not be joined to the directory,
        // hence the test of its first character.
        EXPECT_EQ(shown, *c.wantFile ? d.dir.File(c.wantFile) : "");
        EXPECT_NE(d.line.output().find(c.wantShown), std::string::npos) << d.line.output();
    }
}

}  // namespace
}  // namespace hw::test
