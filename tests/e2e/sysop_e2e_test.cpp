// The sysop at the console while a caller waits at the menu: chat, shell and the end key,
// typed on the sysop's terminal as the terminal sends them, with the real lhall on two ptys.
#include <termios.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/door_harness.h"
#include "tests/support/temp_dir.h"

namespace hw::e2e {
namespace {

constexpr std::string_view kPrompt = "WHICH?(Q to quit)";
constexpr std::string_view kPause = "Press <ENTER> to Continue";

// The function keys as an xterm sends them. The tables below add the Ctrl-A + digit way,
// for terminals that keep the function keys for themselves.
constexpr std::string_view kF5 = "\x1b[15~";
constexpr std::string_view kF8 = "\x1b[19~";
constexpr std::string_view kF10 = "\x1b[21~";

size_t Count(std::string_view haystack, std::string_view needle) {
    size_t n = 0;
    for (size_t at = haystack.find(needle); at != std::string_view::npos;
         at = haystack.find(needle, at + 1))
        ++n;
    return n;
}

// Rows 1-23 of a screen as the eye sees them: each cell's character, its background, and
// for a visible character its colour (palette index, bold) and blink.
std::vector<std::string> Picture(const Screen& s) {
    std::vector<std::string> rows;
    for (int row = 1; row <= 23; ++row) {
        std::string line = s.Row(row) + "  |";
        for (int col = 1; col <= 80; ++col) {
            Screen::Cell c = s.At(row, col);
            const bool visible = !c.text.empty() && c.text != " ";
            char cell[48];
            if (visible)
                std::snprintf(cell, sizeof cell, " %d:fg%d%s%s/bg%d", col, c.fg, c.bold ? "b" : "",
                              c.blink ? "k" : "", c.bg < 0 ? 0 : c.bg);
            else
                std::snprintf(cell, sizeof cell, " %d:bg%d", col, c.bg < 0 ? 0 : c.bg);
            line += cell;
        }
        rows.push_back(line);
    }
    return rows;
}

void ExpectSamePicture(const std::vector<std::string>& before, const std::vector<std::string>& after,
                       std::string_view side) {
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(after[i], before[i]) << side << " row " << i + 1;
}

class SysopConsole : public ::testing::Test {
protected:
    void SetUp() override {
        WriteDoorFiles(dir.path(), DoorSysLines());
        dir.Write("LHALL.CFG", "Lanternhall\r\naccess\r\nlist\r\nfile\r\n0\r\n");
        dir.Write("LHALL.DAT", "Leave a mark\r\necho ran >> ran.txt\r\n\"Date, and time\"\r\ndate\r\n");
    }

    // A door at its menu prompt on both screens, the shell it may open being /bin/sh with a
    // prompt of its own.
    void Start() {
        DoorOptions options;
        options.args = {"DOOR.CFG"};
        options.env = {{"SHELL", "/bin/sh"}, {"PS1", "sysop-shell$ "}, {"ENV", ""}};
        door.emplace(dir.path(), options);
        ASSERT_TRUE(door->WaitForCaller(kPrompt)) << door->caller().Text();
        ASSERT_TRUE(door->WaitForLocal(kPrompt)) << door->local().Text();
    }

    // The door reads the sysop's Home key only once a repaint is over and it waits for
    // input again, and the key help it then draws touches rows 24-25 of the local screen
    // only: once the help shows, both screens hold everything the repaint sent. Call it
    // once the key that ends the pause has been read, or send that key on the sysop's side
    // first (the keyboard's keys are taken in order).
    void AwaitRepaintDone() {
        auto row25Holds = [&](std::string_view text) {
            return door->local().Row(25).find(text) != std::string::npos;
        };
        auto helpShown = [&] { return row25Holds("F10=Chat"); };
        // The status lines are back first.
        ASSERT_TRUE(door->WaitFor([&] { return row25Holds("HOME=Help"); })) << door->local().Text();
        door->TypeLocal("\x1b[H");
        ASSERT_TRUE(door->WaitFor(helpShown)) << door->local().Text();
    }

    // Rows 1-23 of both screens and the caller's cursor are as they were.
    void ExpectScreensBack(const std::vector<std::string>& caller, const std::vector<std::string>& local,
                           int cursorRow, int cursorCol) {
        AwaitRepaintDone();
        door->WaitFor([&] { return Picture(door->caller()) == caller; });  // the caller's side may lag
        ExpectSamePicture(caller, Picture(door->caller()), "caller");
        ExpectSamePicture(local, Picture(door->local()), "local");
        EXPECT_EQ(door->caller().CursorRow(), cursorRow);
        EXPECT_EQ(door->caller().CursorCol(), cursorCol);
    }

    std::vector<std::string> DropLines() const { return FileLines(dir.File("DOOR.SYS")); }

    test::TempDir dir;
    std::optional<DoorRun> door;
};

struct KeyForm {
    const char* name;
    std::string_view keys;
};
void PrintTo(const KeyForm& form, std::ostream* out) { *out << form.name; }

class SysopConsoleChat : public SysopConsole, public ::testing::WithParamInterface<KeyForm> {};

TEST_P(SysopConsoleChat, BothSidesTalkAndTheMenuComesBackAsItWas) {
    Start();
    // The caller has begun an answer when the sysop breaks in.
    door->TypeCaller("q");
    ASSERT_TRUE(door->WaitFor([&] { return door->caller().Row(4).ends_with("WHICH?(Q to quit)q"); }))
        << door->caller().Text();
    ASSERT_TRUE(door->WaitFor([&] { return door->local().Row(4).ends_with("WHICH?(Q to quit)q"); }))
        << door->local().Text();
    const std::vector<std::string> callerBefore = Picture(door->caller());
    const std::vector<std::string> localBefore = Picture(door->local());
    const int cursorRow = door->caller().CursorRow(), cursorCol = door->caller().CursorCol();

    door->TypeLocal(GetParam().keys);
    ASSERT_TRUE(door->WaitForCaller("Sysop CHAT active at ")) << door->caller().Text();
    Screen& caller = door->caller();
    EXPECT_EQ(caller.FindRow("Sysop CHAT active at "), 1);
    EXPECT_EQ(caller.Row(1).size(), std::string("Sysop CHAT active at HH:MM").size()) << caller.Row(1);
    EXPECT_EQ(caller.Row(4), "") << "the menu is cleared away";

    door->TypeLocal("Hello from the sysop\r");
    ASSERT_TRUE(door->WaitFor([&] { return caller.Row(3) == "Hello from the sysop"; })) << caller.Text();
    // The caller's ESC is no way out of the chat: it is dropped, the line goes on. A line
    // longer than the screen wraps at its last blank on both sides.
    door->TypeCaller("\x1bHi sysop, I would like to ask about the doors on this board and the time "
                     "I have left today\r");
    // The wrap comes when the next character would go to column 80.
    const std::string first = "Hi sysop, I would like to ask about the doors on this board and the time I";
    for (Screen* s : {&caller, &door->local()}) {
        ASSERT_TRUE(door->WaitFor([&] { return s->Row(5) == "have left today"; })) << s->Text();
        EXPECT_EQ(s->Row(3), "Hello from the sysop");
        EXPECT_EQ(s->Row(4), first);
    }
    Screen::Cell typed = caller.At(4, 1);
    EXPECT_EQ(typed.fg, 2);  // light green: green, bold
    EXPECT_TRUE(typed.bold);
    EXPECT_FALSE(caller.Contains("Sysop CHAT ended"));

    door->TypeLocal("\x1b");
    ASSERT_TRUE(door->WaitForCaller("Sysop CHAT ended at ")) << caller.Text();
    EXPECT_EQ(caller.FindRow("Sysop CHAT ended at "), 8);  // two line ends after row 6
    ASSERT_TRUE(door->WaitForCaller(kPause)) << caller.Text();
    EXPECT_EQ(caller.FindRow(kPause), 23);

    door->TypeLocal("\r");
    ExpectScreensBack(callerBefore, localBefore, cursorRow, cursorCol);

    // The answer begun before the chat is still there: Enter completes "q" and the door ends.
    door->TypeCaller("\r");
    EXPECT_EQ(door->WaitExit(), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.File("ran.txt")));
}

INSTANTIATE_TEST_SUITE_P(Keys, SysopConsoleChat,
                         ::testing::Values(KeyForm{"F10", kF10}, KeyForm{"CtrlA0", "\x01" "0"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SysopConsole, ShellRunsOnTheSysopTerminalWhileTheCallerWaits) {
    Start();
    const std::vector<std::string> callerBefore = Picture(door->caller());
    const std::vector<std::string> localBefore = Picture(door->local());
    const int cursorRow = door->caller().CursorRow(), cursorCol = door->caller().CursorCol();
    const size_t localMark = door->localBytes().size();

    door->TypeLocal(kF5);
    ASSERT_TRUE(door->WaitForCaller("Sysop has exited to DOS ...")) << door->caller().Text();
    ASSERT_TRUE(door->WaitFor([&] {
        return door->localBytes().find("sysop-shell$ ", localMark) != std::string::npos;
    })) << door->local().Text();
    // The shell has the whole terminal, cleared, status lines and all.
    EXPECT_EQ(door->local().Text(), "sysop-shell$\n" + std::string(24, '\n'));
    door->TypeLocal("echo shell-was-here; exit\r");
    ASSERT_TRUE(door->WaitForCaller("I'm back. Thanks for waiting!")) << door->caller().Text();
    // The terminal was in its normal mode: it echoed the command line and ran the command.
    const std::string shellBytes = door->localBytes().substr(localMark);
    EXPECT_NE(shellBytes.find("echo shell-was-here; exit\r\n"), std::string::npos) << shellBytes;
    EXPECT_NE(shellBytes.find("\r\nshell-was-here\r\n"), std::string::npos) << shellBytes;

    Screen& caller = door->caller();
    const int row = caller.FindRow("I'm back. Thanks for waiting!");
    EXPECT_EQ(row, 3);
    const size_t at = caller.Row(row).find("I'm back");
    EXPECT_EQ(at, 24u) << caller.Row(row);  // centred: (80 - 29) \ 2 gives column 25
    EXPECT_EQ(caller.At(row, static_cast<int>(at) + 1).fg, 6);  // light cyan: cyan, bold
    ASSERT_TRUE(door->WaitForCaller(kPause)) << caller.Text();

    door->TypeCaller("\r");  // either side's Enter ends the pause
    ASSERT_TRUE(door->WaitFor([&] { return !caller.Contains(kPause); })) << caller.Text();
    ExpectScreensBack(callerBefore, localBefore, cursorRow, cursorCol);
    door->TypeCaller("Q\r");
    ASSERT_EQ(door->WaitExit(), 0);
    // The door left the sysop's terminal as it found it, shell and all.
    termios after{};
    ASSERT_EQ(tcgetattr(door->localPty().slave(), &after), 0);
    EXPECT_EQ(TermiosDifference(door->localTermiosAtStart(), after), "");
}

TEST_F(SysopConsole, ShellFromInsideAChatComesBackToTheChat) {
    Start();
    const std::vector<std::string> menuCaller = Picture(door->caller());
    const std::vector<std::string> menuLocal = Picture(door->local());
    const int menuRow = door->caller().CursorRow(), menuCol = door->caller().CursorCol();

    door->TypeLocal(kF10);
    ASSERT_TRUE(door->WaitForCaller("Sysop CHAT active at ")) << door->caller().Text();
    door->TypeCaller("before the shell\r");
    ASSERT_TRUE(door->WaitFor([&] { return door->local().Row(3) == "before the shell"; }))
        << door->local().Text();
    const std::vector<std::string> chatCaller = Picture(door->caller());
    const std::vector<std::string> chatLocal = Picture(door->local());
    const int chatRow = door->caller().CursorRow(), chatCol = door->caller().CursorCol();

    const size_t localMark = door->localBytes().size();
    door->TypeLocal(kF5);
    ASSERT_TRUE(door->WaitFor([&] {
        return door->localBytes().find("sysop-shell$ ", localMark) != std::string::npos;
    })) << door->local().Text();
    door->TypeLocal("exit\r");
    ASSERT_TRUE(door->WaitForCaller("I'm back. Thanks for waiting!")) << door->caller().Text();
    ASSERT_TRUE(door->WaitForCaller(kPause)) << door->caller().Text();
    door->TypeLocal("\r");
    ExpectScreensBack(chatCaller, chatLocal, chatRow, chatCol);

    // The chat goes on where it was, then ends as usual and gives the menu back.
    door->TypeLocal("after the shell\r");
    ASSERT_TRUE(door->WaitFor([&] { return door->caller().Row(4) == "after the shell"; }))
        << door->caller().Text();
    door->TypeLocal("\x1b");
    ASSERT_TRUE(door->WaitForCaller(kPause)) << door->caller().Text();
    door->TypeCaller("\r");
    ASSERT_TRUE(door->WaitFor([&] { return !door->caller().Contains(kPause); })) << door->caller().Text();
    ExpectScreensBack(menuCaller, menuLocal, menuRow, menuCol);
    door->TypeCaller("Q\r");
    EXPECT_EQ(door->WaitExit(), 0);
}

class SysopConsoleEndKey : public SysopConsole, public ::testing::WithParamInterface<KeyForm> {};

TEST_P(SysopConsoleEndKey, EndsTheDoorWithGoodbyeAndTheDropFileWrittenBack) {
    Start();
    // The same key from the caller's terminal is no sysop key: only its printable bytes
    // reach the answer.
    door->TypeCaller(kF8);
    ASSERT_TRUE(door->WaitFor([&] { return door->caller().Row(4).ends_with("WHICH?(Q to quit)[19~"); }))
        << door->caller().Text();
    EXPECT_FALSE(door->Exited());

    door->TypeLocal(GetParam().keys);
    ASSERT_EQ(door->WaitExit(), 0);
    Screen& caller = door->caller();
    const int thanks = caller.FindRow("Thank you for using Lanternhall");
    ASSERT_NE(thanks, 0) << caller.Text();
    EXPECT_EQ(caller.FindRow("Please wait while Lanternhall Test BBS reloads."), thanks + 2)
        << caller.Text();
    // The title is in its own colour inside the yellow line.
    const int title = static_cast<int>(caller.Row(thanks).find("Lanternhall")) + 1;
    EXPECT_EQ(caller.At(thanks, title - 2).fg, 3);  // yellow: brown, bold
    EXPECT_EQ(caller.At(thanks, title).fg, 1);      // light red: red, bold
    EXPECT_EQ(Count(door->callerBytes(), kPrompt), 1u);

    std::vector<std::string> after = DropLines();
    ASSERT_EQ(after.size(), 52u);
    EXPECT_TRUE(after[18] == "47" || after[18] == "46") << after[18];  // minutes left
    EXPECT_EQ(after[16], "01-05-95");  // the BBS's "01/05/95", rewritten
}

INSTANTIATE_TEST_SUITE_P(Keys, SysopConsoleEndKey,
                         ::testing::Values(KeyForm{"F8", kF8}, KeyForm{"CtrlA8", "\x01" "8"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hw::e2e
