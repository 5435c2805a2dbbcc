#include "kit/console/terminal_console.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

#include "kit/console/headless_console.h"
#include "kit/console/keys.h"
#include "tests/support/manual_clock.h"
#include "tests/support/pty_pair.h"

namespace hw {
namespace {

// The sysop's terminal is the slave side of a real pty; the test reads what the terminal
// was sent on the master side and feeds it into a model terminal.
class TerminalConsoleTest : public ::testing::Test {
protected:
    termios Modes() const {
        termios t{};
        EXPECT_EQ(::tcgetattr(pty.slave(), &t), 0);
        return t;
    }
    // Waits (bounded) until the console's keyboard has bytes, then reads a key.
    std::string KeyWhenReady(TerminalConsole& console) {
        pollfd p{console.InputFd(), POLLIN, 0};
        ::poll(&p, 1, 2000);
        return console.ReadKey();
    }
    // Waits (bounded) until the keyboard holds at least n unread bytes.
    void WaitForTyped(int n) {
        for (int i = 0; i < 100000; ++i) {
            int queued = 0;
            if (::ioctl(pty.slave(), FIONREAD, &queued) == 0 && queued >= n) return;
            pollfd p{pty.slave(), POLLIN, 0};
            ::poll(&p, 1, 20);
        }
        FAIL() << "typed bytes never arrived";
    }
    // Reads from the master until needle, feeding everything into `seen`.
    std::string Shown(std::string_view needle) {
        std::string bytes = pty.ReadMasterUntil(needle);
        seen.Write(bytes);
        return bytes;
    }

    test::PtyPair pty;
    test::ManualClock clock;
    TextScreen seen = [] {
        TextScreen s;
        s.SetInput(ScreenInput::Utf8);
        return s;
    }();
};

constexpr tcflag_t kCookedFlags = ICANON | ECHO | ISIG;

TEST_F(TerminalConsoleTest, RawWhileItLivesAndRestoredAfter) {
    const termios before = Modes();
    ASSERT_EQ(before.c_lflag & kCookedFlags, kCookedFlags);
    {
        TerminalConsole console(pty.slave(), pty.slave(), &clock);
        const termios during = Modes();
        EXPECT_EQ(during.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
        EXPECT_EQ(during.c_iflag & (ICRNL | IXON), 0u);
        EXPECT_EQ(during.c_oflag & OPOST, 0u);
        console.SetCursor(3, 1);
        console.Write("\x1b[0;31;40mbye");
        console.ShowCursor(false);
    }
    const termios after = Modes();
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    // Attributes reset, cursor shown, autowrap back on, on the line below the last text.
    const std::string bytes = Shown("\x1b[?7h");
    EXPECT_NE(bytes.find("\x1b[4;1H\x1b[0m\x1b[?25h\x1b[?7h"), std::string::npos);
    EXPECT_EQ(seen.RowText(3).substr(0, 3), "bye");
}

TEST_F(TerminalConsoleTest, TheTerminalShowsTheModel) {
    TerminalConsole console(pty.slave(), pty.slave(), &clock);
    Shown("\x1b[?25h");  // the first, blank picture
    console.SetWindow(1, 23);
    console.SetCursor(1, 1);
    console.Write("\x1b[1;33;44mA");
    console.PutCell(25, 80, 0x1B, 0x70);  // the PC's left arrow glyph, not an ESC
    console.PutCell(24, 1, 0xB0, 0x4E);
    console.Write("\x1b[2;1H\x1b[0mline two");
    console.Present();
    Shown("\x1b[?25h");
    EXPECT_TRUE(seen.SameView(console.Screen()));
    EXPECT_EQ(seen.Cell(0), 0x1E41);
    EXPECT_EQ(seen.Cell(1999), 0x701B);

    // A second drawing sends only what changed.
    console.Write("\x1b[2;6HTWO");
    console.Present();
    const std::string diff = Shown("\x1b[?25h");
    EXPECT_EQ(diff.find("line"), std::string::npos);
    EXPECT_TRUE(seen.SameView(console.Screen()));
}

TEST_F(TerminalConsoleTest, WriteDrawsOnlyWhenItHasBeenAWhile) {
    TerminalConsole console(pty.slave(), pty.slave(), &clock);
    Shown("\x1b[?25h");  // the first, blank picture
    console.Write("early");
    console.Bell();  // a bell goes out at once: anything drawn would come before it
    const std::string beforeBell = Shown("\x07");
    EXPECT_EQ(beforeBell.find("early"), std::string::npos);
    clock.Advance(TerminalConsole::kPresentEveryMs);
    console.Write("!");
    EXPECT_NE(Shown("early!").find("early!"), std::string::npos);
}

// The writer's one step changes the model as its three calls do and draws as Write does.
TEST_F(TerminalConsoleTest, WriteAtDrawsAsWriteDoes) {
    TerminalConsole console(pty.slave(), pty.slave(), &clock);
    HeadlessConsole byCalls;
    Shown("\x1b[?25h");  // the first, blank picture
    console.WriteAt(3, 5, "\x1b[1;33;44mearly", 0x0F);
    byCalls.SetCursor(3, 5);
    byCalls.Write("\x1b[1;33;44mearly");
    byCalls.SetAttr(0x0F);
    EXPECT_TRUE(console.Screen().SameView(byCalls.Screen()));
    EXPECT_EQ(console.Attr(), byCalls.Attr());
    console.Bell();  // a bell goes out at once: anything drawn would come before it
    EXPECT_EQ(Shown("\x07").find("early"), std::string::npos);
    clock.Advance(TerminalConsole::kPresentEveryMs);
    console.WriteAt(3, 10, "!", 0x0F);
    Shown("early!");
    EXPECT_EQ(seen.Cell(2 * kScreenCols + 4), 0x1E65);  // the e in yellow on blue
}

TEST_F(TerminalConsoleTest, KeysFromTheTerminal) {
    TerminalConsole console(pty.slave(), pty.slave(), &clock);
    EXPECT_EQ(console.InputFd(), pty.slave());
    EXPECT_EQ(console.ReadKey(), "");

    pty.WriteMaster("\x1b[21~x\r");
    WaitForTyped(7);
    EXPECT_EQ(console.ReadKey(), ExtendedKey(scan::kF10));
    EXPECT_EQ(console.KeyDeadlineMs(), clock.NowMs());  // more keys are already here
    EXPECT_EQ(console.ReadKey(), "x");
    EXPECT_EQ(console.ReadKey(), "\r");

    // A lone ESC waits for the escape window, then is the ESC key.
    pty.WriteMaster("\x1b");
    EXPECT_EQ(KeyWhenReady(console), "");
    EXPECT_EQ(console.KeyDeadlineMs(), clock.NowMs() + KeyDecoder::kEscapeWindowMs);
    clock.Advance(KeyDecoder::kEscapeWindowMs);
    EXPECT_EQ(console.ReadKey(), "\x1b");
    EXPECT_EQ(console.KeyDeadlineMs(), -1);

    // Ctrl-A Ctrl-L repaints the whole terminal and is no key.
    Shown("\x1b[?25h");
    console.Write("\x1b[5;5Hkept");
    console.Present();
    Shown("kept");
    pty.WriteMaster("\x01\x0c");
    EXPECT_EQ(KeyWhenReady(console), "");
    EXPECT_NE(Shown("kept").find("\x1b[2J"), std::string::npos);
}

TEST_F(TerminalConsoleTest, SuspendGivesTheTerminalBackAndResumeRepaints) {
    const termios before = Modes();
    TerminalConsole console(pty.slave(), pty.slave(), &clock);
    console.Write("\x1b[10;10Hpicture");
    console.Suspend();
    EXPECT_TRUE(console.Suspended());
    EXPECT_EQ(Modes().c_lflag, before.c_lflag);
    EXPECT_NE(Shown("\x1b[?7h").find("picture"), std::string::npos);

    pty.WriteMaster("typed for the child\n");
    pollfd p{pty.slave(), POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 2000), 1);  // the line is there, unread
    EXPECT_EQ(console.ReadKey(), "");    // and while suspended it is the child's
    console.Write("\x1b[11;10Hwhile away");  // drawn only after Resume
    console.Resume();
    EXPECT_EQ(Modes().c_lflag & kCookedFlags, 0u);
    EXPECT_EQ(console.ReadKey(), "");  // the child's leftovers are no sysop keys
    const std::string repaint = Shown("while away");
    EXPECT_NE(repaint.find("\x1b[2J"), std::string::npos);
    EXPECT_NE(repaint.find("picture"), std::string::npos);
}

TEST_F(TerminalConsoleTest, ATerminalThatGoesAwayNeitherBlocksNorSpins) {
    TerminalConsole console(pty.slave(), pty.slave(), &clock);
    pty.CloseMaster();
    pollfd p{console.InputFd(), POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 2000), 1);
    EXPECT_EQ(console.ReadKey(), "");
    EXPECT_EQ(console.InputFd(), -1);  // no more polling on a dead keyboard
    clock.Advance(TerminalConsole::kPresentEveryMs);
    console.Write(std::string(5000, 'x'));  // the drawing fails quietly, the model goes on
    console.Present();
    EXPECT_EQ(console.Screen().RowText(1), std::string(80, 'x'));
}

// An interrupt the door does not catch still leaves the terminal as it was.
TEST_F(TerminalConsoleTest, UncaughtSignalRestoresTheTerminal) {
    const termios before = Modes();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGINT, SIG_DFL);
        TerminalConsole console(pty.slave(), pty.slave(), nullptr);
        console.Write("doomed");
        console.Present();
        ::raise(SIGINT);
        ::_exit(3);  // not reached
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGINT);
    EXPECT_EQ(Modes().c_lflag, before.c_lflag);
    EXPECT_EQ(Modes().c_iflag, before.c_iflag);
    const std::string bytes = Shown("\x1b[?7h");
    EXPECT_NE(bytes.find("doomed"), std::string::npos);
    EXPECT_NE(bytes.find("\x1b[0m\x1b[?25h\x1b[?7h"), std::string::npos);
}

// Each case runs in a child whose standard input and output are the pty or a pipe; the
// child's exit code says which console it got (1 headless, 2 terminal).
TEST(MakeLocalConsole, TerminalOnlyWhenStandardIoIsTheSysopsTerminal) {
    struct Case {
        std::string_view name;
        bool stdinTty, stdoutTty, lineIsStandardIo;
        int want;
    };
    const Case cases[] = {
        {"both a terminal", true, true, false, 2},
        {"the line is standard io", true, true, true, 1},
        {"input is a pipe", false, true, false, 1},
        {"output is a pipe", true, false, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::PtyPair pty;
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::dup2(c.stdinTty ? pty.slave() : pipeFds[0], STDIN_FILENO);
            ::dup2(c.stdoutTty ? pty.slave() : pipeFds[1], STDOUT_FILENO);
            std::unique_ptr<LocalConsole> console = MakeLocalConsole(c.lineIsStandardIo);
            const int got = dynamic_cast<TerminalConsole*>(console.get())   ? 2
                            : dynamic_cast<HeadlessConsole*>(console.get()) ? 1
                                                                            : 3;
            console.reset();
            ::_exit(got);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.want);
    }
}

}  // namespace
}  // namespace hw
