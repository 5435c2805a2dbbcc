// command_line — what start-up reads from its command line and from line 1 of the door
// configuration file: the switches, the configuration path and the drop-file path with its
// environment markers replaced. Pure text work; opens nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/core/environment.h"

namespace hw {

struct CommandLine {
    std::string line;        ///< the whole line: leading blanks removed, a-z upper-cased
    std::string configPath;  ///< the first word, trimmed; empty when none was given
    std::string configPathAsGiven;  ///< the same with its letters as typed, for opening it
    /// The first word is the drop file itself, not a door configuration file (IsDropFileName).
    bool dropFileNamed{false};
    bool local{false};       ///< "LOCAL" in the line, outside a drop file's path (MentionsLocal)
    bool fossil{false};      ///< "/FD" after the first word
    int16_t irq{0};
    /// The value of a "--line=" word (the caller's line, named as HNGWRK_COM<n> names one);
    /// empty when none. The word is no part of the path or of the switches.
    std::string lineOption;
};

/// The word that names the caller's line on the command line: "--line=<line>".
inline constexpr std::string_view kLineOptionPrefix = "--line=";

/// The program's arguments as one line, joined with blanks.
std::string JoinArguments(const std::vector<std::string>& args);

/// True when the last component of path (after the last "/" or "\\"), ignoring letter
/// case, is exactly the name of a drop file the door reads by itself: DOOR.SYS, DOOR32.SYS,
/// DORINFO<x>.DEF, CALLINFO.BBS, SFDOORS.DAT, USERINFO.DAT, TRIBBS.SYS, PCBOARD.SYS,
/// USERS.SYS, CHAIN.TXT or BBSDEV.DRP. GTUSER.BBS is not one: its port and node come from
/// the door configuration file.
bool IsDropFileName(std::string_view path);

/// The local-test rule on an upper-cased command line: "LOCAL" anywhere, except inside a
/// first word that is a drop file's path (/usr/local/...) and inside a "--line=" word.
bool MentionsLocal(std::string_view upperLine);

/// Reads the switches. "LOCAL" and "%IRQ%" count anywhere (LOCAL as MentionsLocal says); "/"
/// switches only after the first word, whose slashes are directories. A "--line=" word is
/// taken out first, wherever it stands. The IRQ is looked at only when there is such a
/// "/" or a "*" anywhere: with "%IRQ%" it is the value of the variable IRQ, else the value of
/// the two characters after that first "/" (with "*" and no "/", of the first two characters
/// of the line). A value that does not fit 16 bits is RuntimeError 6 at location.
CommandLine ParseCommandLine(std::string_view raw, const EnvLookup& env, int16_t location);

/// The drop file a door is started with directly: the first word when it is a drop file's
/// path (the format chosen by its name), or, with no words at all, the file the variable
/// BBSDEV_DRP names (read as BBSDEV.DRP whatever its name). nullopt otherwise: the first
/// word is a door configuration file, or LOCAL, or there is none.
struct NamedDropFile {
    std::string path;             ///< as given, letter case kept
    bool bbsdevFromEnvironment{false};
};
std::optional<NamedDropFile> DropFileNamed(const CommandLine& cl, const EnvLookup& env);

/// Line 1 of the configuration file as the drop-file path: trimmed, upper-cased, then the
/// first "%PCBDRIVE%", "%PCBDIR%", "%PCBNODE%" and "%WCNODEID%" each replaced by the
/// variable's value (not upper-cased).
struct DropPath {
    std::string upper;    ///< the path the record keeps
    std::string asGiven;  ///< the same with the letters as the sysop wrote them
};
DropPath MakeDropPath(std::string_view line1, const EnvLookup& env);

}  // namespace hw
