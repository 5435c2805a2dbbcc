// pcboard_fuzz_seeds — writes the starting inputs of the PCBOARD.SYS / USERS.SYS fuzz
// target into a directory: the test fixture's node read both ways, with and without a
// hang-up, the sysop's changes and PCBDAT, in the target's input layout.
#include <cstdio>
#include <fstream>
#include <string>

#include "tests/support/pcboard_fixture.h"

using namespace hw::test;

namespace {

const std::string kMark = "\n==\n";

std::string UserFile() {
    return ToString(OtherUserRecord(1)) + ToString(UserRecordBytes()) + ToString(OtherUserRecord(3));
}

std::string Input(std::string control, int16_t usersSysVersion) {
    std::string s = control + kMark + ToString(PcboardSysBytes()) + kMark +
                    PcboardDatText("C:\\BOARD\\USERS", "C:\\BOARD\\CALLER") + kMark + UserFile();
    if (usersSysVersion != 0) s += kMark + ToString(UsersSysBytes(usersSysVersion));
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
        return 2;
    }
    struct Seed {
        const char* name;
        std::string input;
    };
    const Seed seeds[] = {
        {"pcboard_exit", Input(std::string(1, '\0'), 0)},
        {"pcboard_hangup", Input("\x02", 0)},
        {"pcboard_sysop", Input("\x10\x05\xfb\x01\x02", 0)},
        {"pcboard_pcbdat", Input("\x08", 0)},
        {"pcboard_log_unopenable", Input("\x22", 0)},
        {"users1500_exit", Input("\x01", 1500)},
        {"users1500_hangup", Input("\x03", 1500)},
        {"users1420_exit", Input("\x11\x0f\xfb\x00\x00", 1420)},
        {"users1420_local_hangup", Input("\x07", 1420)},
    };
    for (const Seed& s : seeds) {
        std::ofstream out(std::string(argv[1]) + "/" + s.name, std::ios::binary);
        out << s.input;
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", s.name);
            return 1;
        }
    }
    return 0;
}
