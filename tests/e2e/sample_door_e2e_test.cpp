// The sample door as a caller meets it from the demo menu: the real lhall on two ptys runs
// the shipped examples' entry, which starts the real sampledoor in its own directory on the
// same caller line; the caller's terminal answers the graphics probe as a terminal does.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/door_harness.h"
#include "tests/support/temp_dir.h"

#ifndef HW_EXAMPLES_DIR
#error "HW_EXAMPLES_DIR must name the examples directory"
#endif
#ifndef HW_SAMPLEDOOR_DIR
#error "HW_SAMPLEDOOR_DIR must name the directory of the built sampledoor"
#endif

namespace hw::e2e {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kMenuPrompt = "WHICH?(Q to quit)";
constexpr std::string_view kDoorPrompt = "Your choice?";
constexpr std::string_view kPause = "Press <ENTER> to Continue";
constexpr std::string_view kProbe = "\x1b[6n";

size_t Count(std::string_view haystack, std::string_view needle) {
    size_t n = 0;
    for (size_t at = haystack.find(needle); at != std::string_view::npos;
         at = haystack.find(needle, at + 1))
        ++n;
    return n;
}

// Waits until the caller's screen shows every one of texts at once.
bool WaitForScreen(DoorRun& door, std::initializer_list<std::string_view> texts) {
    return door.WaitFor([&] {
        for (std::string_view t : texts)
            if (!door.caller().Contains(t)) return false;
        return true;
    });
}

// A BBS node directory made of the shipped demo: the menu's files, the sample door's
// directory, and a drop file its door configuration names by its full path.
class SampleDoorFromTheMenu : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path examples = HW_EXAMPLES_DIR;
        for (const char* name : {"LHALL.CFG", "LHALL.DAT", "show.sh"})
            fs::copy_file(examples / name, dir.path() / name);
        fs::create_directory(dir.path() / "sampledoor");
        for (const char* name :
             {"run.sh", "SAMPLE.TXT", "SAMPLE.ANS", "SAMPLE.BUL", "SAMPLE.TOP"})
            fs::copy_file(examples / "sampledoor" / name, dir.path() / "sampledoor" / name);
        WriteDoorFiles(dir.path(), DoorSysLines(), dir.File("DOOR.SYS"));
    }

    DoorOptions Options() const {
        DoorOptions o;
        o.args = {"DOOR.CFG"};
        o.env["HW_BIN_DIR"] = HW_SAMPLEDOOR_DIR;
        return o;
    }

    test::TempDir dir;
};

TEST_F(SampleDoorFromTheMenu, CallerSeesEveryScreenAndComesBackToTheMenu) {
    DoorRun door(dir.path(), Options());
    const Screen& caller = door.caller();
    ASSERT_TRUE(WaitForScreen(door, {kMenuPrompt})) << caller.Text();
    ASSERT_EQ(caller.Row(1), " 1 The sample door (kit services)");
    door.TypeCaller("1\r");

    // The drop file says nothing of the terminal to this door; only the probe's answer,
    // given by the caller's terminal, makes the caller an ANSI caller.
    ASSERT_TRUE(WaitForScreen(door, {"Hello, Jane!", kPause})) << caller.Text();
    EXPECT_EQ(Count(door.callerBytes(), kProbe), 1u);  // answered at once: no second probe
    EXPECT_EQ(caller.FindRow("Welcome to the Sample Door, a tour of the Hingework kit."), 2)
        << caller.Text();
    // "@Sample Door@" is the door's own colour code: light cyan.
    const Screen::Cell cyan = caller.At(2, static_cast<int>(caller.Row(2).find("Sample")) + 1);
    EXPECT_EQ(cyan.fg, 6);
    EXPECT_TRUE(cyan.bold);
    EXPECT_EQ(caller.FindRow("Hello, Jane!"), 4);
    // Meanwhile the sysop's console is the child door's (its status line comes before the
    // text, and the caller may see the text before the sysop does: both are waited for).
    EXPECT_TRUE(door.WaitFor([&] {
        return door.local().Contains("Sample Door v1.0") && door.local().Contains("Hello, Jane!");
    })) << door.local().Text();
    door.TypeCaller("\r");

    // 1: the news, 21 lines and the pause, then the rest and a closing pause.
    ASSERT_TRUE(WaitForScreen(door, {kDoorPrompt})) << caller.Text();
    door.TypeCaller("1");
    const std::vector<std::string> news = FileLines(dir.path() / "sampledoor" / "SAMPLE.TXT");
    ASSERT_EQ(news.size(), 36u);
    ASSERT_TRUE(WaitForScreen(door, {news[20], "Press (ENTER) to Continue or (E) to Exit"}))
        << caller.Text();
    for (int row = 1; row <= 21; ++row) EXPECT_EQ(caller.Row(row), news[row - 1]) << "row " << row;
    door.TypeCaller("\r");
    ASSERT_TRUE(WaitForScreen(door, {news.back(), kPause})) << caller.Text();
    for (int row = 1; row <= 15; ++row)
        EXPECT_EQ(caller.Row(row), news[20 + row]) << "row " << row;
    door.TypeCaller("\r");

    // 2: the title screen, sent as it stands: its own positions and colours.
    ASSERT_TRUE(WaitForScreen(door, {kDoorPrompt})) << caller.Text();
    door.TypeCaller("2");
    ASSERT_TRUE(WaitForScreen(door, {"S A M P L E   D O O R", kPause})) << caller.Text();
    EXPECT_FALSE(caller.Contains("needs a terminal that takes ANSI"));
    EXPECT_EQ(caller.Row(6).find("S A M P L E"), 28u) << caller.Text();  // ESC[6;29H
    const Screen::Cell yellow = caller.At(6, 29);
    EXPECT_EQ(yellow.fg, 3);
    EXPECT_TRUE(yellow.bold);
    EXPECT_EQ(caller.FindRow("a tour of the Hingework door kit"), 8);
    door.TypeCaller("\r");

    // 3: the Top Ten offer, answered with Enter, then the list the pointer file names.
    ASSERT_TRUE(WaitForScreen(door, {kDoorPrompt})) << caller.Text();
    door.TypeCaller("3");
    ASSERT_TRUE(WaitForScreen(door, {"Would you like to see the Top Ten List? [Y/n] >"}))
        << caller.Text();
    EXPECT_EQ(caller.FindRow("Would you like to see the Top Ten List?"), 11);
    door.TypeCaller("\r");
    const std::vector<std::string> list = FileLines(dir.path() / "sampledoor" / "SAMPLE.TOP");
    ASSERT_EQ(list.size(), 14u);
    ASSERT_TRUE(WaitForScreen(door, {list.back(), kPause})) << caller.Text();
    for (int row = 1; row <= 14; ++row) EXPECT_EQ(caller.Row(row), list[row - 1]) << "row " << row;
    const Screen::Cell second = caller.At(5, static_cast<int>(caller.Row(5).find("Sam")) + 1);
    EXPECT_EQ(second.fg, 6);  // the places after the first: light cyan
    EXPECT_TRUE(second.bold);
    door.TypeCaller("\r");

    // Q: the door says goodbye, writes the drop file back and ends; the menu comes back.
    ASSERT_TRUE(WaitForScreen(door, {kDoorPrompt})) << caller.Text();
    door.TypeCaller("q");
    ASSERT_TRUE(door.WaitFor([&] { return Count(door.callerBytes(), kMenuPrompt) == 2; }))
        << caller.Text();
    const size_t goodbye = door.callerBytes().find("Thank you for using ");
    ASSERT_NE(goodbye, std::string::npos);
    EXPECT_LT(goodbye, door.callerBytes().rfind(kMenuPrompt));
    ASSERT_TRUE(WaitForScreen(door, {kMenuPrompt, " 4 About this machine"})) << caller.Text();
    EXPECT_EQ(caller.Row(1), " 1 The sample door (kit services)");
    ASSERT_TRUE(door.WaitForLocal("Lanternhall v1.2")) << door.local().Text();
    EXPECT_EQ(door.local().Row(1), " 1 The sample door (kit services)");

    door.TypeCaller("Q\r");
    EXPECT_EQ(door.WaitExit(), 0);
    // Neither program met a fault, and the drop file is whole after both wrote it back.
    EXPECT_FALSE(fs::exists(dir.path() / "HNGWRK.ERR"));
    EXPECT_FALSE(fs::exists(dir.path() / "sampledoor" / "HNGWRK.ERR"));
    EXPECT_EQ(FileLines(dir.File("DOOR.SYS")).size(), 52u);
}

// The sysop tries the door at the console: a terminal sends "2" and Enter together, and the
// Enter, which came with the answer, must not break the title screen off.
TEST_F(SampleDoorFromTheMenu, LocalTitleScreenIsDrawnWhenItsChoiceComesWithEnter) {
    DoorOptions o = Options();
    o.args = {"LOCAL"};
    o.callerLine = false;
    DoorRun door(dir.path(), o);
    ASSERT_TRUE(door.WaitForLocal(kMenuPrompt)) << door.local().Text();
    door.TypeLocal("1\r");
    ASSERT_TRUE(door.WaitForLocal(kPause)) << door.local().Text();
    door.TypeLocal("\r");
    ASSERT_TRUE(door.WaitForLocal(kDoorPrompt)) << door.local().Text();
    door.TypeLocal("2\r");
    ASSERT_TRUE(door.WaitFor([&] {
        return door.local().Contains("S A M P L E   D O O R") && door.local().Contains(kPause);
    })) << door.local().Text();
    door.TypeLocal("\r");
    ASSERT_TRUE(door.WaitForLocal(kDoorPrompt)) << door.local().Text();
    door.TypeLocal("q");
    ASSERT_TRUE(door.WaitForLocal(kMenuPrompt)) << door.local().Text();
    door.TypeLocal("q\r");
    EXPECT_EQ(door.WaitExit(), 0);
}

}  // namespace
}  // namespace hw::e2e
