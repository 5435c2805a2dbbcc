// process_command_test — a door program's own words before it starts: usage, version and
// its commands, and the door's command line left alone.
#include "kit/process/process_command.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/core/version.h"

namespace hw {
namespace {

// No code means the words were not a command and the door should start as usual.
struct Answer {
    std::optional<int> code;
    std::string shown;
};

// Captures the output through a pipe. It is read after the command has returned, so a text larger
// than the pipe's buffer would block the write for good.
Answer Ask(const std::vector<std::string>& args, const DoorProcessOptions& options) {
    int p[2];
    EXPECT_EQ(::pipe(p), 0);
    Answer a{RunProcessCommand(args, "numbers", options, p[1]), {}};
    ::close(p[1]);
    char buf[4096];
    ssize_t n;
    while ((n = ::read(p[0], buf, sizeof buf)) > 0) a.shown.append(buf, static_cast<size_t>(n));
    ::close(p[0]);
    // The loop above ends at end of file, which comes because the write end was closed before
    // reading.
    return a;
}

TEST(RunProcessCommand, AnswersHelpVersionAndTheDoorsCommandsAndNothingElse) {
    std::vector<std::string> ran;
    // The command's lambda holds a reference to ran, so ran has to outlive these options.
    const DoorProcessOptions own{
        .usage = "Usage: numbers DOOR.CFG\n",
        .version = "Numbers v1.0",
        .commands = {{"--scores", [&](const std::vector<std::string>& rest) -> std::optional<int> {
            ran = rest;
            return 3;
        }}}};
    const std::string kit(kKitNameAndVersion);
    struct Case {
        const char* name;
        std::vector<std::string> args;
        bool ownOptions;
        std::optional<int> code;
        std::string shown;  ///< the start of what is written
    };
    const Case cases[] = {
        {"--help, the kit's usage", {"--help"}, false, 0, "Usage: numbers DOOR.CFG [/FD]   run the door"},
        {"-h, the door's usage", {"-h"}, true, 0, "Usage: numbers DOOR.CFG\n"},
        {"--version, the program's name", {"--version"}, false, 0, "numbers (" + kit + ")\n"},
        {"--version, the door's", {"--version", "x"}, true, 0, "Numbers v1.0 (" + kit + ")\n"},
        {"a command of the door's", {"--scores", "7"}, true, 3, ""},
        {"that command unknown to another door", {"--scores"}, false, std::nullopt, ""},
        {"the door's configuration file", {"DOOR.CFG", "/FD"}, true, std::nullopt, ""},
        {"local mode", {"LOCAL"}, true, std::nullopt, ""},
        {"no words", {}, true, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Default options have no texts or commands of the door's own, so the answers come from
        // the kit and the program name "numbers".
        const Answer a = Ask(c.args, c.ownOptions ? own : DoorProcessOptions{});
        EXPECT_EQ(a.code, c.code);
        EXPECT_EQ(a.shown.substr(0, c.shown.size()), c.shown);
        // An empty prefix matches any text, so rows that expect silence need this second check.
        if (c.shown.empty()) {
            EXPECT_EQ(a.shown, "");
        }
    }
    // The handler got the words after its own name. The later "--scores" row has none, so running
    // the handler there by mistake would have emptied ran.
    EXPECT_EQ(ran, std::vector<std::string>{"7"});
}

}  // namespace
}  // namespace hw
