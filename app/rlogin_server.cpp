// rlogin_server — see the header.
#include "app/rlogin_server.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>

#include "app/menu.h"
#include "app/node_pool.h"
#include "app/peer_address.h"
#include "kit/console/attach_socket.h"
#include "kit/console/sysop_notice.h"
#include "kit/core/environment.h"
#include "kit/core/numbers.h"
#include "kit/dropfiles/line_file.h"
#include "kit/process/door_process.h"

namespace lhall {
namespace {

// What the caller of a refused connection reads.
constexpr std::string_view kUnavailable = "This door server is not available.";
constexpr std::string_view kPeerRefused = "Your board may not connect here.";
constexpr std::string_view kUnknownBoard = "Unknown board.";
constexpr std::string_view kNoName = "No caller name was given.";
constexpr std::string_view kAllBusy = "All nodes are busy";

// A refused caller's line must arrive: how long the peer may take to close its side.
constexpr int kLingerMs = 2000;

void Log(const std::string& line) {
    hw::SendNotice(hw::ChooseNoticeSink(STDERR_FILENO, STDIN_FILENO, STDOUT_FILENO, true), line);
}

// A caller gone before a refusal's line is no signal that ends the process.
void WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == ENOTSOCK) n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

// One line to the caller, then the connection closed so that the line is not lost: our
// side shut first, and what the peer still sends read away until it closes too (closing
// with unread input would reset the connection and could drop the line).
int Refuse(std::string_view line) {
    WriteAll(STDOUT_FILENO, std::string(line) + "\r\n");
    ::shutdown(STDOUT_FILENO, SHUT_WR);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLingerMs);
    char buf[512];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              until - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) break;
        pollfd p{STDIN_FILENO, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        if (::read(STDIN_FILENO, buf, sizeof buf) <= 0) break;
    }
    return 0;
}

bool StartsWithWord(std::string_view type, std::string_view head) {
    return type.size() >= head.size() && hw::Upper(type.substr(0, head.size())) == hw::Upper(head);
}

// A name from another board goes into line-oriented drop files and onto screens: control
// bytes would break a file's lines or move a cursor, so each becomes '?'.
std::string PrintableName(std::string_view name) {
    std::string out(hw::Trim(name));
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
    return out;
}

// The speed as a number of digits; the usual rate of such a connection when it is missing.
std::string SpeedText(std::string_view speed) {
    const std::string s = hw::Trim(speed);
    if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string::npos)
        return "38400";
    return s;
}

}  // namespace

hw::DoorCommand RloginCommand() {
    return {"--rlogin", [](const std::vector<std::string>& rest) -> std::optional<int> {
                if (rest.size() != 1) return std::nullopt;
                return RunRloginServer(rest[0]);
            }};
}

bool AnsiTerminalType(std::string_view type) {
    for (std::string_view head : {"ansi", "xterm", "vt1", "screen", "tmux"})
        if (StartsWithWord(type, head)) return true;
    const std::string t = hw::Upper(type);
    return t == "LINUX" || t == "SYNCTERM" || t == "PCANSI";
}

std::size_t EntryAsked(std::string_view type) {
    if (!StartsWithWord(type, "xtrn=")) return 0;
    const std::string_view digits = type.substr(5);
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return 0;
    return static_cast<std::size_t>(std::atoi(std::string(digits).c_str()));
}

void FillServedCaller(hw::Door& door, const ServedCallerName& caller, const RloginHandshake& h,
                      int16_t node) {
    hw::CallerRecord& rec = door.rec;
    rec.userName = PrintableName(caller.name) + " [" + caller.board->tag + "]";
    rec.minutesLeft = caller.board->minutes;
    rec.securityLevel = caller.board->level;
    rec.terminalType = PrintableName(h.terminalType);
    rec.terminalColumns = 80;
    rec.terminalRows = 24;
    // The size start-up's terminal decision takes as the host's word.
    door.drop.terminal.columns = 80;
    door.drop.terminal.rows = 24;
    rec.pageLength = 24;
    // A board that asks for one door by number (xtrn=<n>) names no terminal; the boards
    // that do so serve ANSI callers.
    const bool ansi = AnsiTerminalType(h.terminalType) || EntryAsked(h.terminalType) != 0;
    rec.ansiMode = ansi ? hw::Flag{-1} : hw::Flag{0};
    rec.ansiTerminal = rec.ansiMode;
    rec.graphicsText = ansi ? "GR" : "NG";
    rec.baudText = SpeedText(h.speed);
    rec.connectRateLine = rec.baudText;
    rec.lockedRateText = rec.baudText;
    rec.dataBits = 8;
    rec.nodeNumber = node;
    rec.comPort = 1;
    rec.comPortText = "COM1:";
    rec.commType = 2;
    rec.bbsName = caller.board->tag;
    rec.sysopFirstName = "Sysop";
    rec.timesOn = 1;
    rec.localDisplay = -1;
    rec.lastCallDate = hw::lines::TodayMmDdYy(door);
    hw::lines::StampLogonNow(door);
}

int RunRloginServer(const std::string& serverFile) {
    // Every byte of an rlogin line is the caller's, for the menu and for its children.
    ::setenv("HNGWRK_TELNET", "off", 1);
    const std::string peer = PeerText(STDIN_FILENO);
    const std::string from = "rlogin from " + peer;

    HandshakeFault fault = HandshakeFault::None;
    const std::optional<RloginHandshake> h = ReadHandshake(STDIN_FILENO, kHandshakeMs, fault);
    if (!h) {
        Log(from + " closed: handshake " + std::string(HandshakeFaultText(fault)));
        return 0;
    }
    WriteAll(STDOUT_FILENO, std::string_view("\0", 1));

    ServerFile file;
    try {
        file = ReadServerFile(serverFile);
    } catch (const ServerFileError& e) {
        Log(from + " refused: " + e.why);
        return Refuse(kUnavailable) + 1;
    }
    const std::optional<std::string> address = PeerAddress(STDIN_FILENO);
    if (!PeerAllowed(file, address.value_or(""))) {
        Log(from + " refused: the peer is not on the allow list");
        return Refuse(kPeerRefused);
    }
    const std::optional<ServedCallerName> caller = FindBoard(file, *h);
    if (!caller) {
        Log(from + " refused: no board has the secret it sent");
        return Refuse(kUnknownBoard);
    }
    const std::string board = " (board " + caller->board->tag + ")";
    if (PrintableName(caller->name).empty()) {
        Log(from + board + " refused: no caller name");
        return Refuse(kNoName);
    }

    std::string why;
    const std::string runDir = hw::attach::RunDirPath(hw::ProcessEnv);
    const int dirFd = hw::attach::OpenRunDir(runDir, hw::attach::DirUse::Door, why);
    if (dirFd < 0) {
        Log(from + board + " refused: " + why);
        return Refuse(kUnavailable) + 1;
    }
    std::optional<NodeLock> node = TakeNode(dirFd, file.firstNode, file.lastNode);
    ::close(dirFd);
    if (!node) {
        Log(from + board + " refused: all nodes are busy");
        return Refuse(kAllBusy);
    }
    Log(from + board + ": " + PrintableName(caller->name) + " on node " + std::to_string(node->node()));

    const ServedMenu served{runDir, EntryAsked(h->terminalType)};
    return hw::RunHostlessDoorProcess(
        [&](hw::Door& door) { FillServedCaller(door, *caller, *h, node->node()); },
        [&](hw::Door& door) { RunServedMenu(door, served); });
}

}  // namespace lhall
