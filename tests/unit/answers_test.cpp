// answers_test — one key out of a set from either side, its echo and time-out, and the menu
// whose key may come while it is still being drawn.
#include "kit/console/answers.h"

#include <gtest/gtest.h>

#include <string>

#include "kit/core/console.h"
#include "tests/support/door_rig.h"

namespace hw::test {
namespace {

TEST(GetAnswer, TakesOnlyAKeyOfTheSetInEitherCaseFromEitherSide) {
    struct Case {
        const char* name;
        const char* callerTypes;
        const char* localKey;  ///< "" for none
        char want;
    };
    const Case cases[] = {
        {"caller, lower case, after keys outside the set", "x1\rq", "", 'Q'},
        {"caller, as the set has it", "N", "", 'N'},
        {"local keyboard", "", "y", 'Y'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConsoleDoor d;
        d.clock.AtSecond(1, [&] {
            d.line.Feed(c.callerTypes);
            if (*c.localKey != '\0') d.console.InjectKey(c.localKey);
        });
        char got = '\0';
        ASSERT_TRUE(d.Run([&] { got = GetAnswer(d.door, {.keys = "YNQ", .prompt = "Again? "}); }));
        EXPECT_EQ(got, c.want);
        EXPECT_EQ(d.door.rec.inputText, std::string(1, c.want));
        // The prompt once, the key's echo and one line end; nothing of the other keys.
        const std::string out = d.line.output();
        EXPECT_EQ(out.find("Again? "), out.rfind("Again? "));
        EXPECT_NE(out.find(std::string(1, c.want) + "\x1b[0m\r\n"), std::string::npos) << out;
        EXPECT_EQ(out.find('x'), std::string::npos);
        EXPECT_EQ(out.find("\r\n"), out.rfind("\r\n"));
        EXPECT_EQ(d.LocalRow(1), std::string("Again? ") + c.want);
    }
}

TEST(GetAnswer, TimesOutWithMinusOneAndNoEcho) {
    ConsoleDoor d;
    d.clock.AtSecond(2, [&] { d.line.Feed("z"); });  // a key outside the set does not restart it
    char got = 'x';
    ASSERT_TRUE(d.Run([&] { got = GetAnswer(d.door, {.keys = "YN", .timeoutSecs = 5}); }));
    EXPECT_EQ(got, '\0');
    EXPECT_EQ(d.door.rec.inputText, "-1");
    EXPECT_GE(d.clock.ElapsedMs(), 5000);
    EXPECT_LE(d.clock.ElapsedMs(), 7000);
    EXPECT_EQ(d.line.output().find("\r\n"), std::string::npos);
}

TEST(HotKeyMenu, AKeyDuringTheDrawingEndsItAndSkipsThePrompt) {
    ConsoleDoor d;
    std::string screen = "\x1b[2J";
    while (screen.size() < 4096) screen += "\x1b[1;33mA line of the menu, long enough to fill blocks.\r\n";
    d.dir.Write("MAIN.ANS", screen);
    d.dir.Write("MAIN.ASC", "plain menu\r\n");
    // The caller presses "b" as soon as the first block reaches the line.
    d.line.onWrite = [&](ScriptedLine& line, std::string_view bytes) {
        if (bytes.find("A line of the menu") != std::string_view::npos && line.output().size() < 600)
            line.Feed("b");
    };
    char got = '\0';
    ASSERT_TRUE(d.Run([&] {
        got = HotKeyMenu(d.door, {.keys = "AB", .file = d.dir.File("MAIN"), .prompt = "Choice? "});
    }));
    EXPECT_EQ(got, 'B');
    EXPECT_EQ(d.door.rec.inputText, "B");
    const std::string out = d.line.output();
    EXPECT_LT(out.size(), 1024u) << "the rest of the screen is not sent";
    EXPECT_EQ(out.find("Choice?"), std::string::npos);
    EXPECT_EQ(out.find("plain menu"), std::string::npos) << "an ANSI caller gets the .ANS file";
}

TEST(HotKeyMenu, ATextMenuIsDrawnWholeThenAsks) {
    ConsoleDoor d;
    d.door.rec.ansiTerminal = 0;  // the text menu needs no ANSI
    d.clock.AtSecond(3, [&] { d.line.Feed("Zq"); });
    char got = '\0';
    ASSERT_TRUE(d.Run([&] {
        got = HotKeyMenu(d.door, {.keys = "PQ", .text = "(@P@)lay\n(@Q@)uit", .prompt = "Choice? "});
    }));
    EXPECT_EQ(got, 'Q');
    const std::string out = d.line.output();
    EXPECT_NE(out.find("(P)lay\r\n(Q)uit\r\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Choice? Q\r\n"), std::string::npos) << out;
}

}  // namespace
}  // namespace hw::test
