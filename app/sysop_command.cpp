// sysop_command — see the header. The check reads the configuration and the drop file
// with the kit's own readers on a door of its own (headless console, a line never opened,
// the error log pointed away), then looks at the caller's line without opening it.
#include "app/sysop_command.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "app/attach_client.h"
#include "kit/console/headless_console.h"
#include "kit/core/clock.h"
#include "kit/core/command_line.h"
#include "kit/core/config_file.h"
#include "kit/core/door.h"
#include "kit/core/errors.h"
#include "kit/core/files.h"
#include "kit/core/hngwrk.h"
#include "kit/core/numbers.h"
#include "kit/core/session/session.h"
#include "kit/core/version.h"
#include "kit/dropfiles/getsys.h"
#include "kit/dropfiles/open_drop_file.h"
#include "kit/serial/caller_line.h"
#include "kit/serial/descriptor_line.h"
#include "kit/serial/line_settings.h"
#include "kit/serial/port_naming.h"
#include "kit/serial/stream_line.h"
#include "kit/serial/system_port.h"

namespace lhall {
namespace {

using hw::CallerRecord;
using hw::LineAddress;

constexpr std::string_view kVersionLine = "Lanternhall v1.2";

// Why the door would not start; the check prints it and ends with 1.
struct NotStarting {
    std::string reason;
};

std::string KindName(int16_t kind) {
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
        default: return "none";
    }
}

std::string Found(std::string_view asGiven, const std::string& onDisk) {
    return onDisk == asGiven ? std::string(asGiven) : std::string(asGiven) + " (found as " + onDisk + ")";
}

std::string PeerText(int fd) {
    sockaddr_storage peer{};
    socklen_t len = sizeof peer;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len) != 0) return "no peer";
    char host[INET6_ADDRSTRLEN] = "";
    if (peer.ss_family == AF_INET) {
        auto* a = reinterpret_cast<sockaddr_in*>(&peer);
        inet_ntop(AF_INET, &a->sin_addr, host, sizeof host);
        return std::string(host) + ":" + std::to_string(ntohs(a->sin_port));
    }
    if (peer.ss_family == AF_INET6) {
        auto* a = reinterpret_cast<sockaddr_in6*>(&peer);
        inet_ntop(AF_INET6, &a->sin6_addr, host, sizeof host);
        return "[" + std::string(host) + "]:" + std::to_string(ntohs(a->sin6_port));
    }
    if (peer.ss_family == AF_UNIX) return "a UNIX socket peer";
    return "peer of family " + std::to_string(peer.ss_family);
}

// What a descriptor is, in the words the sysop knows; throws NotStarting when the door
// could not use it.
void DescribeDescriptor(int fd, bool forReading, bool forWriting, TextOut& out) {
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
    if (cl.local || rec.baudText == "LOCAL" || rec.localMode == 1) {
        out << "  none: a local caller (no line is opened)\n";
        return;
    }
    LineAddress address;
    if (rec.dropFileKind == static_cast<int16_t>(hw::DropFileKind::Door32Sys)) {
        hw::CallerLineChoice choice = hw::ChooseDoor32Line(rec.commHandle, env);
        out << "  DOOR32.SYS comm type " << rec.commType << ", handle " << rec.commHandle << ": "
            << choice.why << "\n";
        address = choice.address;
    } else {
        address = hw::ResolvePortName(rec.comPort, cl.fossil, env);
        out << "  port " << rec.comPort << (cl.fossil ? " with /FD" : " without /FD") << "\n";
    }
    const hw::CallerLineSettings settings = hw::CallerLineSettingsFrom(env);
    std::string telnet;
    switch (address.kind) {
        case LineAddress::Kind::None:
            throw NotStarting{"port " + std::to_string(rec.comPort) + " names no line"};
        case LineAddress::Kind::Device: {
            out << "  device: " << address.path << "\n";
            if (access(address.path.c_str(), R_OK | W_OK) != 0)
                throw NotStarting{"the line " + address.path + " cannot be opened (" +
                                  std::strerror(errno) + ")"};
            // The device is not opened here; the decision on it needs no descriptor.
            telnet = settings.telnet == hw::TelnetSetting::Auto
                         ? "off until the caller sends a telnet command (auto: a device)"
                         : hw::DecideTelnet(settings.telnet, -1).why;
            break;
        }
        case LineAddress::Kind::Descriptor:
            DescribeDescriptor(address.fd, true, true, out);
            telnet = hw::DecideTelnet(settings.telnet, address.fd).why;
            break;
        case LineAddress::Kind::StandardIo:
            out << "  standard input/output\n";
            // As the line uses them: input from 0, output to 1.
            DescribeDescriptor(0, true, false, out);
            DescribeDescriptor(1, false, true, out);
            telnet = hw::DecideTelnet(settings.telnet, 0).why;
            break;
    }
    out << "  telnet: " << telnet << "\n";
    const char* charset = "cp437";
    if (settings.charset == hw::CharsetSetting::Utf8) charset = "utf8";
    if (settings.charset == hw::CharsetSetting::Auto) charset = "auto (decided when the caller connects)";
    out << "  charset: " << charset << "\n";
}

void ShowDropFile(const hw::Door& door, TextOut& out) {
    const CallerRecord& rec = door.rec;
    out << "Drop file: " << KindName(rec.dropFileKind) << " (kind " << rec.dropFileKind << ")\n";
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
    out << "The door would use:\n"
        << "  caller: " << rec.userName << (rec.aliasName.empty() ? "" : " (alias " + rec.aliasName + ")")
        << "\n  security level: " << rec.securityLevel << "\n  minutes left: " << rec.minutesLeft
        << "\n  graphics: " << (rec.ansiMode ? "ANSI colour" : "none")
        << (rec.ripTerminal ? ", RIP" : "") << "\n  node: " << rec.nodeNumber
        << "\n  speed: " << rec.baudText << "\n";
}

int Check(const std::vector<std::string>& words, TextOut& out, const hw::EnvLookup& env) {
    // A door of the check's own: nothing it does reaches the sysop's terminal, a line or
    // the error log.
    hw::SystemClock clock;
    hw::SystemSerialPort line(clock, env);
    hw::HeadlessConsole console;
    hw::Door door(clock, line, console, words, hw::SessionHooks());
    door.env = env;
    door.errorLogPath = "/dev/null";
    try {
        hw::CommandLine cl = hw::ParseCommandLine(hw::JoinArguments(words), env, hw::loc::kCommandLine);
        if (cl.local) throw NotStarting{"LOCAL reads no configuration; run lhall LOCAL to test locally"};
        if (cl.configPath.empty()) throw NotStarting{"no configuration file was named"};
        std::optional<std::string> config = hw::FindFile(cl.configPathAsGiven);
        if (!config) throw NotStarting{"configuration file " + cl.configPathAsGiven + " not found"};
        out << "Configuration: " << Found(cl.configPathAsGiven, *config) << "\n";
        hw::ReadConfiguration(door, cl.configPathAsGiven);
        const char* what[] = {"drop file", "BBS name", "sysop's first name", "sysop's last name",
                              "port (GTUSER.BBS)", "node (GTUSER.BBS)"};
        for (std::size_t k = 0; k < door.drop.configLines.size(); ++k)
            out << "  line " << k + 1 << " (" << what[k] << "): " << door.drop.configLines[k] << "\n";
        const hw::DropFormat* format = hw::DropFormatForPath(door.rec.dropFilePath);
        if (!format) throw NotStarting{"no drop-file format is named " + door.rec.dropFilePath};
        std::string asGiven = hw::DropPathToOpen(door);
        std::optional<std::string> drop = hw::FindFile(asGiven);
        if (!drop) throw NotStarting{"drop file " + asGiven + " not found"};
        out << "Drop file found: " << Found(asGiven, *drop) << "\n";
        door.rec.dropFileKind = static_cast<int16_t>(format->kind);
        format->read(door);
        ShowDropFile(door, out);
        CheckLine(door, cl, out, env);
    } catch (const NotStarting& n) {
        out << "lhall would not start: " << n.reason << "\n";
        return 1;
    } catch (const hw::RuntimeError& e) {
        out << "lhall would not start: error " << e.number << " (" << hw::ErrorText(e.number)
            << ") at location " << e.location << "\n";
        return 1;
    } catch (const hw::DoorEnded&) {
        out << "lhall would not start: a file could not be read\n";
        return 1;
    }
    out << "lhall would start.\n";
    return 0;
}

}  // namespace

std::string Usage() {
    return "Usage: lhall DOOR.CFG [/FD]    run the menu for the caller the BBS hands over\n"
           "       lhall LOCAL             run it locally, with no drop file and no line\n"
           "       lhall --check DOOR.CFG [/FD]\n"
           "                               show what the door would use, and exit\n"
           "       lhall --list            show the running nodes\n"
           "       lhall --attach [N]      watch node N's screen and act as its sysop; Ctrl-A d\n"
           "                               detaches (without N: the only running node)\n"
           "       lhall --version         show the version\n"
           "       lhall --help, -h        show this text\n"
           "\n"
           "DOOR.CFG names the drop file (line 1), the BBS (line 2) and the sysop (lines 3-4).\n"
           "/FD: the BBS hands the caller's line over as standard input/output.\n"
           "Settings: HNGWRK_COM<n> (the line of port n: a device or fd:N),\n"
           "HNGWRK_TELNET (auto, on, off), HNGWRK_CHARSET (cp437, utf8, auto), PCBDAT,\n"
           "HNGWRK_DRIVE_<X>, SHELL. See lhall(1).\n";
}

bool IsSysopCommand(const std::vector<std::string>& args) {
    if (args.empty()) return false;
    const std::string& first = args[0];
    return first == "--help" || first == "-h" || first == "--version" || first == "--check" ||
           (first == "--list" && args.size() == 1) || first == "--attach";
}

std::optional<int> RunSysopCommand(const std::vector<std::string>& args, TextOut& out,
                                   const hw::EnvLookup& env) {
    if (!IsSysopCommand(args)) return std::nullopt;
    const std::string& first = args[0];
    if (first == "--help" || first == "-h") {
        out << Usage();
        return 0;
    }
    if (first == "--version") {
        out << kVersionLine << " (" << hw::kKitNameAndVersion << ")\n";
        return 0;
    }
    if (first == "--check") return Check({args.begin() + 1, args.end()}, out, env);
    if (first == "--list" && args.size() == 1) return ListNodesCommand(out, env);
    if (first == "--attach") return AttachCommand({args.begin() + 1, args.end()}, out, env);
    return std::nullopt;
}

}  // namespace lhall
