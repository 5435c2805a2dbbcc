// Sysop shell: a real child program on the sysop's side while the caller waits.
#include "kit/console/shell.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "kit/console/input_line.h"
#include "tests/support/door_rig.h"
#include "tests/support/temp_dir.h"

namespace hw::test {
namespace {

const std::string kF5 = Key(0x3F);

// SHELL names a script that notes each run in a file of the temporary directory.
class ShellScript {
public:
    ShellScript() {
        const char* old = std::getenv("SHELL");
        if (old != nullptr) old_ = old;
        path_ = dir_.Write("shell.sh", "#!/bin/sh\necho ran >> '" + dir_.File("runs") + "'\n");
        chmod(path_.c_str(), 0755);
        setenv("SHELL", path_.c_str(), 1);
    }
    ~ShellScript() {
        if (old_) setenv("SHELL", old_->c_str(), 1);
        else unsetenv("SHELL");
    }
    std::string Runs() const {
        return std::filesystem::exists(dir_.File("runs")) ? dir_.Read("runs") : "";
    }

private:
    TempDir dir_;
    std::string path_;
    std::optional<std::string> old_;
};

TEST(SysopShell, CallerWaitsOnAnOpenUnreadLine) {
    ShellScript shell;
    ConsoleDoor d;
    d.line.Feed("ab");
    d.clock.AtSecond(1, [&] { d.console.InjectKey(kF5); });
    std::string runsAtResume;
    size_t unreadAtResume = 0;
    std::string screenAtSuspend;
    d.console.onSuspend = [&] {
        screenAtSuspend = d.console.RowText(1) + d.console.RowText(25);
        d.line.Feed("zz");  // the caller types while the sysop is away
        d.clock.Advance(5 * 60 * 1000);
    };
    d.console.onResume = [&] {
        runsAtResume = shell.Runs();
        unreadAtResume = d.line.pendingInput();
    };
    d.clock.AtSecond(5 * 60 + 5, [&] { d.line.Feed("\r"); });  // answers the pause
    d.clock.AtSecond(5 * 60 + 6, [&] { d.line.Feed("c\r"); });
    ASSERT_TRUE(d.Run([&] { InputLine(d.door, 0, 0, 12, 0, 0, "Name? ", 13, 0, 5, 1, 1); }));
    EXPECT_EQ(d.console.suspends, 1);
    EXPECT_EQ(d.console.resumes, 1);
    EXPECT_EQ(runsAtResume, "ran\n");
    EXPECT_EQ(unreadAtResume, 2u);
    EXPECT_EQ(d.line.closes(), 0);
    EXPECT_EQ(screenAtSuspend, std::string(160, ' ')) << "the sysop gets a clear screen";
    const std::string out = d.line.output();
    const size_t away = out.find("Sysop has exited to DOS ...");
    const size_t back = out.find("I'm back. Thanks for waiting!");
    ASSERT_NE(away, std::string::npos);
    ASSERT_NE(back, std::string::npos);
    EXPECT_LT(away, back);
    // "zz" went to the pause; the question goes on behind "ab" on the repainted screen.
    EXPECT_EQ(d.door.rec.inputText, "abc");
    EXPECT_EQ(d.console.RowText(5).substr(0, 10), "Name? abc ");
}

TEST(SysopShell, PromptTimeOutRunsOnThroughTheShell) {
    ShellScript shell;
    ConsoleDoor d;
    d.door.rec.inactivitySeconds = 240;
    d.clock.AtSecond(1, [&] { d.console.InjectKey(kF5); });
    d.console.onSuspend = [&] { d.clock.Advance(5 * 60 * 1000); };
    d.clock.AtSecond(5 * 60 + 30, [&] { d.line.Feed("\r"); });
    ASSERT_TRUE(d.Run([&] { InputLine(d.door, 0, 240, 12, 0, 0, "WHICH?", 13, 0, 5, 1, 1); }));
    EXPECT_EQ(d.door.rec.inputText, "-1");
    EXPECT_EQ(d.clock.ElapsedMs(), (5 * 60 + 30) * 1000) << "at once after the pause";
}

// A line with no hang-up event to poll (the scripted line is such a one, as a device
// without modem lines is) cannot end the shell early; the loss is acted on as it ends. A
// line that does report its hang-up ends the shell at once: the end-to-end hang-up cases.
TEST(SysopShell, CarrierLostOnALineWithoutAHangupEventIsNoticedAsTheShellEnds) {
    ShellScript shell;
    ConsoleDoor d;
    d.clock.AtSecond(1, [&] { d.console.InjectKey(kF5); });
    d.console.onSuspend = [&] { d.line.DropCarrier(); };
    EXPECT_FALSE(d.Run([&] { InputLine(d.door, 0, 0, 12, 0, 0, "", 13, 0, 5, 1, 1); }));
    EXPECT_EQ(shell.Runs(), "ran\n");
    EXPECT_EQ(d.console.resumes, 1);
    EXPECT_NE(d.console.RowText(10).find("Carrier lost ..."), std::string::npos);
    EXPECT_EQ(d.clock.ElapsedMs(), 1000) << "no wait in between";
}

TEST(SysopShell, FromInsideAChatTheChatGoesOn) {
    ShellScript shell;
    ConsoleDoor d;
    d.clock.AtSecond(1, [&] { d.console.InjectKey(Key(0x44)); });  // F10
    d.clock.AtSecond(2, [&] { d.console.InjectKey(kF5); });
    d.clock.AtSecond(3, [&] { d.line.Feed("\r"); });  // the shell's pause
    std::string row1;
    int16_t chatActive = 0;
    d.clock.AtSecond(4, [&] {
        row1 = d.console.RowText(1);
        chatActive = d.door.rec.chatActive;
        d.line.Feed("still here\r");
    });
    std::string row3;
    d.clock.AtSecond(5, [&] {
        row3 = d.console.RowText(3);
        d.console.InjectKey("\x1b");
    });
    d.clock.AtSecond(6, [&] { d.line.Feed("\r"); });  // the chat's pause
    d.clock.AtSecond(7, [&] { d.line.Feed("x\r"); });
    ASSERT_TRUE(d.Run([&] { InputLine(d.door, 0, 0, 12, 0, 0, "", 13, 0, 5, 1, 1); }));
    EXPECT_EQ(shell.Runs(), "ran\n");
    EXPECT_EQ(row1.substr(0, 20), "Sysop CHAT active at");
    EXPECT_EQ(chatActive, 1);
    EXPECT_EQ(row3.substr(0, 11), "still here ") << "typed into the chat where it was";
    EXPECT_EQ(d.door.rec.inputText, "x");
}

}  // namespace
}  // namespace hw::test
