// page_sysop_test — the page rings and tells the sysop, and the caller learns whether a chat
// came of it.
#include "kit/console/page_sysop.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/door_rig.h"

namespace hw::test {
namespace {

constexpr char kNotice[] = "Node 3: Al Doe is paging you; F10 starts a chat.";

TEST(PageSysop, UnansweredRingsEveryTenSecondsAndSaysSo) {
    ConsoleDoor d;
    d.door.rec.nodeNumber = 3;
    d.door.rec.userName = "Al Doe";
    bool answered = true;
    std::string bottomRow;
    d.clock.AtSecond(5, [&] { bottomRow = d.LocalRow(25); });
    ASSERT_TRUE(d.Run([&] { answered = PageSysop(d.door); }));
    EXPECT_FALSE(answered);
    EXPECT_EQ(bottomRow, kNotice);
    EXPECT_GE(d.clock.ElapsedMs(), 30'000);
    EXPECT_LE(d.clock.ElapsedMs(), 32'000);
    EXPECT_EQ(d.console.bells(), 3);  // at 0, 10 and 20 s
    EXPECT_TRUE(d.console.NoticeSaid(kNotice));
    // Seen on the local screen's bottom row while it rang; the status line is back after.
    EXPECT_EQ(d.LocalRow(25).find("is paging you"), std::string::npos) << d.LocalRow(25);
    const std::string out = d.line.output();
    EXPECT_NE(out.find("Paging the sysop..."), std::string::npos);
    EXPECT_NE(out.find("The sysop is not answering right now."), std::string::npos);
}

TEST(PageSysop, AChatStartedMeanwhileAnswersIt) {
    ConsoleDoor d;
    d.door.rec.nodeNumber = 3;
    d.door.rec.userName = "Al Doe";
    d.clock.AtSecond(5, [&] { d.console.InjectKey(Key(scan::kF10)); });
    d.clock.AtSecond(8, [&] { d.console.InjectKey("\x1b"); });
    d.clock.AtSecond(9, [&] { d.console.InjectKey("\r"); });  // the chat's closing pause
    bool answered = false;
    ASSERT_TRUE(d.Run([&] { answered = PageSysop(d.door); })) << d.exitCode << d.line.output();
    EXPECT_TRUE(answered);
    EXPECT_LT(d.clock.ElapsedMs(), 12'000);
    const std::string out = d.line.output();
    EXPECT_NE(out.find("Sysop CHAT active at"), std::string::npos);
    EXPECT_EQ(out.find("not answering"), std::string::npos);
}

}  // namespace
}  // namespace hw::test
