// command_line — what start-up reads from its command line and from line 1 of the door
// configuration file: the switches, the configuration path and the drop-file path with its
// environment markers replaced. Pure text work; opens nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/core/environment.h"

namespace hw {

struct CommandLine {
    std::string line;        ///< the whole line: leading blanks removed, a-z upper-cased
    std::string configPath;  ///< the first word, trimmed; empty when none was given
    std::string configPathAsGiven;  ///< the same with its letters as typed, for opening it
    bool local{false};       ///< "LOCAL" anywhere in the line
    bool fossil{false};      ///< "/FD" after the first word
    int16_t irq{0};
};

/// The program's arguments as one line, joined with blanks.
std::string JoinArguments(const std::vector<std::string>& args);

/// Reads the switches. "LOCAL" and "%IRQ%" count anywhere; "/" switches only after the
/// first word, whose slashes are directories. The IRQ is looked at only when there is such a
/// "/" or a "*" anywhere: with "%IRQ%" it is the value of the variable IRQ, else the value of
/// the two characters after that first "/" (with "*" and no "/", of the first two characters
/// of the line). A value that does not fit 16 bits is RuntimeError 6 at location.
CommandLine ParseCommandLine(std::string_view raw, const EnvLookup& env, int16_t location);

/// Line 1 of the configuration file as the drop-file path: trimmed, upper-cased, then the
/// first "%PCBDRIVE%", "%PCBDIR%", "%PCBNODE%" and "%WCNODEID%" each replaced by the
/// variable's value (not upper-cased).
struct DropPath {
    std::string upper;    ///< the path the record keeps
    std::string asGiven;  ///< the same with the letters as the sysop wrote them
};
DropPath MakeDropPath(std::string_view line1, const EnvLookup& env);

}  // namespace hw
