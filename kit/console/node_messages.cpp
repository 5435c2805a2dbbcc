// node_messages — a query or a message is one short connection to the other node's socket;
// its answer is waited for in the door's one wait, so this door's own console (and a node
// asking it the same meanwhile) is served while it waits.
#include "kit/console/node_messages.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "kit/console/attach_socket.h"
#include "kit/console/chat.h"
#include "kit/core/files.h"
#include "kit/core/wait.h"
#include "kit/display/display.h"
#include "kit/display/pauses.h"

namespace hw {
namespace {

namespace at = attach;

// A door that has not answered in this is busy or stuck: it is left out, not waited on.
constexpr int64_t kAnswerMs = 2000;

int OwnNode(const Door& door) { return std::max<int>(1, door.rec.nodeNumber); }

// The run directory, read as the sysop's client reads it; -1 when there is none to read.
Fd OpenRunDir(const Door& door) {
    std::string why;
    return Fd(at::OpenRunDir(at::RunDirPath(door.env), at::DirUse::Client, why));
}

// Reads fd until the other door has sent one message and closed, or until the deadline.
// The first message, if one came; `closed` says whether the door closed its end.
std::optional<std::pair<at::Msg, std::string>> Answer(Door& door, int fd, bool& closed) {
    at::MessageReader reader;
    const int64_t deadline = door.clock.NowMs() + kAnswerMs;
    closed = false;
    for (;;) {
        char buf[4096];
        const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n > 0) {
            reader.Feed({buf, static_cast<size_t>(n)});
            at::Msg type{};
            std::string payload;
            if (reader.Next(type, payload)) return std::make_pair(type, std::move(payload));
            if (reader.Broken()) return std::nullopt;
            continue;
        }
        if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            closed = true;
            return std::nullopt;
        }
        if (door.clock.NowMs() >= deadline) return std::nullopt;
        pollfd p{fd, POLLIN, 0};
        Wait(door, WaitFor{.deadlineMs = deadline, .extra = std::span<pollfd>(&p, 1)});
    }
}

std::optional<at::NodeInfo> Query(Door& door, int dirFd, const at::NodeSocket& socket) {
    std::string why;
    const Fd fd(at::ConnectSocket(dirFd, socket.name, at::kHelloQuery, why));
    if (fd.get() < 0) return std::nullopt;
    // This door's own socket: it answers for itself (and cannot serve its query meanwhile).
    // Another door of its node, under the other name, is asked like any other.
    if (socket.node == OwnNode(door) && at::PeerPid(fd.get()) == ::getpid()) return std::nullopt;
    bool closed = false;
    auto answer = Answer(door, fd.get(), closed);
    at::NodeInfo info;
    if (answer && answer->first == at::Msg::Info && at::ParseInfo(answer->second, info)) return info;
    return std::nullopt;
}

// Lines of at most 79 characters, so that the kit's cursor never stands on the last column.
void ShowLiteralLines(Door& door, std::string_view text) {
    constexpr size_t kWidth = 79;
    do {
        DisplayLiteral(door, text.substr(0, kWidth), {.newline = 1});
        text.remove_prefix(std::min(kWidth, text.size()));
    } while (!text.empty());
}

}  // namespace

std::vector<NodeCaller> WhoIsOn(Door& door) {
    return Guard(door, [&] {
        const CallerRecord& rec = door.rec;
        // This door answers for itself: it cannot serve its own query while it waits on it.
        std::vector<NodeCaller> on{{OwnNode(door), rec.userName, rec.doorTitle, rec.minutesLeft}};
        const Fd dir = OpenRunDir(door);
        if (dir.get() >= 0) {
            for (const at::NodeSocket& socket : at::ListSockets(dir.get())) {
                if (auto info = Query(door, dir.get(), socket))
                    on.push_back({info->node, info->caller, info->title, info->minutesLeft});
            }
        }
        std::stable_sort(on.begin(), on.end(),
                  [](const NodeCaller& a, const NodeCaller& b) { return a.node < b.node; });
        return on;
    });
}

namespace {

// One door's socket takes the line; false when nobody listens or its door refused it.
bool SendTo(Door& door, int dirFd, const std::string& name, const std::string& message) {
    std::string why;
    const Fd fd(at::ConnectSocket(dirFd, name, at::kHelloMessage, why));
    if (fd.get() < 0) return false;
    // Far smaller than a socket's buffer: it goes in one piece or not at all.
    if (::send(fd.get(), message.data(), message.size(), MSG_NOSIGNAL | MSG_DONTWAIT) !=
        static_cast<ssize_t>(message.size()))
        return false;
    ::shutdown(fd.get(), SHUT_WR);
    // The door closes the connection once it has the line; one that refuses says so
    // first. A door that is busy past the bound has the line waiting in its socket.
    bool closed = false;
    auto answer = Answer(door, fd.get(), closed);
    return !(answer && answer->first == at::Msg::Refused);
}

}  // namespace

bool SendNodeMessage(Door& door, int node, std::string_view text) {
    return Guard(door, [&] {
        const Fd dir = OpenRunDir(door);
        if (dir.get() < 0) return false;
        const std::string message = at::Message(
            at::Msg::NodeText,
            at::NodeTextPayload({OwnNode(door), door.rec.userName,
                                 std::string(text.substr(0, kMaxNodeMessageLength))}));
        // Two doors that both claim the node both have its caller: each is handed the line.
        bool sent = false;
        for (const at::NodeSocket& socket : at::ListSockets(dir.get()))
            if (socket.node == node && SendTo(door, dir.get(), socket.name, message)) sent = true;
        return sent;
    });
}

void ShowNodeMessages(Door& door) {
    if (door.rec.chatActive == 1) return;  // shown when the chat is over
    std::string payload = door.console.TakeNodeMessage();
    if (payload.empty()) return;
    Guard(door, [&] {
        const CallerView view = SaveCallerView(door);
        NewLines(door, 1);
        for (; !payload.empty(); payload = door.console.TakeNodeMessage()) {
            at::NodeText m;
            if (!at::ParseNodeText(payload, m)) continue;
            DisplayText(door, "Message from ", {.fg = 14});
            DisplayLiteral(door, m.caller);
            DisplayText(door, " on node " + std::to_string(m.fromNode) + ":", {.fg = 14, .newline = 1});
            DisplayText(door, "", {.fg = 15});
            ShowLiteralLines(door, m.text);
        }
        PressEnter(door);
        RestoreCallerView(door, view);
    });
}

}  // namespace hw
