// Line input: answers from both sides, echo, limits, wrap, time-out, carrier, and the wait
// that blocks instead of spinning.
#include "kit/console/input_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "kit/core/hngwrk.h"
#include "kit/display/display.h"
#include "tests/support/door_rig.h"

namespace hw::test {
namespace {

int32_t Clock(int h, int m, int s) { return h * 3600 + m * 60 + s; }

int Count(const std::string& text, char c) {
    return static_cast<int>(std::count(text.begin(), text.end(), c));
}

TEST(InputLine, TimeOutAnswersMinusOneOnlyAfterMoreThanTheLimit) {
    struct Case {
        const char* name;
        bool typing;  // the caller types "ab" after 100 s: the time-out still runs from the start
    };
    for (const Case& c : {Case{"idle", false}, Case{"typing", true}}) {
        SCOPED_TRACE(c.name);
        ConsoleDoor d(10, 0, 0);
        if (c.typing) d.clock.AtSecond(100, [&] { d.line.Feed("ab"); });
        ASSERT_TRUE(d.Run([&] { InputLine(d.door, 0, 240, 12, 0, 0, "WHICH?", 13, 0, 5, 1, 1); }));
        EXPECT_EQ(d.door.rec.inputText, "-1");
        EXPECT_EQ(SecondsOfDay(d.door), Clock(10, 4, 1));  // 241 s, not 240
        EXPECT_EQ(d.line.output().find("\r\n"), std::string::npos) << "no line end on time-out";
    }
}

TEST(InputLine, TimeOutAndInactivityCountAcrossMidnight) {
    {
        SCOPED_TRACE("prompt time-out");
        ConsoleDoor d(23, 59, 50);
        ASSERT_TRUE(d.Run([&] { InputLine(d.door, 0, 20, 12, 0, 0, "", 13, 0, 0, 0, 1); }));
        EXPECT_EQ(d.door.rec.inputText, "-1");
        EXPECT_EQ(SecondsOfDay(d.door), Clock(0, 0, 11));
    }
    {
        SCOPED_TRACE("inactivity");
        ConsoleDoor d(23, 59, 30);
        d.MakeLocal();
        d.door.rec.inactivitySeconds = 60;
        int64_t shownAt = -1;
        d.clock.onWait = [&] {
            if (shownAt < 0 && d.console.RowText(3).find("Keyboard timeout") != std::string::npos)
                shownAt = d.clock.ElapsedMs();
        };
        EXPECT_FALSE(d.Run([&] { InputLine(d.door, 0, 0, 12, 0, 0, "", 13, 0, 0, 0, 1); }));
        EXPECT_EQ(shownAt, 61'000) << "idle 61 s, at 00:00:31";
        EXPECT_NE(d.console.RowText(3).find("Keyboard timeout after 1.0 minutes"), std::string::npos);
    }
}

TEST(InputLine, WaitBlocksUntilSomethingIsDue) {
    struct Case {
        const char* name;
        bool local;
        int most;  // waits allowed for five idle minutes
    };
    // Ten 30-second status refreshes and the time-out; on a live line also the two idle
    // refreshes of the line with their own two-second waits.
    for (const Case& c : {Case{"local", true, 15}, Case{"line", false, 30}}) {
        SCOPED_TRACE(c.name);
        ConsoleDoor d;
        if (c.local) d.MakeLocal();
        ASSERT_TRUE(d.Run([&] { InputLine(d.door, 0, 300, 12, 0, 0, "", 13, 0, 0, 0, 1); }));
        EXPECT_EQ(d.door.rec.inputText, "-1");
        EXPECT_GE(d.clock.waits, 10);
        EXPECT_LE(d.clock.waits, c.most);
    }
}

TEST(InputLine, KeyFromEitherSideIsHandledAtOnce) {
    ConsoleDoor d;
    d.clock.At(12'345, [&] { d.line.Feed("k"); });
    d.clock.At(20'000, [&] { d.console.InjectKey("\r"); });
    int64_t echoedAt = -1;
    d.line.onWrite = [&](ScriptedLine&, std::string_view bytes) {
        if (bytes.find('k') != std::string_view::npos) echoedAt = d.clock.ElapsedMs();
    };
    const int lineFd = d.line.PollFd();
    ASSERT_TRUE(d.Run([&] { InputLine(d.door, 0, 0, 12, 0, 0, "", 13, 0, 0, 0, 1); }));
    EXPECT_EQ(d.door.rec.inputText, "k");
    EXPECT_EQ(echoedAt, 12'345);
    // The wait sleeps on the caller's line, so a byte wakes it without any deadline.
    EXPECT_NE(std::find(d.clock.polled.begin(), d.clock.polled.end(), lineFd), d.clock.polled.end());
}

TEST(InputLine, AKeyTakesTheSecondItCameInWhereverTheClockIsInItsSecond) {
    // The answer starts 400 ms into 10:00:00; keys just either side of two second turns.
    ConsoleDoor d(10, 0, 0);
    d.clock.Advance(400);
    std::vector<std::pair<char, int32_t>> seen;  // each echo, and the key time it was given
    d.line.onWrite = [&](ScriptedLine&, std::string_view bytes) {
        for (char k : {'a', 'b', 'c', 'd'})
            if (bytes.find(k) != std::string_view::npos) seen.emplace_back(k, d.door.rec.lastKeyTime);
    };
    d.clock.At(990, [&] { d.line.Feed("a"); });    // 10:00:00.990
    d.clock.At(1'010, [&] { d.line.Feed("b"); });  // 10:00:01.010
    d.clock.At(1'995, [&] { d.line.Feed("c"); });  // 10:00:01.995
    d.clock.At(2'000, [&] { d.line.Feed("d"); });  // 10:00:02.000
    d.clock.At(3'000, [&] { d.line.Feed("\r"); });
    ASSERT_TRUE(d.Run([&] { InputLine(d.door, 0, 0, 12, 0, 0, "", 13, 0, 0, 0, 1); }));
    EXPECT_EQ(d.door.rec.inputText, "abcd");
    const std::vector<std::pair<char, int32_t>> expected = {
        {'a', Clock(10, 0, 0)}, {'b', Clock(10, 0, 1)}, {'c', Clock(10, 0, 1)}, {'d', Clock(10, 0, 2)}};
    EXPECT_EQ(seen, expected);
}

TEST(InputLine, StatusLinesAreRenewedEveryThirtySeconds) {
    ConsoleDoor d(10, 0, 10);
    d.MakeLocal();
    d.console.InjectKey(Key(0x47));  // Home: the key help replaces the status lines
    std::string afterHome;
    d.clock.AtSecond(5, [&] { afterHome = d.console.RowText(25); });
    ASSERT_TRUE(d.Run([&] { InputLine(d.door, 0, 60, 12, 0, 0, "", 13, 0, 0, 0, 1); }));
    EXPECT_EQ(afterHome.substr(0, 11), "  F3=Print[");
    // Refreshed at 10:00:30 and 10:01:00; the call ended at 10:01:11.
    EXPECT_EQ(d.TextAt(25, 60, 9), "HOME=Help");
    EXPECT_EQ(d.TextAt(25, 75, 5), "10:01");
    EXPECT_EQ(d.door.rec.helpLineShown, 0);
}

TEST(InputLine, ASysopWhoStartsWatchingInARefreshSecondKeepsTheHelpHeAsksFor) {
    // Nobody watches as 10:00:30 begins; a sysop attaches and presses Home in that second.
    ConsoleDoor d(10, 0, 30);
    d.MakeLocal();
    d.console.watched = false;
    d.clock.At(300, [&] {
        d.console.watched = true;
        d.console.InjectKey(Key(0x47));
    });
    std::string row25;
    d.clock.At(2'000, [&] { row25 = d.console.RowText(25); });
    d.clock.At(3'000, [&] { d.console.InjectKey("\r"); });
    ASSERT_TRUE(d.Run([&] { InputLine(d.door, 0, 0, 12, 0, 0, "", 13, 0, 0, 0, 1); }));
    EXPECT_EQ(row25.substr(0, 11), "  F3=Print[") << row25;
}

TEST(InputLine, OneKeyAnswerCompletesAtOnce) {
    struct Case {
        const char* name;
        bool local;
        int16_t skipNewLine;
        bool lineEnd;
    };
    for (const Case& c : {Case{"caller", false, 0, true}, Case{"local", true, 0, true},
                          Case{"caller, no new line", false, 1, false}}) {
        SCOPED_TRACE(c.name);
        ConsoleDoor d;
        d.door.rec.skipNewLine = c.skipNewLine;
        if (c.local) {
            d.console.InjectKey("x");
            d.console.InjectKey("y");
        } else {
            d.line.Feed("xy");
        }
        ASSERT_TRUE(d.Run([&] { InputLine(d.door, 1, 0, 10, 0, 1, "", 11, 0, 0, 0, 1); }));
        EXPECT_EQ(d.door.rec.inputText, "x");
        EXPECT_EQ(d.line.output().ends_with("\r\n"), c.lineEnd);
        EXPECT_EQ(d.door.rec.skipNewLine, 0);
        EXPECT_EQ(d.console.PendingKeys() + d.line.pendingInput(), 1u) << "the second key is not read";
    }
}

TEST(InputLine, FullAnswerRefusesKeysWithABellButStillEdits) {
    ConsoleDoor d;
    d.line.Feed("abcdefg\b\r");
    ASSERT_TRUE(d.Run([&] { InputLine(d.door, 5, 0, 10, 0, 0, "", 11, 0, 3, 1, 1); }));
    EXPECT_EQ(d.door.rec.inputText, "abcd");
    EXPECT_EQ(Count(d.line.output(), '\a'), 2);
    EXPECT_NE(d.line.output().find("\b \b"), std::string::npos);
    EXPECT_EQ(d.TextAt(3, 1, 6), "abcd  ");
}

TEST(InputLine, EveryAnswerIsBoundedAndAtTheBoundAutoEnterDecides) {
    // maxLen 0 or less bounds the answer at 32767 characters, the longest text the kit
    // holds; an autoEnter that lifts maxLen does not lift that bound.
    struct Case {
        const char* name;
        int16_t maxLen, autoEnter;
        size_t answer;
        int bells;
        size_t unread;  // bytes of the caller's typing left on the line
    };
    const Case kCases[] = {
        {"no maxLen, refused with a bell", 0, 0, 32767, 3, 0},
        {"negative maxLen", -5, 0, 32767, 3, 0},
        {"no maxLen, completes by itself", 0, 1, 32767, 0, 4},
        {"autoEnter lifting maxLen", 10, 2, 32767, 0, 0},
        {"maxLen completes by itself", 10, 1, 10, 0, 32761},
    };
    const std::string typed = std::string(32770, 'x') + "\r";
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ConsoleDoor d;
        d.line.Feed(typed);
        ASSERT_TRUE(d.Run([&] { InputLine(d.door, c.maxLen, 0, 10, 0, c.autoEnter, "", 11, 0, 0, 0, 0); }));
        EXPECT_EQ(d.door.rec.inputText.size(), c.answer);
        EXPECT_EQ(Count(d.line.output(), '\a'), c.bells);
        EXPECT_EQ(d.line.pendingInput(), c.unread);
    }
}

TEST(InputLine, LocalKeyBeatsTheCallersInTheSamePass) {
    ConsoleDoor d;
    d.console.InjectKey("a");
    d.line.Feed("b");
    d.console.InjectKey("\r");
    ASSERT_TRUE(d.Run([&] { InputLine(d.door, 0, 0, 10, 0, 0, "", 11, 0, 0, 0, 1); }));
    EXPECT_EQ(d.door.rec.inputText, "a");
    EXPECT_EQ(d.line.output().find('b'), std::string::npos);
    EXPECT_EQ(d.TextAt(1, 1, 2), "a ");
}

TEST(InputLine, WhatNeverEntersTheAnswer) {
    struct Case {
        const char* name;
        std::string local;  // keys, one per pass; "|" separates them
        std::string caller;
        int16_t useFossil;
        std::string want;
    };
    const Case cases[] = {
        {"extended local keys", std::string("\0\x40|a|\0\x3B", 7), "", 0, "a"},
        {"caller's escape and other controls", "", "\x1b" "a\x01\x1f" "b", 0, "ab"},
        {"caller's character above 127", "", "c\xe9" "d", 0, "cd"},
        {"local character above 127", "\xe9", "", 0, ""},
        {"local ESC outside a chat", "\x1b", "z", 0, "z"},
        {"star with the driver is a key too", "", "*a*", 1, "*a*"},
        {"star without the driver", "", "*a*", 0, "*a*"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConsoleDoor d;
        d.door.rec.useFossil = c.useFossil;
        size_t from = 0;
        while (!c.local.empty() && from <= c.local.size()) {
            size_t bar = c.local.find('|', from);
            if (bar == std::string::npos) bar = c.local.size();
            d.console.InjectKey(c.local.substr(from, bar - from));
            from = bar + 1;
        }
        d.line.Feed(c.caller);
        d.clock.AtSecond(1, [&] { d.line.Feed("\r"); });
        ASSERT_TRUE(d.Run([&] { InputLine(d.door, 0, 0, 10, 0, 0, "", 11, 0, 0, 0, 1); }));
        EXPECT_EQ(d.door.rec.inputText, c.want);
        EXPECT_EQ(d.door.rec.sysopTimeAdjust, 0);
    }
}

TEST(InputLine, EchoZeroShowsNothingButBuildsTheAnswer) {
    ConsoleDoor d;
    d.line.Feed("pw");
    d.clock.AtSecond(1, [&] { d.console.InjectKey("x"); });
    d.clock.AtSecond(2, [&] { d.line.Feed("\r"); });
    ASSERT_TRUE(d.Run([&] { InputLine(d.door, 80, 0, 0, 0, 0, "", 11, 0, 0, 0, 0); }));
    EXPECT_EQ(d.door.rec.inputText, "pwx");
    std::string out = d.line.output();
    EXPECT_EQ(out.find('p'), std::string::npos);
    EXPECT_EQ(out.find('x'), std::string::npos);
    EXPECT_EQ(d.console.RowText(1), std::string(80, ' '));
}

TEST(InputLine, EscapeFromTheSysopEndsAChatLineWithoutANewLine) {
    ConsoleDoor d;
    d.door.rec.chatActive = 1;
    d.console.InjectKey("h");
    d.console.InjectKey("\x1b");
    d.line.Feed("i");
    ASSERT_TRUE(d.Run([&] { InputLine(d.door, 0, 0, 10, 0, 1, "", 11, 0, 0, 0, 1); }));
    EXPECT_EQ(d.door.rec.inputText, "\x1b");
    EXPECT_EQ(d.line.output().find("\r\n"), std::string::npos);
}

// 13 words of five characters from column 10 reach column 74; the next word crosses 79.
TEST(InputLine, LongAnswerWrapsItsLastWordAndBackspacesBackThroughIt) {
    std::string words;
    for (int i = 0; i < 13; ++i) words += "word ";
    ConsoleDoor d;
    d.line.Feed(words + "overflowing");
    int16_t rowAfterBack = 0, colAfterBack = 0;
    std::string row5, row6;
    d.clock.AtSecond(1, [&] {
        row5 = d.console.RowText(5);
        row6 = d.console.RowText(6);
        d.line.Feed(std::string(12, '\b'));
    });
    d.clock.AtSecond(2, [&] {
        rowAfterBack = d.door.rec.cursorRow;
        colAfterBack = d.door.rec.cursorCol;
        d.line.Feed("X\r");
    });
    ASSERT_TRUE(d.Run([&] { InputLine(d.door, 0, 0, 10, 0, 1, "Tell me: ", 11, 0, 5, 1, 1); }));
    EXPECT_EQ(row5, "Tell me: " + words + std::string(6, ' '));
    EXPECT_EQ(row6, "overflowing" + std::string(69, ' '));
    EXPECT_EQ(rowAfterBack, 5);
    EXPECT_EQ(colAfterBack, 74);  // the blank after the last "word" is gone too
    EXPECT_EQ(d.door.rec.inputText, words.substr(0, words.size() - 1) + "X");
    EXPECT_EQ(d.console.RowText(6), std::string(80, ' '));
    EXPECT_EQ(d.TextAt(5, 70, 6), "wordX ");
}

// The key that reaches the margin is one write with everything it brings: the echo, the
// erased carry, the line end and the carry on the next row (exact output: the same bytes as
// piece by piece, the colour set and reset of an empty carry included); compact output
// leaves out what changes nothing on the caller's screen.
TEST(InputLine, TheKeyThatEndsARowIsOneWrite) {
    const std::string red = "\x1b[1;31;40m", reset = "\x1b[0m";
    struct Case {
        const char* name;
        bool compact;
        std::string typed;  // from column 25 of row 5 up to column 79
        char last;
        std::string write;  // what the last key sends
    };
    const std::string solid(54, 'x'), words = std::string(5, 'a') + " " + std::string(48, 'y');
    const Case cases[] = {
        {"no blank, exact", false, solid, 'x',
         "\x1b[5;79f" + red + "x" + reset + "\x1b[5;80f" + red + reset + "\r\n\x1b[6;1f" + red + reset},
        {"a word carried, exact", false, words, 'y',
         "\x1b[5;79f" + red + "y" + reset + "\x1b[5;31f" + red + std::string(49, ' ') + reset +
             "\r\n\x1b[6;1f" + red + std::string(49, 'y') + reset},
        {"no blank, compact", true, solid, 'x', "x" + reset + "\r\n"},
        {"a word carried, compact", true, words, 'y',
         "y\x1b[5;31f" + std::string(49, ' ') + reset + "\r\n" + red + std::string(49, 'y')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DisplayRig rig;
        rig.door.callerScreen.compact = c.compact;
        DisplayText(rig.door, "Name?", 14, 0, 0, 0, 5, 20, 0, 0, 0, 0);
        rig.line.Feed(c.typed);
        std::vector<std::string> writes;
        rig.clock.AtSecond(1, [&] {
            rig.line.ClearOutput();
            rig.line.Feed(std::string(1, c.last));
        });
        rig.clock.AtSecond(2, [&] {
            writes = rig.line.writes();
            rig.line.Feed("\r");
        });
        ASSERT_EQ(RunDoor(rig.door, [&] { InputLine(rig.door, 0, 0, 12, 0, 0, "", 14, 0, 0, 0, 1); }), 0);
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_EQ(writes[0], c.write);
        EXPECT_EQ(rig.door.rec.inputText, c.typed + c.last);
    }
}

TEST(InputLine, AnswerOfManyLinesKeepsEveryPiece) {
    struct Case {
        const char* name;
        std::string text;
    };
    std::string words, solid(85, 'x');
    for (int i = 0; i < 400; ++i) words += "word ";  // 2000 characters, some 26 screen lines
    for (const Case& c : {Case{"words", words}, Case{"no blank", solid}}) {
        SCOPED_TRACE(c.name);
        ConsoleDoor d;
        d.line.Feed(c.text + "\r");
        ASSERT_TRUE(d.Run([&] { InputLine(d.door, 0, 0, 10, 0, 1, "", 11, 0, 1, 1, 1); }));
        EXPECT_EQ(d.door.rec.inputText, c.text);
    }
    // A line without a blank breaks at the margin instead of piling up in column 80.
    ConsoleDoor d;
    d.line.Feed(solid + "\r");
    ASSERT_TRUE(d.Run([&] { InputLine(d.door, 0, 0, 10, 0, 1, "", 11, 0, 1, 1, 1); }));
    EXPECT_EQ(d.console.RowText(1), std::string(79, 'x') + " ");
    EXPECT_EQ(d.TextAt(2, 1, 7), "xxxxxx ");
}

// Most terminals send DEL for their Backspace key (and some for Delete): either way the
// caller means to erase, and DEL never becomes an invisible character of the answer.
TEST(InputLine, CallersDelErasesLikeBackspace) {
    ConsoleDoor d;
    d.line.Feed("ab\x7f" "c\r");
    ASSERT_TRUE(d.Run([&] { InputLine(d.door, 0, 0, 10, 0, 0, "", 11, 0, 4, 10, 1); }));
    EXPECT_EQ(d.door.rec.inputText, "ac");
    EXPECT_NE(d.line.output().find("\b \b"), std::string::npos);
    EXPECT_EQ(d.TextAt(4, 10, 3), "ac ");
}

TEST(InputLine, BackspaceWithTheLocalDisplayOffKeepsTheCallerInStep) {
    ConsoleDoor d;
    d.door.rec.localDisplay = 0;
    d.line.Feed("ab\bc\r");
    ASSERT_TRUE(d.Run([&] { InputLine(d.door, 0, 0, 10, 0, 0, "", 11, 0, 4, 10, 1); }));
    EXPECT_EQ(d.door.rec.inputText, "ac");
    // 'c' is placed where 'b' was: row 4, column 11.
    EXPECT_NE(d.line.output().find("\x1b[4;11f"), std::string::npos);
    EXPECT_EQ(d.line.output().find("\x1b[4;12f"), std::string::npos);
}

TEST(InputLine, LostCarrier) {
    struct Case {
        const char* name;
        int16_t endOnCarrierLoss;
        bool returns;
    };
    for (const Case& c : {Case{"door goes on locally", 0, true}, Case{"door ends", 1, false}}) {
        SCOPED_TRACE(c.name);
        ConsoleDoor d;
        d.door.rec.endOnCarrierLoss = c.endOnCarrierLoss;
        d.line.Feed("ab");
        d.clock.AtSecond(5, [&] { d.line.DropCarrier(); });
        EXPECT_EQ(d.Run([&] { InputLine(d.door, 0, 0, 10, 0, 0, "", 11, 0, 0, 0, 1); }), c.returns);
        EXPECT_EQ(d.clock.ElapsedMs(), 5000);
        if (!c.returns) {
            EXPECT_NE(d.console.RowText(10).find("Carrier lost ..."), std::string::npos);
            continue;
        }
        EXPECT_EQ(d.door.rec.inputText, "");
        EXPECT_EQ(d.door.rec.localMode, 1);
        // Every later call answers at once with nothing.
        d.console.InjectKey("q");
        ASSERT_TRUE(d.Run([&] { InputLine(d.door, 0, 0, 10, 0, 0, "", 11, 0, 0, 0, 1); }));
        EXPECT_EQ(d.door.rec.inputText, "");
        EXPECT_EQ(d.clock.ElapsedMs(), 5000);
    }
}

TEST(KeyCode, LittleEndianOfTheFirstTwoBytes) {
    struct Case {
        std::string key;
        int want;
    };
    const Case cases[] = {{"a", 97}, {"\xff", 255}, {"", 0}, {std::string("\0\x48", 2), 0x4800},
                          {std::string("\0\x2d", 2), 0x2D00}, {"ab", 0x6261}};
    for (const Case& c : cases) {
        ConsoleDoor d;
        KeyCode(d.door, c.key);
        EXPECT_EQ(static_cast<uint16_t>(d.door.rec.lastKeyCode), c.want) << c.key;
    }
}

// The settings by name are the classic call: the same keys at the same moments give the
// same answer, the same bytes to the caller and the same local screen.
TEST(InputLine, SettingsByNameGiveTheClassicCallsAnswerAndBytes) {
    using Call = void (*)(Door&);
    struct Case {
        const char* name;
        const char* keys;  // typed by the caller one second into the call; none: it times out
        Call classic, byName;
    };
    const Case cases[] = {
        {"nothing named: echoed in bright white, no limit", "Joe\b\bim\r",
         [](Door& d) { InputLine(d, 0, 0, 15, 0, 0, "", 15, 0, 0, 0, 1); },
         [](Door& d) { InputLine(d); }},
        {"a limit and a prompt", "A long answer\r",
         [](Door& d) { InputLine(d, 6, 0, 15, 0, 0, "Name? ", 15, 0, 0, 0, 1); },
         [](Door& d) { InputLine(d, {.maxLen = 6, .prompt = "Name? "}); }},
        {"one key, placed prompt, no echo", "yes",
         [](Door& d) { InputLine(d, 1, 0, 10, 0, 1, "@Sure@? ", 14, 1, 5, 3, 0); },
         [](Door& d) {
             InputLine(d, {.maxLen = 1, .echoFg = 10, .autoEnter = 1, .prompt = "@Sure@? ",
                           .promptFg = 14, .promptBg = 1, .promptRow = 5, .promptCol = 3,
                           .echo = 0});
         }},
        {"time-out", nullptr,
         [](Door& d) { InputLine(d, 0, 30, 12, 0, 0, "Quick: ", 13, 0, 0, 0, 1); },
         [](Door& d) {
             InputLine(d, {.timeoutSecs = 30, .echoFg = 12, .prompt = "Quick: ", .promptFg = 13});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConsoleDoor classic, byName;
        for (ConsoleDoor* d : {&classic, &byName})
            if (c.keys) d->clock.AtSecond(1, [d, &c] { d->line.Feed(c.keys); });
        ASSERT_TRUE(classic.Run([&] { c.classic(classic.door); }));
        ASSERT_TRUE(byName.Run([&] { c.byName(byName.door); }));
        ASSERT_FALSE(classic.line.output().empty());
        EXPECT_EQ(byName.door.rec.inputText, classic.door.rec.inputText);
        EXPECT_EQ(byName.line.output(), classic.line.output());
        for (int row = 1; row <= 25; ++row)
            EXPECT_EQ(byName.console.RowText(row), classic.console.RowText(row)) << "row " << row;
        EXPECT_EQ(byName.clock.ElapsedMs(), classic.clock.ElapsedMs());
    }
}

}  // namespace
}  // namespace hw::test

namespace hw::test {
namespace {

// A console nobody watches: no status redraw and no wake-up for one. The door sleeps from
// the prompt straight to the first deadline of the caller's own (here the line refresh
// window at 50 idle seconds, or the inactivity limit with no line), and the minutes the
// time limit and the write-back use are still those the 30-second refresh would give.
TEST(InputLine, UnwatchedConsoleSleepsUntilTheCallersOwnDeadlines) {
    struct Case {
        const char* name;
        bool local;
        int64_t firstWakeMs;  // from the prompt
    };
    for (const Case& c : {Case{"line", false, 50'000}, Case{"local", true, 241'000}}) {
        SCOPED_TRACE(c.name);
        ConsoleDoor d(10, 0, 0);
        if (c.local) d.MakeLocal();
        d.console.watched = false;
        d.door.rec.inactivitySeconds = 240;
        int64_t firstWake = -1;
        d.clock.onWait = [&] {
            if (d.clock.waits == 2) firstWake = d.clock.ElapsedMs();
        };
        const std::string row25 = d.console.RowText(25);
        d.Run([&] { InputLine(d.door, 0, 0, 12, 0, 0, "", 13, 0, 0, 0, 1); });
        EXPECT_EQ(firstWake, c.firstWakeMs);
        EXPECT_EQ(d.console.RowText(25), row25) << "no status line drawn for nobody";
    }
}

TEST(InputLine, UnwatchedConsoleEndsTheCallersTimeInTheMinuteItRunsOut) {
    for (bool watched : {true, false}) {
        SCOPED_TRACE(watched ? "watched" : "unwatched");
        ConsoleDoor d(10, 0, 20);
        d.MakeLocal();
        d.console.watched = watched;
        d.door.rec.minutesLeft = 4;  // less than two left from 10:03
        RefreshTimes(d.door);
        EXPECT_FALSE(d.Run([&] { InputLine(d.door, 0, 0, 12, 0, 0, "", 13, 0, 0, 0, 1); }));
        // Watched, the end comes a pass after the 10:03:00 refresh; unwatched, at 10:03:00
        // itself, after one wait.
        EXPECT_GE(d.clock.ElapsedMs(), 160'000);
        EXPECT_LT(d.clock.ElapsedMs(), 162'000);
        EXPECT_EQ(d.door.rec.minutesRemaining, 1);
        if (!watched) {
            EXPECT_EQ(d.clock.ElapsedMs(), 160'000);
            EXPECT_LE(d.clock.waits, 2);
        }
    }
}

}  // namespace
}  // namespace hw::test

namespace hw::test {
namespace {

// A UTF-8 caller's é comes off the line as CP437 130: it is a character of the answer. On a
// CP437 line a byte above 127 is left out, as before.
TEST(InputLine, AUtf8CallersAccentedLetterIsPartOfTheAnswer) {
    for (bool utf8 : {true, false}) {
        SCOPED_TRACE(utf8 ? "utf8" : "cp437");
        ConsoleDoor d;
        d.door.rec.terminalUtf8 = utf8 ? 1 : 0;
        d.line.Feed("caf\x82\r");
        ASSERT_TRUE(d.Run([&] { InputLine(d.door, 0, 0, 12, 0, 0, "", 13, 0, 0, 0, 1); }));
        EXPECT_EQ(d.door.rec.inputText, utf8 ? "caf\x82" : "caf");
    }
}

}  // namespace
}  // namespace hw::test
