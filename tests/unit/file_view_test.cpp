/*
 * Checks the two ways a file reaches the caller and the local screen: ShowTextFile, which works on
 * lines and pauses between pages, and SendRawFile, which passes bytes on in blocks. The third
 * argument of both chooses the wait afterwards (0 none, 1 the Enter prompt; 2, a stop key, is
 * tried with SendRawFile), and the fourth is the mode. The call runs to its end before anything
 * can be checked, so keys are queued beforehand or supplied midway by the onWrite and onWait
 * hooks. Afterwards the tests compare the line's separate writes, the console rows and the door
 * record.
 */
#include "kit/display/file_view.h"

#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/door_rig.h"
#include "tests/support/stop_signal_handlers.h"
#include "tests/support/temp_dir.h"

namespace hw {
namespace {

using test::DisplayRig;

// The text is 40 characters long, so 20 blanks centre it on an 80-column row.
const std::string kContinuePrompt =
    std::string(20, ' ') + "Press (ENTER) to Continue or (E) to Exit";
// The blanks around the text belong to the prompt: tests compare the very end of the output with
// it, so the trailing one counts.
const std::string kPressPrompt = std::string(27, ' ') + " Press <ENTER> to Continue ";

std::string NumberedLines(int from, int to, std::string_view end) {
    std::string s;
    char buf[16];
    for (int i = from; i <= to; ++i) {
        std::snprintf(buf, sizeof buf, "L%02d", i);
        s += buf;
        s += end;
    }
    return s;
}

// What a plain caller receives for lines from..to of the pager.
std::string PlainLines(int from, int to) { return NumberedLines(from, to, std::string("\0\r\n", 3)); }

// CR LF, a lone LF and a lone CR each end one line, and a file without lines gives an empty vector
// rather than one empty string.
TEST(TextFileLines, EveryKindOfLineEnd) {
    EXPECT_EQ(TextFileLines("a\r\nb\nc\rd"), (std::vector<std::string>{"a", "b", "c", "d"}));
    // The empty line in the middle is kept, but the line end after "b" starts no fourth line.
    EXPECT_EQ(TextFileLines("a\r\n\r\nb\r\n"), (std::vector<std::string>{"a", "", "b"}));
    // The 0x1A byte ends the text even in the middle of a line: "b" before it still counts as a
    // line, and the rest is dropped.
    EXPECT_EQ(TextFileLines("a\r\nb\x1a junk\r\n"), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(TextFileLines("").empty());
}

TEST(FileExists, FilesOnlyAndAnyLetterCase) {
    test::TempDir dir;
    dir.Write("readme.txt", "x");
    EXPECT_TRUE(FileExists(dir.File("readme.txt")));
    EXPECT_TRUE(FileExists(dir.File("README.TXT")));
    EXPECT_FALSE(FileExists(dir.File("missing.txt")));
    // The directory exists, but a path counts only when it names a file.
    EXPECT_FALSE(FileExists(dir.path().string()));
    EXPECT_FALSE(FileExists(""));
}

// Fifty lines split into pages of 21, 21 and 8, so there are two pauses and none after the last
// page, as the wait argument is 0.
TEST(ShowTextFile, PlainCallerPagesEvery21Lines) {
    test::TempDir dir;
    std::string name = dir.Write("fifty.txt", NumberedLines(1, 50, "\r\n"));
    DisplayRig rig;
    rig.door.rec.ansiTerminal = 0;
    // One Enter for each of the two pauses; the check for no pending input shows that both were
    // used and no third was needed.
    rig.line.Feed("\r\r");
    ShowTextFile(rig.door, name, 0, 0);
    // What a plain caller gets for a pause: the prompt on a line of its own, then, once answered,
    // line ends and a form feed, where an ANSI caller would get escape sequences.
    const std::string pause = "\r\n" + kContinuePrompt + "\r\n\r\n" + "\f";
    EXPECT_EQ(rig.line.output(),
              PlainLines(1, 21) + pause + PlainLines(22, 42) + pause + PlainLines(43, 50));
    // Each line reaches the line in one write.
    EXPECT_EQ(rig.line.writes()[0], std::string("L01\0\r\n", 6));
    EXPECT_EQ(rig.line.pendingInput(), 0u);
    EXPECT_EQ(rig.LocalRow(8), "L50");  // the local screen was cleared before the last page
}

// Leaving the pager early skips the remaining lines but not the wait asked for by the third
// argument.
TEST(ShowTextFile, ExitAtTheFirstPauseStillPausesAtTheEnd) {
    test::TempDir dir;
    std::string name = dir.Write("fifty.txt", NumberedLines(1, 50, "\r\n"));
    DisplayRig rig;
    rig.door.rec.ansiTerminal = 0;
    rig.line.Feed("e\r");
    ShowTextFile(rig.door, name, 1, 0);
    const std::string out = rig.line.output();
    EXPECT_NE(out.find(std::string("L21\0", 4)), std::string::npos);
    EXPECT_EQ(out.find("L22"), std::string::npos);
    // Stops the test here if the output is too short, since the subtraction below would wrap round
    // and substr would throw.
    ASSERT_GE(out.size(), kPressPrompt.size());
    EXPECT_EQ(out.substr(out.size() - kPressPrompt.size()), kPressPrompt);
    EXPECT_EQ(rig.line.pendingInput(), 0u);
}

// A file that moves the cursor upwards or saves its position cannot be paged, as pauses and line
// ends would spoil the picture, so it goes out in a single write. A clear screen alone does not
// count as such a movement.
TEST(ShowTextFile, CursorMovingScreenGoesOutWhole) {
    struct Case {
        const char* name;
        std::string body;
        bool whole;
    };
    const Case cases[] = {
        {"clear screen only", "\x1b[2Jone\r\ntwo\r\n", false},
        {"cursor save matches after upper-casing", "one\r\n\x1b[sx\r\nthree\r\n", true},
        {"cursor up", "a\r\nb\x1b[Ac\r\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        std::string name = dir.Write("screen.ans", c.body);
        DisplayRig rig;
        // A starting row unlike any expected result, so the final row must come from the display
        // itself: 1 + 2 = 3 for the paged case, and the line counts 3 and 2 for the whole screens.
        rig.door.rec.cursorRow = 9;
        ShowTextFile(rig.door, name, 0, 0);
        std::vector<std::string> lines = TextFileLines(c.body);
        // The first write is the kit's cursor going to the top left corner.
        ASSERT_EQ(rig.line.writes().front(), "\x1b[1;1f\x1b[1;37;40m\x1b[0m");
        if (c.whole) {
            // The lines are joined without their line ends and closed by one NUL: the second case
            // gives "one", the save sequence with "x", and "three" run together.
            std::string joined;
            for (const std::string& l : lines) joined += l;
            joined += '\0';
            EXPECT_EQ(rig.line.writes().size(), 2u);
            EXPECT_EQ(rig.line.writes().back(), joined);
        } else {
            // One write for the cursor and one for each line, so the two-line case makes three.
            EXPECT_EQ(rig.line.writes().size(), 1 + lines.size());
            EXPECT_EQ(rig.line.writes().back(), lines.back() + std::string("\0\r\n", 3));
        }
        // A screen sets the row to its line count; paged lines count on from row 1.
        const int lineCount = static_cast<int>(lines.size());
        EXPECT_EQ(rig.door.rec.cursorRow, c.whole ? lineCount : 1 + lineCount);
    }
}

// The same two-line file goes through modes 1 and 2 to show what each sends before the text and
// around each line.
TEST(ShowTextFile, ModesChooseTheClearAndTheWriter) {
    test::TempDir dir;
    std::string name = dir.Write("two.txt", "@one@\r\ntwo\r\n");
    {
        SCOPED_TRACE("mode 1 clears first");
        DisplayRig rig;
        ShowTextFile(rig.door, name, 0, 1);
        // The clear replaces the cursor positioning that mode 0 sends first. The lengths 8 and 6
        // are the text plus NUL, CR and LF; without them the literals would end at the NUL.
        EXPECT_EQ(rig.line.writes(), (std::vector<std::string>{"\x1b[1;37;40m\x1b[2J\x1b[H",
                                                               std::string("@one@\0\r\n", 8),
                                                               std::string("two\0\r\n", 6)}));
        // Clearing puts the row at 1, and each of the two lines adds one.
        EXPECT_EQ(rig.door.rec.cursorRow, 3);
    }
    {
        // Here no line ends are sent: each line carries its own row number, so the rows follow
        // from the positions alone.
        SCOPED_TRACE("mode 2 places each line, codes untranslated");
        DisplayRig rig;
        ShowTextFile(rig.door, name, 0, 2);
        EXPECT_EQ(rig.line.writes(),
                  (std::vector<std::string>{"\x1b[1;1f\x1b[1;37;40m\x1b[0m",
                                            "\x1b[1;1f\x1b[1;37;40m@one@\x1b[0m",
                                            "\x1b[2;1f\x1b[1;37;40mtwo\x1b[0m"}));
        EXPECT_EQ(rig.CallerRow(2), "two");
        EXPECT_EQ(rig.LocalRow(1), "@one@");
    }
}

// The name is an in-out argument: the caller's string loses its surrounding blanks.
TEST(ShowTextFile, NameIsTrimmedAndWrittenBack) {
    test::TempDir dir;
    dir.Write("notes.txt", "hello\r\n");
    std::string name = "  " + dir.File("NOTES.TXT") + "  ";
    DisplayRig rig;
    rig.door.rec.localMode = 1;
    ShowTextFile(rig.door, name, 0, 0);
    // The file on disk is notes.txt, yet the name keeps the letter case it was given in; the match
    // found on disk is not copied into it.
    EXPECT_EQ(name, dir.File("NOTES.TXT"));
    EXPECT_EQ(rig.LocalRow(1), "hello");
}

// Both functions treat a missing file alike: message, wait, normal return. ShowTextFile is called
// with a wait and a clearing mode here, and the exact output shows that neither takes effect.
TEST(ShowTextFile, MissingFileMessageAndWait) {
    test::TempDir dir;
    for (bool raw : {false, true}) {
        SCOPED_TRACE(raw ? "SendRawFile" : "ShowTextFile");
        DisplayRig rig;
        rig.door.rec.ansiTerminal = 0;
        // The message starts with a line end, so from row 5 it lands on local row 6.
        rig.door.rec.cursorRow = 5;
        const int64_t start = rig.clock.NowMs();
        if (raw) SendRawFile(rig.door, dir.File("none.ans"), 0, 0);
        else ShowTextFile(rig.door, dir.File("none.txt"), 1, 1);
        EXPECT_EQ(rig.line.output(), "\r\nFile not found!\a\r\n");
        // Measured on the rig's clock, the message stays up for more than 1.9 seconds.
        EXPECT_GT(rig.clock.NowMs() - start, 1900);
        // Only the local copy is indented by 31 blanks; the caller gets the bare text.
        EXPECT_EQ(rig.LocalRow(6), std::string(31, ' ') + "File not found!");
    }
}

// The last block is just what remains: 513 bytes make 256, 256 and 1. An exact multiple is
// followed by no empty block, and an empty file causes no write at all.
TEST(SendRawFile, BlocksOf256Bytes) {
    struct Case {
        size_t size;
        std::vector<size_t> blocks;
    };
    const Case cases[] = {{300, {256, 44}}, {0, {}}, {256, {256}}, {513, {256, 256, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        test::TempDir dir;
        std::string bytes;
        // The alphabet repeats every 26 bytes, which does not divide 256, so blocks sent twice or
        // in the wrong order would alter the output.
        for (size_t i = 0; i < c.size; ++i) bytes += static_cast<char>('A' + i % 26);
        std::string name = dir.Write("art.ans", bytes);
        DisplayRig rig;
        std::vector<int> windowBottoms;
        // The window has to be looked at during each write, because its bottom is 25 only while
        // sending and back at 23 once the call returns.
        rig.line.onWrite = [&](test::ScriptedLine&, std::string_view) {
            windowBottoms.push_back(rig.console.Screen().WindowBottom());
        };
        rig.door.rec.cursorRow = 7;
        rig.door.rec.cursorCol = 3;
        SendRawFile(rig.door, name, 0, 0);
        std::vector<size_t> sizes;
        for (const std::string& w : rig.line.writes()) sizes.push_back(w.size());
        EXPECT_EQ(sizes, c.blocks);
        EXPECT_EQ(rig.line.output(), bytes);
        for (int bottom : windowBottoms) EXPECT_EQ(bottom, 25);
        EXPECT_EQ(rig.console.Screen().WindowBottom(), 23);
        // Raw bytes are not tracked in the record: row and column stay as they were set before the
        // call.
        EXPECT_EQ(rig.door.rec.cursorRow, 7);
        EXPECT_EQ(rig.door.rec.cursorCol, 3);
    }
}

// 600 bytes make blocks of 256, 256 and 88. A key that breaks off, arriving after the first block,
// leaves one write; otherwise all three go out.
TEST(SendRawFile, BreakOffOnlyInModeZero) {
    struct Case {
        const char* name;
        int16_t mode;
        const char* callerKey;
        const char* localKey;
        size_t wantBlocks;
    };
    const Case cases[] = {
        {"q from the caller", 0, "q", nullptr, 1},
        {"blank from the caller", 0, " ", nullptr, 1},
        {"other caller byte", 0, "a", nullptr, 3},
        {"q in mode 1", 1, "q", nullptr, 3},
        {"local key in mode 0", 0, nullptr, "z", 1},
        {"local key in mode 1 is lost", 1, nullptr, "z", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        std::string name = dir.Write("art.ans", std::string(600, '#'));
        DisplayRig rig;
        rig.line.onWrite = [&](test::ScriptedLine& l, std::string_view) {
            if (l.writes().size() != 1) return;  // keys arrive after the first block
            if (c.callerKey) l.Feed(c.callerKey);
            if (c.localKey) rig.console.InjectKey(c.localKey);
        };
        SendRawFile(rig.door, name, 0, c.mode);
        EXPECT_EQ(rig.line.writes().size(), c.wantBlocks);
        // Holds in every case: a local key is consumed even in mode 1, where it stops nothing.
        EXPECT_EQ(rig.console.PendingKeys(), 0u);
    }
}

TEST(SendRawFile, KeysTypedBeforeTheSendingDoNotStopIt) {
    // "2" and Enter arrive together: the "2" answers the menu that chose the screen, and
    // the Enter with it must not break the screen off before it is drawn.
    for (int16_t localMode : {0, 1}) {
        SCOPED_TRACE(localMode ? "local mode" : "caller on the line");
        test::TempDir dir;
        std::string name = dir.Write("art.ans", std::string(600, '#'));
        DisplayRig rig;
        rig.door.rec.localMode = localMode;
        rig.console.InjectKey("\r");
        SendRawFile(rig.door, name, 0, 0);
        int shown = 0;
        // Counting over all 25 rows makes the check independent of where the text starts and
        // wraps.
        for (int row = 1; row <= 25; ++row) {
            const std::string text = rig.console.RowText(row);
            shown += static_cast<int>(std::count(text.begin(), text.end(), '#'));
        }
        EXPECT_EQ(shown, 600);
        EXPECT_EQ(rig.line.output().size(), localMode ? 0u : 600u);
        EXPECT_EQ(rig.console.PendingKeys(), 0u);  // it belonged to the answer before
    }
}

// Opening a FIFO for reading normally blocks until a writer appears, so a plain open would hang
// the door here. Both functions must end it with error 75 instead.
TEST(SendRawFile, AFifoInTheFilesPlaceIsTrappedUnread) {
    for (bool raw : {true, false}) {
        SCOPED_TRACE(raw ? "SendRawFile" : "ShowTextFile");
        test::TempDir dir;
        ASSERT_EQ(::mkfifo(dir.File("art.ans").c_str(), 0644), 0);
        DisplayRig rig;
        // Sends the error report into the temporary directory, where the test can read it back.
        rig.door.errorLogPath = dir.File("HNGWRK.ERR");
        if (raw) EXPECT_THROW(SendRawFile(rig.door, dir.File("art.ans"), 0, 0), DoorEnded);
        else EXPECT_THROW(ShowTextFile(rig.door, dir.File("art.ans"), 0, 0), DoorEnded);
        EXPECT_EQ(dir.Read("HNGWRK.ERR").rfind("Hingework: ERROR #  75  in Line", 0), 0u);
        // Leaving out the first letter matches both "Error" and "error".
        EXPECT_EQ(rig.line.output().find("rror"), std::string::npos);  // the caller sees no fault
    }
}

TEST(SendRawFile, WaitsForAStopKeyAfterwards) {
    test::TempDir dir;
    std::string name = dir.Write("art.ans", "screen");
    {
        SCOPED_TRACE("caller");
        DisplayRig rig;
        rig.line.Feed("abX");  // not read while sending in mode 1; the wait skips a and b
        SendRawFile(rig.door, name, 2, 1);
        EXPECT_EQ(rig.line.pendingInput(), 0u);
        EXPECT_EQ(rig.line.output(), "screen");
    }
    {
        SCOPED_TRACE("local key, local mode");
        DisplayRig rig;
        rig.door.rec.localMode = 1;
        rig.line.Feed("q");  // the line is not read in local mode
        rig.console.InjectKey("a");   // read and dropped while the block goes out
        rig.console.InjectKey("\r");  // ends the wait
        SendRawFile(rig.door, name, 2, 1);
        EXPECT_EQ(rig.console.PendingKeys(), 0u);
        EXPECT_EQ(rig.line.pendingInput(), 1u);
    }
    {
        SCOPED_TRACE("caller hangs up");
        DisplayRig rig;
        // With this at 0 the loss of the carrier does not end the door: the call must return
        // normally, with the wait given up although no key ever comes.
        rig.door.rec.endOnCarrierLoss = 0;
        rig.line.onWrite = [](test::ScriptedLine& l, std::string_view) { l.DropCarrier(); };
        SendRawFile(rig.door, name, 2, 1);
        EXPECT_EQ(rig.line.output(), "screen");
    }
}

// With no line (a local test), the BBS's stop signal ends the stop-key wait at once, for the
// next kit step to end the door; the sysop's key is not needed. Gone local after a carrier
// loss, the door has had its signal and waits for the key.
TEST(SendRawFile, AStopSignalWithoutALineEndsTheStopKeyWait) {
    test::TempDir dir;
    const std::string name = dir.Write("art.ans", "screen");
    for (const bool goneLocal : {false, true}) {
        SCOPED_TRACE(goneLocal ? "gone local after a carrier loss" : "local test");
        // Has to be in place before the raise below, since the default action of SIGTERM would end
        // the whole test program.
        test::StopSignalHandlers handlers;
        DisplayRig rig;
        rig.door.rec.localMode = 1;
        rig.door.rec.carrierLost = goneLocal ? 1 : 0;
        rig.line.Close();
        int waits = 0;
        // The first wait brings the signal, and the tenth brings an Enter so that a wait that
        // carries on still finishes.
        rig.clock.onWait = [&] {
            if (++waits == 1) std::raise(SIGTERM);
            if (waits == 10) rig.console.InjectKey("\r");  // what ends a wait that goes on
        };
        bool ended = false;
        try {
            SendRawFile(rig.door, name, 2, 1);
        } catch (const DoorEnded&) {
            ended = true;
        }
        EXPECT_EQ(ended, !goneLocal);
        // Ten or more waits mean that the Enter ended it; at most two mean that the signal did.
        if (goneLocal) EXPECT_GE(waits, 10);
        else EXPECT_LE(waits, 2) << "waited on for a key";
    }
}

TEST(SendRawFile, PressEnterAfterwards) {
    test::TempDir dir;
    std::string name = dir.Write("art.ans", "screen");
    DisplayRig rig;
    rig.door.rec.ansiTerminal = 0;
    rig.door.rec.cursorRow = 4;
    rig.line.Feed("\r");  // mode 1 leaves it for the pause; mode 0 would take it as a key
    SendRawFile(rig.door, name, 1, 1);
    // Nothing follows the prompt: the Enter that answers it sends nothing more to the caller.
    EXPECT_EQ(rig.line.output(), "screen\r\n" + kPressPrompt);
}

}  // namespace
}  // namespace hw
