// The door arguments the menu hands a child door.
#include "app/child_program.h"

#include <gtest/gtest.h>

namespace lhall {
namespace {

TEST(ChildDoorArguments, RelativeConfigurationPathBecomesAbsoluteUnlessThatChangesTheLine) {
    using Words = std::vector<std::string>;
    struct Case {
        Words args;
        std::string_view workDir;
        std::string_view want;
    };
    const Case kCases[] = {
        {{"DOOR.CFG", "/FD"}, "/bbs/node1", "/bbs/node1/DOOR.CFG /FD"},
        {{"cfg/Door.Cfg"}, "/bbs/node1/", "/bbs/node1/cfg/Door.Cfg"},  // letters as given
        {{"DOOR.CFG", "/N", "/FD"}, "/bbs", "/bbs/DOOR.CFG /N /FD"},
        {{"/etc/bbs/DOOR.CFG", "/FD"}, "/bbs", "/etc/bbs/DOOR.CFG /FD"},
        // Local test mode, whatever else the line holds.
        {{"LOCAL"}, "/bbs", "LOCAL"},
        {{"DOOR.CFG", "local"}, "/bbs", "LOCAL"},
        // The directory would add a switch, split the word or be expanded by the shell.
        {{"DOOR.CFG", "/FD"}, "/usr/local/bbs", "DOOR.CFG /FD"},
        {{"DOOR.CFG"}, "/srv/fdoors", "DOOR.CFG"},
        {{"DOOR.CFG"}, "/srv/bbs*1", "DOOR.CFG"},
        {{"DOOR.CFG"}, "/home/jane roe/bbs", "DOOR.CFG"},
        {{"DOOR.CFG"}, "/srv/node?", "DOOR.CFG"},
        {{"DOOR.CFG"}, "", "DOOR.CFG"},
        // No configuration path: the child reads the same nothing.
        {{}, "/bbs", ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.workDir) + " | " + (c.args.empty() ? "" : c.args[0]));
        EXPECT_EQ(ChildDoorArguments(c.args, c.workDir), c.want);
    }
}

// The drop file named directly travels the same way; a connection the menu made is handed
// over by its descriptor.
TEST(ChildDoorArguments, DropFileAndTheLineTheMenuConnected) {
    using Words = std::vector<std::string>;
    EXPECT_EQ(ChildDoorArguments(Words{"DOOR32.SYS"}, "/usr/local/bbs"), "/usr/local/bbs/DOOR32.SYS");
    EXPECT_EQ(ChildDoorArguments(Words{"DOOR32.SYS", "--line=tcp:127.0.0.1:7000"}, "/bbs", 5),
              "/bbs/DOOR32.SYS --line=fd:5");
    EXPECT_EQ(ChildDoorArguments(Words{"DOOR32.SYS", "--line=tcp:127.0.0.1:7000"}, "/bbs"),
              "/bbs/DOOR32.SYS --line=tcp:127.0.0.1:7000");
    EXPECT_EQ(ChildDoorArguments(Words{"--line=tcp:127.0.0.1:7000", "DOOR32.SYS", "/FD"}, "/bbs", 6),
              "/bbs/DOOR32.SYS /FD --line=fd:6");
}

}  // namespace
}  // namespace lhall
