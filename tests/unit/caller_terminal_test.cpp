// caller_terminal_test — the one decision on the caller's terminal: the charset rule's order,
// the size's order, the drop file's graphics word, and a UTF-8 caller's first key in a door
// that never runs graphics detection.
#include <sys/ioctl.h>

#include <gtest/gtest.h>

#include <map>

#include "kit/console/input_line.h"
#include "kit/core/session/start_door.h"
#include "kit/serial/caller_terminal.h"
#include "tests/support/door_rig.h"

namespace hw {
namespace {

EnvLookup With(EnvLookup base, std::map<std::string, std::string> vars) {
    return [base = std::move(base), vars](std::string_view name) {
        auto it = vars.find(std::string(name));
        return it == vars.end() ? base(name) : it->second;
    };
}

DropTerminalWord Encoding(const char* name, std::optional<bool> utf8) {
    DropTerminalWord w;
    w.encoding = name;
    w.utf8 = utf8;
    return w;
}

TEST(CallerTerminal, CharsetOrder) {
    struct Case {
        const char* setting;
        DropTerminalWord word;
        bool utf8, probe;
        const char* why;
    };
    const Case cases[] = {
        {"", {}, false, false, "cp437 (HNGWRK_CHARSET is not set)"},
        {"utf8", {}, true, false, "utf8 (HNGWRK_CHARSET=utf8)"},
        {"UTF8", Encoding("IBM437", false), true, false, "utf8 (HNGWRK_CHARSET=UTF8)"},
        {"cp437", Encoding("UTF-8", true), false, false, "cp437 (HNGWRK_CHARSET=cp437)"},
        {"", Encoding("UTF-8", true), true, false, "utf8 (the drop file's encoding UTF-8)"},
        {"auto", Encoding("UTF-8", true), true, false, "utf8 (the drop file's encoding UTF-8)"},
        {"auto", Encoding("IBM437", false), false, false, "cp437 (the drop file's encoding IBM437)"},
        {"auto", Encoding("KOI8-R", std::nullopt), false, true,
         "auto (decided by the probe when the caller connects)"},
        {"", Encoding("KOI8-R", std::nullopt), false, false, "cp437 (HNGWRK_CHARSET is not set)"},
        // Any other value reads as cp437, as the setting always has.
        {"latin1", Encoding("UTF-8", true), false, false, "cp437 (HNGWRK_CHARSET=latin1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.setting) + " / " + c.word.encoding);
        const CharsetChoice choice =
            ChooseCallerCharset(With([](std::string_view) { return std::string(); }, {{"HNGWRK_CHARSET", c.setting}}), c.word);
        EXPECT_EQ(choice.utf8, c.utf8);
        EXPECT_EQ(choice.leftToProbe, c.probe);
        EXPECT_EQ(choice.why, c.why);
    }
}

// The drop file's size, then the telnet client's, then the pty's; nothing said leaves 0.
TEST(CallerTerminal, SizeOrder) {
    struct Case {
        int wordCols, wordRows, nawsCols, nawsRows, ptyCols, ptyRows, cols, rows;
    };
    const Case cases[] = {
        {132, 50, 100, 40, 90, 30, 132, 50},
        {0, 0, 100, 40, 90, 30, 100, 40},
        {0, 0, 0, 0, 90, 30, 90, 30},
        {0, 0, 0, 0, 0, 0, 0, 0},
        {80, 0, 0, 0, 90, 30, 90, 30},  // half a size says nothing
        {5000, 5000, 0, 0, 0, 0, 999, 999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.wordCols << "x" << c.wordRows);
        test::SessionDoor s;
        s.door.drop.terminal.columns = static_cast<int16_t>(c.wordCols);
        s.door.drop.terminal.rows = static_cast<int16_t>(c.wordRows);
        s.line.terminal.columns = c.nawsCols;
        s.line.terminal.rows = c.nawsRows;
        s.line.terminal.windowColumns = c.ptyCols;
        s.line.terminal.windowRows = c.ptyRows;
        NoteCallerTerminal(s.door);
        EXPECT_EQ(s.rec().terminalColumns, c.cols);
        EXPECT_EQ(s.rec().terminalRows, c.rows);
    }
}

// The caller on a real pty the host sized: the line's own window size reaches the record
// when nothing else says one; the drop file's size comes first.
TEST(CallerTerminal, ThePtysOwnWindowSize) {
    for (bool dropSays : {false, true}) {
        SCOPED_TRACE(dropSays ? "the drop file says 132x50" : "nothing else says");
        test::DoorRig<test::LineKind::Pty> rig({.openLine = true});
        winsize ws{};
        ws.ws_col = 100;
        ws.ws_row = 30;
        ASSERT_EQ(::ioctl(rig.line.pty.master(), TIOCSWINSZ, &ws), 0);
        if (dropSays) {
            rig.door.drop.terminal.columns = 132;
            rig.door.drop.terminal.rows = 50;
        }
        DecideCallerTerminal(rig.door);
        EXPECT_EQ(rig.rec().terminalColumns, dropSays ? 132 : 100);
        EXPECT_EQ(rig.rec().terminalRows, dropSays ? 50 : 30);
    }
}

TEST(CallerTerminal, DropFilesGraphicsWordCountsOnlyWhenAsked) {
    for (bool asked : {false, true}) {
        test::SessionDoor s;
        s.rec().ansiMode = -1;
        s.rec().localMode = 1;
        DecideCallerTerminal(s.door, {.graphicsFromDropFile = asked});
        EXPECT_EQ(s.rec().ansiTerminal, asked ? -1 : 0);
    }
    test::SessionDoor s;
    s.rec().localMode = 1;
    DecideCallerTerminal(s.door, {.graphicsFromDropFile = true});
    EXPECT_EQ(s.rec().ansiTerminal, 0) << "a caller without colour gets none";
}

// A door that runs no graphics detection: with HNGWRK_CHARSET=utf8 (or the drop file's
// UTF-8 and no setting) the line and the record take UTF-8 at start, so the first answer
// keeps the caller's é (CP437 130 off the line). An explicit cp437 wins over the drop file.
TEST(CallerTerminal, Utf8FromTheFirstKeyWithoutGraphicsDetection) {
    struct Case {
        const char* setting;
        std::optional<bool> dropUtf8;
        bool utf8;
    };
    for (const Case& c : {Case{"utf8", std::nullopt, true}, Case{"", true, true},
                          Case{"cp437", true, false}, Case{"", std::nullopt, false}}) {
        SCOPED_TRACE(std::string(c.setting) + (c.dropUtf8 ? " drop word" : ""));
        test::SessionDoor s;
        s.door.env = With(s.door.env, {{"HNGWRK_CHARSET", c.setting}});
        s.WriteDoorSys();
        s.WriteConfig({s.dir.File("DOOR.SYS"), "BBS", "Ada", "Byron"});
        s.SetArgs({s.dir.File("DOOR.CFG")});
        s.door.started = [&](Door& d) {
            if (c.dropUtf8) d.drop.terminal = Encoding("UTF-8", c.dropUtf8);
        };
        s.line.Feed("caf\x82\r");
        EXPECT_EQ(s.Run([&] {
            StartDoor(s.door);
            InputLine(s.door, 0, 0, 12, 0, 0, "", 13, 0, 0, 0, 1);
        }), 0);
        EXPECT_EQ(s.rec().terminalUtf8, c.utf8 ? 1 : 0);
        EXPECT_EQ(s.line.terminal.utf8, c.utf8);
        EXPECT_EQ(s.rec().inputText, c.utf8 ? "caf\x82" : "caf");
    }
}

}  // namespace
}  // namespace hw
