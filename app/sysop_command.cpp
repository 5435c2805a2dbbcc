// sysop_command — see the header. The check reads the configuration and the drop file
// with the kit's own readers on a door of its own (headless console, a line never opened,
// the error log pointed away), then looks at the caller's line without opening it.
#include "app/sysop_command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "app/attach_client.h"
#include "app/peer_address.h"
#include "kit/console/headless_console.h"
#include "kit/core/clock.h"
#include "kit/core/command_line.h"
#include "kit/core/config_file.h"
#include "kit/core/door.h"
#include "kit/core/errors.h"
#include "kit/core/files.h"
#include "kit/core/hngwrk.h"
#include "kit/core/numbers.h"
#include "kit/core/session/named_drop_file.h"
#include "kit/core/session/session.h"
#include "kit/core/version.h"
#include "kit/dropfiles/getsys.h"
#include "kit/dropfiles/open_drop_file.h"
#include "kit/serial/caller_line.h"
#include "kit/serial/caller_terminal.h"
#include "kit/serial/descriptor_line.h"
#include "kit/serial/line_settings.h"
#include "kit/serial/port_naming.h"
#include "kit/serial/stream_line.h"
#include "kit/serial/system_port.h"

namespace lhall {
namespace {

using hw::CallerRecord;
using hw::LineAddress;

// Supplies lhall's usage text and command table, and carries out the dry run behind --check. The
// dry run fills a door of its own from a configuration file or a directly named drop file, prints
// what was read, then works out the caller's line from the resulting record. Each stage relies on
// fields the one before it filled, so their order matters. A stage that cannot go on throws
// NotStarting, which Check turns, like the kit's own faults, into a printed reason and the result
// 1.
constexpr std::string_view kVersionLine = "Lanternhall v1.2";

// Why the door would not start; the check prints it and ends with 1.
struct NotStarting {
    // Printed straight after "lhall would not start: ", so it is worded as the rest of that line,
    // with no newline of its own.
    std::string reason;
};

std::string KindName(int16_t kind) {
    // The record keeps the kind as a plain number, so it may hold a value that is no listed kind;
    // the default branch answers those with "none".
    switch (static_cast<hw::DropFileKind>(kind)) {
        case hw::DropFileKind::PcboardSys: return "PCBOARD.SYS";
        case hw::DropFileKind::UsersSys: return "USERS.SYS";
        case hw::DropFileKind::DoorSys: return "DOOR.SYS";
        case hw::DropFileKind::CallinfoBbs: return "CALLINFO.BBS";
        case hw::DropFileKind::DorinfoDef: return "DORINFOx.DEF";
        case hw::DropFileKind::SfdoorsDat: return "SFDOORS.DAT";
        case hw::DropFileKind::UserinfoDat: return "USERINFO.DAT";
        case hw::DropFileKind::GtuserBbs: return "GTUSER.BBS";
        case hw::DropFileKind::TribbsSys: return "TRIBBS.SYS";
        case hw::DropFileKind::Door32Sys: return "DOOR32.SYS";
        case hw::DropFileKind::ChainTxt: return "CHAIN.TXT";
        case hw::DropFileKind::BbsdevDrp: return "BBSDEV.DRP";
        default: return "none";
    }
}

std::string Found(std::string_view asGiven, const std::string& onDisk) {
    // The comparison is exact, letter case included: "door.sys" found on disk as "DOOR.SYS" prints
    // as "door.sys (found as DOOR.SYS)", while an identical path prints once.
    return onDisk == asGiven ? std::string(asGiven) : std::string(asGiven) + " (found as " + onDisk + ")";
}

// What a descriptor is, in the words the sysop knows; throws NotStarting when the door
// could not use it.
void DescribeDescriptor(int fd, bool forReading, bool forWriting, TextOut& out) {
    // An unusable descriptor is turned away before anything is printed about it, so the steps
    // below can take it as open. The direction flags matter for standard input/output, where each
    // descriptor serves one way only.
    if (!hw::UsableLineDescriptor(fd, forReading, forWriting))
        throw NotStarting{"descriptor " + std::to_string(fd) + " is no usable line (" +
                          std::strerror(errno) + ")"};
    struct stat st {};
    fstat(fd, &st);
    out << "  descriptor " << fd << ": ";
    if (S_ISSOCK(st.st_mode)) {
        out << (hw::IsTcpSocket(fd) ? "TCP socket" : "socket (not TCP)") << ", peer " << PeerText(fd)
            << "\n";
    } else if (isatty(fd)) {
        // ttyname can return null even where isatty says yes, for instance when the terminal's
        // device has no name visible to this process.
        const char* name = ttyname(fd);
        out << "terminal " << (name ? name : "(unnamed)") << "\n";
    } else if (S_ISFIFO(st.st_mode)) {
        out << "pipe\n";
    } else {
        out << "character device\n";
    }
}

void CheckLine(const hw::Door& door, const hw::CommandLine& cl, TextOut& out,
               const hw::EnvLookup& env) {
    const CallerRecord& rec = door.rec;
    out << "Caller's line:\n";
    // Any one of the three signs makes the caller local, and this comes before --line is looked
    // at, so a local record needs no line even when one is named. Check has already refused
    // cl.local by the time it calls this.
    if (cl.local || rec.baudText == "LOCAL" || rec.localMode == 1) {
        out << "  none: a local caller (no line is opened)\n";
        return;
    }
    LineAddress address;
    // For these two formats the line is chosen from the handle in the record; the others go by the
    // port number.
    const bool namesHandle = rec.dropFileKind == static_cast<int16_t>(hw::DropFileKind::Door32Sys) ||
                             rec.dropFileKind == static_cast<int16_t>(hw::DropFileKind::BbsdevDrp);
    // The first source that applies wins: --line, then the drop file's handle, then its port
    // number together with /FD. A --line that names nothing is refused here, so that the reason
    // can quote the option instead of the port.
    if (!cl.lineOption.empty()) {
        address = hw::ParseLineName(cl.lineOption);
        if (address.kind == LineAddress::Kind::None)
            throw NotStarting{"--line=" + cl.lineOption + " names no line"};
        out << "  named by --line=" << cl.lineOption << "\n";
    } else if (namesHandle) {
        hw::CallerLineChoice choice = hw::ChooseDoor32Line(rec.commHandle, env);
        out << "  " << KindName(rec.dropFileKind) << " comm type " << rec.commType << ", handle "
            << rec.commHandle << ": " << choice.why << "\n";
        address = choice.address;
    } else {
        address = hw::ResolvePortName(rec.comPort, cl.fossil, env);
        out << "  port " << rec.comPort << (cl.fossil ? " with /FD" : " without /FD") << "\n";
    }
    const hw::CallerLineSettings settings = hw::CallerLineSettingsFrom(env);
    // Each case of the switch either fills this or throws, so the telnet line printed after it
    // always has a text.
    std::string telnet;
    switch (address.kind) {
        case LineAddress::Kind::None:
            throw NotStarting{"port " + std::to_string(rec.comPort) + " names no line"};
        case LineAddress::Kind::Device: {
            out << "  device: " << address.path << "\n";
            // access asks for reading and writing without opening the device, since opening a
            // serial line can change its control signals or wait for a carrier. It judges by the
            // real user id, not the effective one.
            if (access(address.path.c_str(), R_OK | W_OK) != 0)
                throw NotStarting{"the line " + address.path + " cannot be opened (" +
                                  std::strerror(errno) + ")"};
            // The device is not opened here; the decision on it needs no descriptor.
            telnet = settings.telnet == hw::TelnetSetting::Auto
                         ? "off until the caller sends a telnet command (auto: a device)"
                         : hw::DecideTelnet(settings.telnet, -1).why;
            break;
        }
        case LineAddress::Kind::Tcp:
            // Connecting would take the host's one connection for the caller: not tried here.
            out << "  connects to " << hw::LineName(address) << " within 5 s (not tried by the check)\n";
            // Auto depends on who the peer is, and without a connection there is none to look at,
            // so both outcomes are printed. For the other settings -1 stands in place of a
            // descriptor.
            telnet = settings.telnet == hw::TelnetSetting::Auto
                         ? "auto: on for a peer on another machine; for one on this machine off "
                           "until the caller sends a telnet command"
                         : hw::DecideTelnet(settings.telnet, -1).why;
            break;
        case LineAddress::Kind::Descriptor:
            // Described first because that throws for an unusable descriptor; the telnet decision
            // then only meets one that passed.
            DescribeDescriptor(address.fd, true, true, out);
            telnet = hw::DecideTelnet(settings.telnet, address.fd).why;
            break;
        case LineAddress::Kind::StandardIo:
            out << "  standard input/output\n";
            // As the line uses them: input from 0, output to 1.
            DescribeDescriptor(0, true, false, out);
            DescribeDescriptor(1, false, true, out);
            // Descriptor 0 is the one asked about because the caller's telnet commands would
            // arrive on the input side.
            telnet = hw::DecideTelnet(settings.telnet, 0).why;
            break;
    }
    out << "  telnet: " << telnet << "\n";
    out << "  charset: " << hw::ChooseCallerCharset(env, door.drop.terminal).why << "\n";
    // Both sizes must be above zero: 80 columns with 0 rows prints no screen line at all.
    if (const hw::DropTerminalWord& word = door.drop.terminal; word.columns > 0 && word.rows > 0)
        out << "  screen: " << word.columns << "x" << word.rows << " (the drop file)\n";
}

void ShowDropFile(const hw::Door& door, TextOut& out) {
    const CallerRecord& rec = door.rec;
    out << "Drop file: " << KindName(rec.dropFileKind) << " (kind " << rec.dropFileKind << ")\n";
    // Pointers keep the three paths from being copied into the list. A path left empty is passed
    // over, so the output names only files recorded as read.
    for (const std::string* path : {&door.drop.openedPath, &door.drop.pcboardSysPath,
                                    &door.drop.userFilePath})
        if (!path->empty()) out << "  read: " << *path << "\n";
    for (std::size_t k = 0; k < door.drop.textLines.size(); ++k)
        out << "  line " << k + 1 << ": " << door.drop.textLines[k] << "\n";
    if (!door.drop.pcboardSys.empty())
        out << "  PCBOARD.SYS: " << door.drop.pcboardSys.size() << " bytes\n";
    if (!door.drop.usersSys.empty()) out << "  USERS.SYS: " << door.drop.usersSys.size() << " bytes\n";
    if (!door.drop.userRecord.empty())
        out << "  user record: " << door.drop.userRecord.size() << " bytes at offset "
            << door.drop.userRecordOffset << "\n";
    // These values come from the record, not from the lines shown above, so the sysop can compare
    // what the file says with what was made of it. That is why Check calls this only after
    // format.read has filled the record.
    out << "The door would use:\n"
        << "  caller: " << rec.userName << (rec.aliasName.empty() ? "" : " (alias " + rec.aliasName + ")")
        << "\n  security level: " << rec.securityLevel << "\n  minutes left: " << rec.minutesLeft
        << "\n  graphics: " << (rec.ansiMode ? "ANSI colour" : "none")
        << (rec.ripTerminal ? ", RIP" : "") << "\n  node: " << rec.nodeNumber
        << "\n  speed: " << rec.baudText << "\n";
}

// The door configuration file's way: its lines shown, the drop path it names; the format.
const hw::DropFormat& FromConfiguration(hw::Door& door, const hw::CommandLine& cl, TextOut& out) {
    if (cl.configPath.empty()) throw NotStarting{"no configuration file or drop file was named"};
    // The search here serves the messages: it lets a missing file be reported by the name the
    // sysop typed. ReadConfiguration still gets that typed name, not the path found.
    std::optional<std::string> config = hw::FindFile(cl.configPathAsGiven);
    if (!config) throw NotStarting{"configuration file " + cl.configPathAsGiven + " not found"};
    out << "Configuration: " << Found(cl.configPathAsGiven, *config) << "\n";
    hw::ReadConfiguration(door, cl.configPathAsGiven);
    // The labels go with the lines by position, so configLines must never hold more than these six
    // entries. A further line kept by the configuration reader needs its label here first.
    const char* what[] = {"drop file", "BBS name", "sysop's first name", "sysop's last name",
                          "port (GTUSER.BBS)", "node (GTUSER.BBS)"};
    for (std::size_t k = 0; k < door.drop.configLines.size(); ++k)
        out << "  line " << k + 1 << " (" << what[k] << "): " << door.drop.configLines[k] << "\n";
    // Has to follow ReadConfiguration, because the path looked at is the one the record holds
    // after the configuration was read.
    const hw::DropFormat* format = hw::DropFormatForPath(door.rec.dropFilePath);
    if (!format) throw NotStarting{"no drop-file format is named " + door.rec.dropFilePath};
    return *format;
}

// The drop file named on the command line (or by BBSDEV_DRP): no configuration file.
const hw::DropFormat& FromNamedDropFile(hw::Door& door, const hw::NamedDropFile& named, TextOut& out) {
    out << "No configuration file: the drop file is named "
        << (named.bbsdevFromEnvironment ? "by BBSDEV_DRP" : "on the command line") << "\n";
    // Two forms are kept: "./door32.sys" goes into the record as "./DOOR32.SYS", while the path as
    // given keeps its letter case, which a case-sensitive file system needs.
    door.rec.dropFilePath = hw::Upper(named.path);
    door.drop.dropFilePathAsGiven = named.path;
    const hw::DropFormat* format = hw::DropFormatForNamedFile(named);
    if (!format) throw NotStarting{"no drop-file format is named " + door.rec.dropFilePath};
    return *format;
}

// Where the BBS's and sysop's names came from, for a drop file named on the command line.
void ShowHostNames(const hw::Door& door, const hw::EnvLookup& env, TextOut& out) {
    const hw::CallerRecord& rec = door.rec;
    const auto from = [&](const char* variable, bool isDefault) {
        // The source is worked out here, not recorded anywhere: a variable that is set is named
        // first, then a value equal to the default counts as the default, and what remains is put
        // down to the drop file. With HNGWRK_SYSOP unset, the name "Sysop" is shown as "(the
        // default)".
        return !env(variable).empty() ? std::string(" (") + variable + ")"
               : isDefault            ? std::string(" (the default)")
                                      : std::string(" (the drop file)");
    };
    out << "  BBS name: " << rec.bbsName << from("HNGWRK_BBS_NAME", rec.bbsName == "BBS") << "\n"
        << "  sysop: " << rec.sysopName << from("HNGWRK_SYSOP", rec.sysopName == "Sysop") << "\n";
}

int Check(const std::vector<std::string>& words, TextOut& out, const hw::EnvLookup& env) {
    // A door of the check's own: nothing it does reaches the sysop's terminal, a line or
    // the error log.
    hw::SystemClock clock;
    hw::SystemSerialPort line(clock, env);
    hw::HeadlessConsole console;
    // Declared after the clock, line and console it is built on, so it is destroyed before them.
    hw::Door door(clock, line, console, words, hw::SessionHooks());
    // Both fields are set before any parsing or reading, so a fault met on the way already finds
    // the caller's environment lookup and the discarded log in place.
    door.env = env;
    door.errorLogPath = "/dev/null";
    try {
        hw::CommandLine cl = hw::ParseCommandLine(hw::JoinArguments(words), env, hw::loc::kCommandLine);
        if (cl.local) throw NotStarting{"LOCAL reads no configuration; run lhall LOCAL to test locally"};
        // An empty result means the words name a configuration file or nothing at all;
        // FromConfiguration refuses the second case.
        const std::optional<hw::NamedDropFile> named = hw::DropFileNamed(cl, env);
        const hw::DropFormat& format =
            named ? FromNamedDropFile(door, *named, out) : FromConfiguration(door, cl, out);
        // Either branch above has put the drop file's path into the door by now, which is why both
        // ways can share every step from here on.
        std::string asGiven = hw::DropPathToOpen(door);
        std::optional<std::string> drop = hw::FindFile(asGiven);
        if (!drop) throw NotStarting{"drop file " + asGiven + " not found"};
        out << "Drop file found: " << Found(asGiven, *drop) << "\n";
        // Set by hand because the later stages go by it: ShowDropFile prints its name, and
        // CheckLine uses it to choose between handle and port.
        door.rec.dropFileKind = static_cast<int16_t>(format.kind);
        format.read(door);
        // Only for a drop file named directly: with a configuration file, the BBS and sysop names
        // come from its lines. It runs ahead of ShowHostNames, which prints the names as the
        // record then holds them.
        if (named) hw::ApplyHostNames(door);
        ShowDropFile(door, out);
        if (named) ShowHostNames(door, env, out);
        CheckLine(door, cl, out, env);
    } catch (const NotStarting& n) {
        // Whatever earlier stages printed stays above this line, so the sysop can see how far the
        // check came before it stopped.
        out << "lhall would not start: " << n.reason << "\n";
        return 1;
    } catch (const hw::RuntimeError& e) {
        out << "lhall would not start: error " << e.number << " (" << hw::ErrorText(e.number)
            << ") at location " << e.location << (e.detail.empty() ? "" : ": " + e.detail) << "\n";
        return 1;
    } catch (const hw::DoorEnded&) {
        // Without this catch the exception would leave Check and the output would end with no
        // verdict. It is caught unnamed, so the message can only be general.
        out << "lhall would not start: a file could not be read\n";
        return 1;
    }
    // The verdict covers what was looked at. A TCP host is not connected to, so one that would not
    // answer still ends here with 0.
    out << "lhall would start.\n";
    return 0;
}

}  // namespace

std::string Usage() {
    // Plain text, not built from the table in ProcessOptions: a word added, renamed or dropped
    // there must be changed here by hand as well.
    return "Usage: lhall DOOR.CFG [/FD]    run the menu for the caller the BBS hands over\n"
           "       lhall DROPFILE [/FD]    the same with the drop file itself (DOOR32.SYS, ...)\n"
           "       lhall LOCAL             run it locally, with no drop file and no line\n"
           "       lhall --check DOOR.CFG|DROPFILE [/FD] [--line=LINE]\n"
           "                               show what the door would use, and exit\n"
           "       lhall --rlogin LHALL.SRV\n"
           "                               serve one rlogin caller of another board on standard\n"
           "                               input/output (started per connection by the socket\n"
           "                               service)\n"
           "       lhall --list            show the running nodes\n"
           "       lhall --attach [N [OWNER|PID]]\n"
           "                               watch node N's screen and act as its sysop; Ctrl-A d\n"
           "                               detaches (without N: the only running node; OWNER,\n"
           "                               for root: that user's node N when several run one;\n"
           "                               PID: that door of node N when two run it)\n"
           "       lhall --version         show the version\n"
           "       lhall --help, -h        show this text\n"
           "\n"
           "DOOR.CFG names the drop file (line 1), the BBS (line 2) and the sysop (lines 3-4).\n"
           "DROPFILE: DOOR.SYS, DOOR32.SYS, DORINFOx.DEF, CALLINFO.BBS, SFDOORS.DAT,\n"
           "USERINFO.DAT, TRIBBS.SYS, PCBOARD.SYS, USERS.SYS, CHAIN.TXT or BBSDEV.DRP by its\n"
           "path; with no word at all, the file BBSDEV_DRP names.\n"
           "/FD: the BBS hands the caller's line over as standard input/output.\n"
           "--line=LINE: the caller's line, as HNGWRK_COM<n> names one (tcp:HOST:PORT: the\n"
           "door connects to the host's port).\n"
           "Settings: HNGWRK_COM<n> (the line of port n: a device, fd:N or tcp:HOST:PORT),\n"
           "HNGWRK_TELNET (auto, on, off), HNGWRK_CHARSET (cp437, utf8, auto), HNGWRK_BBS_NAME\n"
           "and HNGWRK_SYSOP (with a drop file named directly), PCBDAT, HNGWRK_DRIVE_<X>,\n"
           "SHELL. See lhall(1).\n";
}

hw::DoorProcessOptions ProcessOptions(const hw::EnvLookup& env) {
    // Written as it comes, so that a message before a long wait (an attach) is seen at once.
    auto command = [env](std::string name, auto run) {
        // env is captured by value, here and in the outer lambda, because the table is returned
        // and its commands run after ProcessOptions has ended; a reference could dangle by then.
        // The output object lives on the stack for one run, so a command must not keep hold of it.
        return hw::DoorCommand{std::move(name), [env, run](const std::vector<std::string>& rest) {
                                   DescriptorOut out(STDOUT_FILENO);
                                   return run(rest, out, env);
                               }};
    };
    // Designated initializers must follow the order in which DoorProcessOptions declares its
    // fields.
    return {.usage = Usage(),
            .version = std::string(kVersionLine),
            .commands = {
                command("--check", [](const std::vector<std::string>& rest, TextOut& out,
                                      const hw::EnvLookup& e) -> std::optional<int> {
                    return Check(rest, out, e);
                }),
                // "--list" with more words after it is a door's command line, as it always was.
                command("--list", [](const std::vector<std::string>& rest, TextOut& out,
                                     const hw::EnvLookup& e) -> std::optional<int> {
                    // An empty optional means the command did not take the words, as opposed to a
                    // number, which is its result.
                    if (!rest.empty()) return std::nullopt;
                    return ListNodesCommand(out, e);
                }),
                command("--attach", [](const std::vector<std::string>& rest, TextOut& out,
                                       const hw::EnvLookup& e) -> std::optional<int> {
                    return AttachCommand(rest, out, e);
                }),
            }};
}

}  // namespace lhall
