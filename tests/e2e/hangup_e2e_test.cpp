// Hang-ups while the door waits for a child program (the sysop's shell, a menu entry) and at
// random moments of a call: the real lhall on two ptys, ended by the host's signal or by the
// caller's line closing. Each case checks what a BBS host needs: the door is gone within 2 s,
// the drop file is the old or the complete new one, the sysop's terminal is as it was, and
// no process the door started is left. The test process is a child subreaper, so whatever
// the door leaves behind comes to it and is seen.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/door_harness.h"
#include "tests/support/temp_dir.h"

namespace hw::e2e {
namespace {

constexpr std::string_view kPrompt = "WHICH?(Q to quit)";
constexpr std::string_view kF5 = "\x1b[15~";
constexpr std::string_view kF10 = "\x1b[21~";
constexpr auto kHostBudget = 2000ms;

// Entry 1 ignores the hang-up; entry 2 is a child door that writes the same drop file back
// when it gets one, a little after it (taking the door's SIGTERM that follows as a door that
// is busy writing back does, so a loaded machine does not cut it short before the SIGKILL);
// entry 3 is a plain long program; entry 4 leaves a job running when it returns; entry 5
// runs with a job that ignores the hang-up.
constexpr std::string_view kMenuList =
    "Stubborn\r\n"
    "echo $$ > started; trap '' HUP; sleep 60\r\n"
    "Child door\r\n"
    "echo $$ > started; trap 'trap \"\" TERM; sleep 0.2; printf \"child\\r\\n\" > c.tmp; mv c.tmp DOOR.SYS; "
    "echo done > child-done; exit 0' HUP; while :; do sleep 0.05; done\r\n"
    "Plain\r\n"
    "echo $$ > started; sleep 60\r\n"
    "Leaves a job\r\n"
    "sleep 60 > /dev/null 2>&1 & echo $$ > started\r\n"
    "With a job\r\n"
    "nohup sleep 60 > /dev/null 2>&1 & echo $$ > started; sleep 60\r\n";

enum class HangUp { kSignalHup, kSignalTerm, kLineClosed };

const char* Name(HangUp h) {
    switch (h) {
        case HangUp::kSignalHup: return "SIGHUP";
        case HangUp::kSignalTerm: return "SIGTERM";
        case HangUp::kLineClosed: return "line closed";
    }
    return "?";
}

// The test process's own children (the door, and whatever it left that came here).
std::vector<pid_t> OwnChildren() { return ChildrenOf(::getpid()); }

class HangupTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
        WriteDoorFiles(dir.path(), DoorSysLines());
        before = FileLines(dir.File("DOOR.SYS"));
        dir.Write("LHALL.CFG", "Lanternhall\r\naccess\r\nlist\r\nfile\r\n0\r\n");
        dir.Write("LHALL.DAT", kMenuList);
    }
    void TearDown() override { EndLeftovers(); }

    // Anything still here is a fault already reported; it must not outlive the case. The
    // children of one killed come here in turn.
    void EndLeftovers() {
        for (int pass = 0; pass < 100; ++pass) {
            const std::vector<pid_t> left = OwnChildren();
            if (left.empty()) return;
            for (pid_t pid : left) ::kill(pid, SIGKILL);
            while (::waitpid(-1, nullptr, WNOHANG) > 0) {
            }
            ::usleep(2'000);
        }
    }

    // Starts the door; without controllingTerminal as a BBS daemon does, so the kernel's
    // hang-up of the terminal's end does nothing for the door's children.
    void Start(bool controllingTerminal = true) {
        DoorOptions options;
        options.controllingTerminal = controllingTerminal;
        options.args = {"DOOR.CFG"};
        options.env = {{"SHELL", "/bin/sh"}, {"PS1", "sysop-shell$ "}, {"ENV", ""}};
        door.emplace(dir.path(), options);
        ASSERT_TRUE(door->WaitForCaller(kPrompt)) << door->caller().Text();
    }

    // Opens the sysop's shell and waits for its prompt.
    void OpenShell() {
        const size_t mark = door->localBytes().size();
        door->TypeLocal(kF5);
        ASSERT_TRUE(door->WaitFor([&] {
            return door->localBytes().find("sysop-shell$ ", mark) != std::string::npos;
        })) << door->local().Text();
    }

    // Waits until name exists in the door's directory. The harness's wait looks again at
    // each output of the door; a file needs looking at between outputs too.
    bool AwaitFile(const std::string& name) {
        const auto until = std::chrono::steady_clock::now() + kDeadline;
        const auto exists = [&] { return std::filesystem::exists(dir.File(name)); };
        while (!door->WaitFor(exists, 10ms)) {
            if (door->Exited() || std::chrono::steady_clock::now() > until) return false;
        }
        return true;
    }

    // Chooses entry n and waits until its command line runs.
    void RunEntry(int n) {
        door->TypeCaller(std::to_string(n) + "\r");
        ASSERT_TRUE(AwaitFile("started")) << door->caller().Text();
    }

    void Hang(HangUp how) {
        hungUpAt = std::chrono::steady_clock::now();
        if (how == HangUp::kLineClosed) door->HangUpCaller();
        if (how == HangUp::kSignalHup) ::kill(door->pid(), SIGHUP);
        if (how == HangUp::kSignalTerm) ::kill(door->pid(), SIGTERM);
    }

    // The door ended within the host's budget after the hang-up.
    void ExpectGoneInTime() {
        ASSERT_TRUE(door->WaitExit(5s).has_value()) << "still running 5 s after the hang-up";
        const auto took = std::chrono::steady_clock::now() - hungUpAt;
        EXPECT_LT(took, kHostBudget)
            << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
    }

    // No process of the door's is left: whatever it left came to this process, and must be
    // gone (reaped here) within a short bound. Returns when the last one was seen gone.
    std::optional<std::chrono::steady_clock::time_point> ExpectNothingLeft() {
        const auto until = std::chrono::steady_clock::now() + 1s;
        std::vector<pid_t> left;
        do {
            while (::waitpid(-1, nullptr, WNOHANG) > 0) {
            }
            left = OwnChildren();
            if (left.empty()) return std::chrono::steady_clock::now();
            ::usleep(2'000);
        } while (std::chrono::steady_clock::now() < until);
        std::string names;
        for (pid_t pid : left) {
            std::ifstream cmd("/proc/" + std::to_string(pid) + "/cmdline");
            std::string text;
            std::getline(cmd, text);
            names += std::to_string(pid) + ":" + text + " ";
        }
        ADD_FAILURE() << "left running: " << names;
        EndLeftovers();
        return std::nullopt;
    }

    // The drop file is the BBS's as it was, or the door's complete write-back.
    void ExpectDropFileWhole(bool mustBeNew) {
        const std::vector<std::string> after = FileLines(dir.File("DOOR.SYS"));
        if (!mustBeNew && after == before) return;
        ASSERT_EQ(after.size(), 52u);
        for (size_t i = 0; i < after.size(); ++i) {
            if (i == 18) continue;  // the minutes left
            EXPECT_EQ(after[i], i == 16 ? "01-05-95" : before[i]) << "line " << i + 1;
        }
    }

    void ExpectTerminalRestored() {
        termios after{};
        ASSERT_EQ(::tcgetattr(door->localPty().slave(), &after), 0);
        EXPECT_EQ(TermiosDifference(door->localTermiosAtStart(), after), "");
    }

    void ExpectHostsNeedsMet() {
        ExpectGoneInTime();
        ExpectDropFileWhole(true);
        ExpectTerminalRestored();
        ExpectNothingLeft();
    }

    test::TempDir dir;
    std::vector<std::string> before;
    std::optional<DoorRun> door;
    std::chrono::steady_clock::time_point hungUpAt;
};

TEST_F(HangupTest, DuringTheSysopsShellTheShellEndsAndTheDoorWritesBack) {
    for (HangUp how : {HangUp::kSignalHup, HangUp::kSignalTerm, HangUp::kLineClosed}) {
        SCOPED_TRACE(Name(how));
        std::filesystem::remove(dir.File("DOOR.SYS"));
        WriteDoorFiles(dir.path(), DoorSysLines());
        Start();
        OpenShell();
        Hang(how);
        ExpectHostsNeedsMet();
        door.reset();
    }
}

TEST_F(HangupTest, DuringTheShellAJobThatIgnoresTheHangupIsEndedToo) {
    Start();
    OpenShell();
    // The shell and its job both ignore SIGHUP; an interactive shell ignores SIGTERM too.
    door->TypeLocal("trap '' HUP; sleep 60 & echo $! > job; sleep 60\r");
    ASSERT_TRUE(AwaitFile("job")) << door->local().Text();
    Hang(HangUp::kSignalHup);
    ExpectHostsNeedsMet();
}

TEST_F(HangupTest, DuringAMenuEntryThatIgnoresTheHangup) {
    for (HangUp how : {HangUp::kSignalHup, HangUp::kLineClosed}) {
        SCOPED_TRACE(Name(how));
        std::filesystem::remove(dir.File("started"));
        WriteDoorFiles(dir.path(), DoorSysLines());
        Start();
        RunEntry(1);
        Hang(how);
        ExpectHostsNeedsMet();
        door.reset();
    }
}

TEST_F(HangupTest, AChildDoorWritesItsDropFileBackBeforeTheMenuDoes) {
    Start();
    RunEntry(2);
    Hang(HangUp::kLineClosed);
    ExpectGoneInTime();
    EXPECT_TRUE(std::filesystem::exists(dir.File("child-done"))) << "the child door was cut short";
    // Written after the child's, the menu's write-back is the one left.
    ExpectDropFileWhole(true);
    ExpectNothingLeft();
}

// Started as from a BBS daemon, the door has no controlling terminal whose end would hang
// its children up: the door itself must see that nothing it started outlives it, however
// deep (the shell's jobs, the programs an entry's shell forks) and whatever they ignore.
TEST_F(HangupTest, KilledOutrightTheDoorTakesItsChildrenWithIt) {
    struct Case {
        const char* name;
        int entry;            // 0: the sysop's shell
        const char* typed;    // typed at the shell's prompt
    };
    for (const Case& c : {Case{"shell", 0, ""},
                          Case{"shell's jobs", 0, "trap '' HUP; sleep 60 & sleep 60\r"},
                          Case{"entry", 3, ""}, Case{"entry ignoring the hang-up", 1, ""},
                          Case{"entry with a job ignoring the hang-up", 5, ""}}) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(dir.File("started"));
        Start(false);
        if (c.entry == 0) {
            OpenShell();
            door->TypeLocal(c.typed);
        } else {
            RunEntry(c.entry);
        }
        if (c.entry != 0 || *c.typed != 0) {
            // The program the shell forks is running before the kill: no race spares it.
            const auto sleeping = [&] { return TreeRuns(door->pid(), "sleep"); };
            const auto until = std::chrono::steady_clock::now() + kDeadline;
            while (!door->WaitFor(sleeping, 10ms)) ASSERT_LT(std::chrono::steady_clock::now(), until);
        }
        const auto killedAt = std::chrono::steady_clock::now();
        ::kill(door->pid(), SIGKILL);
        ASSERT_EQ(door->WaitExit(), 128 + SIGKILL);
        const auto goneAt = ExpectNothingLeft();
        if (!goneAt) continue;
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(*goneAt - killedAt);
        RecordProperty(std::string("gone_ms_") + std::to_string(c.entry) + (*c.typed ? "_jobs" : ""),
                       static_cast<int>(took.count()));
        std::cout << "[ measure ] " << c.name << ": every process gone " << took.count()
                  << " ms after the SIGKILL\n";
        door.reset();
    }
}

// A menu entry, or the sysop's shell, that returns leaving a job running: the job ends with
// it, before the menu is back, and nothing is left when the call ends.
TEST_F(HangupTest, WhatAnEntryOrTheShellLeftRunningEndsWithIt) {
    for (const bool shell : {false, true}) {
        SCOPED_TRACE(shell ? "shell" : "entry");
        std::filesystem::remove(dir.File("started"));
        Start(false);
        const size_t mark = door->localBytes().size();
        if (shell) {
            OpenShell();
            door->TypeLocal("sleep 60 > /dev/null 2>&1 & echo $$ > started; exit\r");
        } else {
            RunEntry(4);
        }
        // The door is back (the shell's greeting, the menu's prompt drawn anew) with no sleep
        // below it.
        const std::string_view back = shell ? std::string_view("Thanks for waiting!") : kPrompt;
        ASSERT_TRUE(door->WaitFor([&] { return door->localBytes().find(back, mark) != std::string::npos; }))
            << door->local().Text();
        EXPECT_FALSE(TreeRuns(door->pid(), "sleep"));
        std::vector<pid_t> others;
        for (const pid_t pid : OwnChildren())
            if (pid != door->pid()) others.push_back(pid);
        std::string named;
        for (const pid_t pid : others) {
            std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
            std::string line;
            std::getline(stat, line);
            named += " [" + line + "]";
        }
        EXPECT_TRUE(others.empty()) << "a job went to another process when the entry ended:" << named;
        if (shell) {
            const size_t greeted = door->localBytes().size();
            door->TypeLocal("\r");
            ASSERT_TRUE(door->WaitFor([&] { return door->localBytes().find(kPrompt, greeted) != std::string::npos; }))
                << door->local().Text();
        }
        door->TypeCaller("Q\r");
        ASSERT_EQ(door->WaitExit(), 0);
        ExpectNothingLeft();
        door.reset();
    }
}

// Hang-ups at random moments of output, input, chat, the shell and a menu entry. The seed is
// printed with any failure so a run can be repeated.
TEST_F(HangupTest, AtRandomMomentsNothingIsLostAndNobodyIsLeft) {
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    enum Phase { kOutput, kInput, kChat, kShell, kEntry, kPhases };
    const char* names[] = {"output", "input", "chat", "shell", "entry"};
    for (int round = 0; round < 2; ++round) {
        for (int phase = 0; phase < kPhases; ++phase) {
            const auto how = static_cast<HangUp>(random() % 3);
            const int delayMs = static_cast<int>(random() % 150);
            SCOPED_TRACE(std::string(names[phase]) + ", " + Name(how) + " after " +
                         std::to_string(delayMs) + " ms");
            std::filesystem::remove(dir.File("started"));
            WriteDoorFiles(dir.path(), DoorSysLines());
            DoorOptions options;
            options.args = {"DOOR.CFG"};
            options.env = {{"SHELL", "/bin/sh"}, {"PS1", "sysop-shell$ "}, {"ENV", ""}};
            door.emplace(dir.path(), options);
            if (phase != kOutput) {
                ASSERT_TRUE(door->WaitForCaller(kPrompt)) << door->caller().Text();
            } else {
                // From the first byte on the line: a caller gone before the door opened it
                // is a line that does not open, the error trap's to show (for two seconds).
                ASSERT_TRUE(door->WaitFor([&] { return !door->callerBytes().empty(); }));
            }
            if (phase == kInput) door->TypeCaller("12");
            if (phase == kChat) door->TypeLocal(kF10);
            if (phase == kShell) door->TypeLocal(kF5);
            if (phase == kEntry) door->TypeCaller(std::to_string(1 + random() % 3) + "\r");
            // The moment falls anywhere in what the door is doing: the wait pumps both
            // screens meanwhile, and ends early only if the door has already gone.
            door->WaitFor([] { return false; }, std::chrono::milliseconds(delayMs));
            ASSERT_FALSE(door->Exited()) << door->caller().Text();
            Hang(how);
            ExpectGoneInTime();
            ExpectDropFileWhole(false);
            ExpectTerminalRestored();
            ExpectNothingLeft();
            door.reset();
        }
    }
}

}  // namespace
}  // namespace hw::e2e
