// config_fuzz — arbitrary bytes as the door configuration file, and as the switches of the
// command line, through StartDoor and, when it returns, EndDoor. Start-up reads the file and
// the drop file it names, or ends the door with its message or the error trap; nothing else
// may escape, and no drop file is read or written outside the scratch directory.
//
// Input: the first line is the command line after the configuration path (at most 80
// bytes); the rest is DOOR.CFG. A first line starting with "#" has a driver that does not
// answer the open; one starting with "-" is a command line without any word. The scratch directory holds a well-formed drop file of every
// text format, under its usual name, for the configuration to point at.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kit/core/command_line.h"
#include "kit/core/hngwrk.h"
#include "tests/fuzz/fuzz_door.h"
#include "kit/core/session/end_door.h"
#include "kit/core/session/start_door.h"

namespace {

using namespace hw;

std::vector<std::pair<std::string, std::string>> gDropFiles;

std::string SourceFile(const std::string& relative) {
    std::ifstream in(std::string(HW_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The first line of the configuration file, where the drop-file path stands.
std::string_view FirstLine(std::string_view config) {
    return config.substr(0, config.find_first_of("\r\n\x1a"));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The markers of line 1 would otherwise bring in paths from this machine.
    for (const char* name : {"PCBDRIVE", "PCBDIR", "PCBNODE", "WCNODEID", "IRQ"}) ::unsetenv(name);
    const std::pair<const char*, const char*> files[] = {
        {"DOOR.SYS", "door_sys/remote_caller_crlf.sys"},
        {"CALLINFO.BBS", "callinfo_bbs/remote_caller.bbs"},
        {"DORINFO1.DEF", "dorinfo_def/remote_caller.def"},
        {"SFDOORS.DAT", "sfdoors_dat/remote_caller.dat"},
        {"USERINFO.DAT", "userinfo_dat/remote_caller.dat"},
        {"GTUSER.BBS", "gtuser_bbs/remote_caller.bbs"},
        {"TRIBBS.SYS", "tribbs_sys/blanks_kept.sys"},
    };
    for (const auto& [name, fixture] : files)
        gDropFiles.emplace_back(name, SourceFile(std::string("tests/fixtures/") + fixture));
    if (::chdir(fuzz::Scratch().path().c_str()) != 0) fuzz::Fail("cannot enter the scratch directory");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::size_t eol = bytes.find('\n');
    if (eol == std::string_view::npos || eol > 80) return 0;
    std::string_view switches = bytes.substr(0, eol);
    std::string_view config = bytes.substr(eol + 1);
    // Relative names only: the drop file is looked for, and written back, in the scratch
    // directory and nowhere else.
    if (FirstLine(config).find('/') != std::string_view::npos) return 0;
    if (switches.find('\0') != std::string_view::npos) return 0;  // no such program argument

    fuzz::Reset();
    for (const auto& [name, content] : gDropFiles) fuzz::Scratch().Write(name, content);
    fuzz::Scratch().Write("DOOR.CFG", config);

    bool driverSilent = false, noConfigPath = false;
    if (!switches.empty() && switches[0] == '#') {
        driverSilent = true;
        switches.remove_prefix(1);
    } else if (!switches.empty() && switches[0] == '-') {
        noConfigPath = true;
        switches.remove_prefix(1);
    }
    // The configuration path is always DOOR.CFG of the scratch directory, or none at all.
    std::vector<std::string> args;
    if (!noConfigPath) {
        args.emplace_back("DOOR.CFG");
        if (!switches.empty()) args.emplace_back(switches);
    }
    fuzz::FuzzDoor d(std::move(args));
    if (driverSilent) d.line.driverAnswer = 0;
    if (fuzz::Returns([&] { StartDoor(d.door); })) {
        if (!d.door.rec.localMode && !d.line.IsOpen()) fuzz::Fail("a remote door without its line");
        if (fuzz::Returns([&] { EndDoor(d.door, "N"); })) fuzz::Fail("EndDoor returned");
    }
    return 0;
}
