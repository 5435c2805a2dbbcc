// served_child — see the header.
#include "app/served_child.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "app/child_program.h"
#include "kit/core/cp437.h"
#include "kit/core/errors.h"
#include "kit/core/files.h"
#include "kit/core/hngwrk.h"
#include "kit/core/numbers.h"
#include "kit/dropfiles/door_sys.h"
#include "kit/dropfiles/line_file.h"

namespace lhall {
namespace {

constexpr std::string_view kServerSoftware = "Lanternhall v1.2";

std::string Lines(std::initializer_list<std::string> lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\r\n";
    return out;
}

// The node's private directory, made afresh: what a killed server left there is removed.
class NodeDirectory {
public:
    NodeDirectory(const std::string& runDir, int node, int16_t location)
        : path_(runDir + "/node" + std::to_string(node) + ".door") {
        Remove();
        if (::mkdir(path_.c_str(), 0700) != 0)
            throw hw::RuntimeError(hw::ErrorNumberFromErrno(errno), location);
    }
    ~NodeDirectory() { Remove(); }
    NodeDirectory(const NodeDirectory&) = delete;
    NodeDirectory& operator=(const NodeDirectory&) = delete;
    std::string File(std::string_view name) const { return path_ + "/" + std::string(name); }
    const std::string& path() const { return path_; }

private:
    // Links in it are removed, never followed.
    void Remove() { hw::RemoveTree(path_); }
    std::string path_;
};

// BBSDEV_DRP names the entry's file while it runs, and nothing after it (a door the sysop
// starts later must not look for a file that is gone).
class DropVariable {
public:
    DropVariable(const char* name, const std::string& value) : name_(name) {
        ::setenv(name_, value.c_str(), 1);
    }
    ~DropVariable() { ::unsetenv(name_); }
    DropVariable(const DropVariable&) = delete;
    DropVariable& operator=(const DropVariable&) = delete;

private:
    const char* name_;
};

// The caller's socket for the child, above descriptor 2 and inherited across exec.
class ChildSocket {
public:
    explicit ChildSocket(int16_t location) : fd_(::fcntl(STDIN_FILENO, F_DUPFD, 3)) {
        if (fd_ < 0) throw hw::RuntimeError(hw::ErrorNumberFromErrno(errno), location);
    }
    ~ChildSocket() { ::close(fd_); }
    ChildSocket(const ChildSocket&) = delete;
    ChildSocket& operator=(const ChildSocket&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

std::string Utf8(std::string_view cp437) {
    std::string out;
    for (char c : cp437) out += hw::Cp437ToUtf8(static_cast<uint8_t>(c));
    return out;
}

std::string UtcText(int64_t unixSeconds) {
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    ::gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

}  // namespace

std::string Door32SysForChild(const hw::Door& door, int fd) {
    const hw::CallerRecord& rec = door.rec;
    return Lines({"2",                                  // 1: comm type: telnet (a socket)
                  std::to_string(fd),                   // 2: the socket's descriptor
                  rec.baudText,                         // 3: speed
                  std::string(kServerSoftware),         // 4: BBS software
                  "0",                                  // 5: user record: none here
                  rec.userName,                         // 6: name
                  rec.userName,                         // 7: alias
                  std::to_string(rec.securityLevel),    // 8: level
                  std::to_string(rec.minutesRemaining), // 9: minutes left
                  rec.ansiMode ? "1" : "0",             // 10: emulation: ANSI or ASCII
                  std::to_string(rec.nodeNumber)});     // 11: node
}

std::string BbsdevDrpForChild(const hw::Door& door, int fd, int64_t nowUnixSeconds) {
    const hw::CallerRecord& rec = door.rec;
    const std::string sysop = hw::Trim(rec.sysopFirstName + " " + rec.sysopLastName);
    return Lines({"1.0",                                                    // 1: version
                  "socket",                                                 // 2: comm type
                  std::to_string(fd),                                       // 3: descriptor
                  Utf8(rec.userName),                                       // 4: alias
                  Utf8(rec.bbsName + ":" + rec.userName),                   // 5: stable key
                  std::to_string(rec.terminalColumns),                      // 6: width
                  std::to_string(rec.terminalRows),                         // 7: height
                  rec.ansiMode ? "Y" : "N",                                 // 8: ANSI
                  "N",                                                      // 9: RIP
                  Utf8(rec.terminalType),                                   // 10: terminal
                  UtcText(nowUnixSeconds + int64_t{rec.minutesRemaining} * 60),  // 11: logoff
                  rec.terminalUtf8 ? "UTF-8" : "IBM437",                    // 12: encoding
                  "en",                                                     // 13: language
                  std::string(kServerSoftware),                             // 14: software
                  Utf8(rec.bbsName),                                        // 15: board
                  Utf8(sysop.empty() ? "Sysop" : sysop),                    // 16: sysop
                  std::to_string(rec.securityLevel),                        // 17: level
                  std::to_string(rec.nodeNumber),                           // 18: node
                  "N"});                                                    // 19: local display
}

void TakeChildMinutes(hw::Door& door, const std::string& doorSysPath) {
    hw::TextLines file;
    try {
        file = hw::lines::ReadLineFile(doorSysPath, 52, hw::Trimming::Blanks, 0);
    } catch (const hw::RuntimeError&) {
        return;  // the child removed it, or left nothing readable: its minutes are not known
    }
    if (file.lines.size() < 19 || file.lines[18].empty()) return;
    const int16_t child = hw::ClampToInt16(file.lines[18]);
    hw::RefreshTimes(door);
    if (child >= door.rec.minutesRemaining) return;
    // The time the child ran is counted by the clock already; what is left is what the
    // child (or the sysop at it) took besides.
    const int32_t adjust = int32_t{door.rec.sysopTimeAdjust} + (door.rec.minutesRemaining - child);
    door.rec.sysopTimeAdjust = hw::ClampedInt16(adjust);
    hw::RefreshTimes(door);
}

void RunServedEntry(hw::Door& door, const std::string& runDir, const std::string& command,
                    int16_t location) {
    hw::CallerRecord& rec = door.rec;
    NodeDirectory dir(runDir, rec.nodeNumber, location);
    ChildSocket socket(location);
    hw::RefreshTimes(door);
    rec.secondsLeftText = std::to_string(int32_t{rec.minutesRemaining} * 60);
    rec.mainDirPath = dir.path() + "/";
    rec.genDirPath = dir.path() + "/";
    const std::string door32 = dir.File("DOOR32.SYS"), doorSys = dir.File("DOOR.SYS"),
                      bbsdev = dir.File("BBSDEV.DRP");
    hw::ReplaceFile(door32, Door32SysForChild(door, socket.fd()), location);
    hw::ReplaceFile(doorSys, hw::DoorSysText(door), location);
    hw::ReplaceFile(bbsdev, BbsdevDrpForChild(door, socket.fd(), door.clock.UnixSeconds()), location);
    const DropVariable named("BBSDEV_DRP", bbsdev);
    RunChildProgram(door, command, door32, location);
    TakeChildMinutes(door, doorSys);
}

}  // namespace lhall
