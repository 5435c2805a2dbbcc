// attach_server — the node socket's listener and watchers behind one epoll descriptor (so
// the door's one wait polls a single descriptor however many watch), the frames from the
// cell model, the watchers' keys, and the hand-over of the socket while a child runs.
#include "kit/console/attach_server.h"

#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "kit/console/attach_socket.h"
#include "kit/console/status_lines.h"
#include "kit/console/terminal_renderer.h"
#include "kit/core/door.h"
#include "kit/core/session/error_trap.h"
#include "kit/core/hngwrk.h"

namespace hw {
namespace {

using attach::Msg;

// A shell started from a watcher's key would run on the caller's line or on nothing; the
// watcher is told so on its own terminal, and the caller sees nothing of it.
constexpr std::string_view kShellRefused =
    "The sysop shell (F5) is not available on an attached console.";
// A door writing for long without waiting is still seen, as on a terminal console.
constexpr int64_t kFrameEveryMs = 50;

// EPOLL_CTL_MOD replaces the whole event set, so a caller that adds EPOLLOUT must name EPOLLIN
// again. The stored fd is how Service() tells the listener from a watcher.
void Watch(int epollFd, int op, int fd, uint32_t events) {
    epoll_event ev{};
    ev.events = events;
    ev.data.fd = fd;
    ::epoll_ctl(epollFd, op, fd, &ev);
}

}  // namespace

AttachServer::AttachServer(std::unique_ptr<LocalConsole> inner, Clock& clock)
    : inner_(std::move(inner)), clock_(clock) {}

AttachServer::~AttachServer() {
    // The last picture goes out before Unpublish() closes the watchers. Unpublish() in turn needs
    // dirFd_ to remove the socket, so the directory is closed after it.
    if (!suspended_) Present();
    Unpublish(static_cast<char>(Msg::Ended));
    if (epollFd_ >= 0) ::close(epollFd_);
    if (dirFd_ >= 0) ::close(dirFd_);
}

void AttachServer::Publish(Door& door) {
    if (door_ != nullptr) return;
    door_ = &door;
    node_ = std::max<int>(1, door.rec.nodeNumber);
    std::string why;
    dirFd_ = attach::OpenRunDir(attach::RunDirPath(door.env), attach::DirUse::Door, why);
    if (dirFd_ < 0) {
        TellUnpublished(why);
        return;
    }
    attach::RemoveStaleSockets(dirFd_);
    epollFd_ = ::epoll_create1(EPOLL_CLOEXEC);
    if (epollFd_ >= 0) Listen();
}

// A door that cannot publish its console says why, in the error log, as the console's
// notice and on the local screen's status row, so that the sysop who finds no node to
// attach to can tell.
void AttachServer::TellUnpublished(const std::string& why) {
    const std::string line = "Hingework: node " + std::to_string(node_) + "'s console is not published: " + why;
    AppendErrorLog(*door_, line);
    inner_->Notice(line);
    // On the status row for half a minute: the door's first clear redraws the status lines.
    door_->statusNotice = line;
    door_->statusNoticeUntilMs = door_->clock.NowMs() + 30'000;
    if (door_->rec.localDisplay != 0) ShowSysopNotice(*door_, line);
}

bool AttachServer::Listen() {
    std::string why;
    // Taken back after a child program: the name watchers reconnect to, where it is free.
    if (!name_.empty()) listenFd_ = attach::Listen(dirFd_, name_, why);
    if (listenFd_ < 0) listenFd_ = attach::ListenForNode(dirFd_, node_, name_, why);
    if (listenFd_ < 0) {
        TellUnpublished(why);
        return false;
    }
    struct stat st {};
    if (::fstatat(dirFd_, name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        sockDev_ = st.st_dev;
        sockIno_ = st.st_ino;
    }
    Watch(epollFd_, EPOLL_CTL_ADD, listenFd_, EPOLLIN);
    return true;
}

// The watchers get the farewell, and the socket goes unless another door has put its own
// in its place meanwhile.
void AttachServer::Unpublish(char farewell) {
    for (auto& w : watchers_) {
        if (w->hello == attach::kHelloAttach) Send(*w, attach::Message(static_cast<Msg>(farewell), ""));
        ::close(w->fd);
    }
    watchers_.clear();
    keys_.clear();
    if (listenFd_ < 0) return;
    ::close(listenFd_);
    listenFd_ = -1;
    struct stat st {};
    if (::fstatat(dirFd_, name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_dev == sockDev_ &&
        st.st_ino == sockIno_)
        ::unlinkat(dirFd_, name_.c_str(), 0);
}

size_t AttachServer::Watchers() const {
    return static_cast<size_t>(std::count_if(watchers_.begin(), watchers_.end(), [](const auto& w) {
        return w->hello == attach::kHelloAttach && !w->dropped && !w->closeWhenSent;
    }));
}

bool AttachServer::Watched() const { return inner_->Watched() || Watchers() > 0; }

void AttachServer::Notice(std::string_view line) {
    inner_->Notice(line);
    for (auto& w : watchers_)
        if (w->hello == attach::kHelloAttach) Send(*w, attach::Message(Msg::Notice, line));
}

void AttachServer::Write(std::string_view bytes) {
    inner_->Write(bytes);
    // With the last frame at 1000 ms, a write at 1020 makes none and a write at 1050 does. What is
    // held back shows at a later Present().
    if (!watchers_.empty() && clock_.NowMs() - lastFrameMs_ >= kFrameEveryMs) Present();
}

void AttachServer::WriteAt(int row, int col, std::string_view bytes, uint8_t attr) {
    inner_->WriteAt(row, col, bytes, attr);
    if (!bytes.empty() && !watchers_.empty() && clock_.NowMs() - lastFrameMs_ >= kFrameEveryMs)
        Present();
}

void AttachServer::WriteInColourAt(const ColouredText& piece) {
    // Nobody watching, the usual case of a key's echo: the inner console's call is all, and
    // this layer passes it on without a frame of its own.
    if (!watchers_.empty()) return WriteInColourAtWatched(piece);
    inner_->WriteInColourAt(piece);
}

void AttachServer::WriteInColourAtWatched(const ColouredText& piece) {
    inner_->WriteInColourAt(piece);
    if (!piece.bytes.empty() && clock_.NowMs() - lastFrameMs_ >= kFrameEveryMs) Present();
}

void AttachServer::Bell() {
    inner_->Bell();
    ++bells_;
}

void AttachServer::PresentWithWatchers() {
    inner_->Present();
    const TextScreen now = Snapshot();
    for (auto& w : watchers_)
        if (w->hello == attach::kHelloAttach && w->pending.empty()) Frame(*w, now);
    Sweep();
    lastFrameMs_ = clock_.NowMs();
}

TextScreen AttachServer::Snapshot() const {
    TextScreen s;
    for (int i = 0; i < kScreenCells; ++i) {
        // Cells run row by row from index 0, while rows and columns count from 1, so index
        // kScreenCols is row 2, column 1. The low byte is the character and the high byte the
        // attribute: 0x1F41 is character 0x41 in attribute 0x1F.
        const uint16_t c = inner_->Cell(i);
        s.PutCell(i / kScreenCols + 1, i % kScreenCols + 1, static_cast<uint8_t>(c & 0xFF),
                  static_cast<uint8_t>(c >> 8));
    }
    s.SetCursor(inner_->CursorRow(), inner_->CursorCol());
    s.ShowCursor(inner_->CursorVisible());
    return s;
}

// A watcher still sending its last frame gets none now: the next one, made when it has
// caught up, takes it straight to the latest picture.
void AttachServer::Frame(Watcher& w, const TextScreen& now) {
    if (w.dropped) return;
    std::string bytes = w.fresh ? RenderFull(now) : RenderDiff(w.shown, now);
    // bells_ is a running total, so several bells between two frames ring once: with bells_ at 5
    // and bellsRung at 3, one BEL is added and bellsRung becomes 5.
    if (bells_ > w.bellsRung) bytes += '\x07';
    w.bellsRung = bells_;
    w.fresh = false;
    // This holds even if the frame is only partly sent, because the rest waits in pending and
    // arrives before any later diff.
    w.shown = now;
    if (!bytes.empty()) Send(w, attach::Message(Msg::Frame, bytes));
}

void AttachServer::Send(Watcher& w, const std::string& bytes) {
    if (w.dropped || bytes.empty()) return;
    size_t sent = 0;
    // The socket is tried only when nothing is queued, otherwise new bytes would overtake older
    // ones. MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE.
    if (w.pending.empty()) {
        const ssize_t n = ::send(w.fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            w.dropped = true;
            return;
        }
        sent = n > 0 ? static_cast<size_t>(n) : 0;
    }
    if (sent == bytes.size()) return;
    // If 600 of 1000 bytes were taken, the other 400 are queued and EPOLLOUT tells Service() when
    // to go on. The time is noted only when the queue starts, not at each addition.
    if (w.pending.empty()) {
        w.pendingSinceMs = clock_.NowMs();
        if (epollFd_ >= 0) Watch(epollFd_, EPOLL_CTL_MOD, w.fd, EPOLLIN | EPOLLOUT);
    }
    w.pending.append(bytes, sent, std::string::npos);
    if (w.pending.size() > kMaxPending) w.dropped = true;
}

void AttachServer::Flush(Watcher& w) {
    while (!w.pending.empty()) {
        const ssize_t n =
            ::send(w.fd, w.pending.data(), w.pending.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return;
        if (n <= 0) {
            w.dropped = true;
            return;
        }
        w.pending.erase(0, static_cast<size_t>(n));
    }
    // The mark and the event set are reset before Frame(), which may queue bytes and set both
    // again. Left on, EPOLLOUT would keep the epoll descriptor ready whenever the socket could
    // take data, and the door's wait would return at once.
    w.pendingSinceMs = -1;
    Watch(epollFd_, EPOLL_CTL_MOD, w.fd, EPOLLIN);
    if (w.closeWhenSent) {
        w.dropped = true;
    } else if (w.hello == attach::kHelloAttach) {
        Frame(w, Snapshot());
    }
}

// Drops the watchers that went away, broke or took nothing for kStallMs.
void AttachServer::Sweep() {
    const int64_t now = clock_.NowMs();
    std::erase_if(watchers_, [&](const std::unique_ptr<Watcher>& w) {
        // The time runs from when the queue started until it is wholly empty, so sending part of
        // it does not restart the count.
        if (w->pendingSinceMs >= 0 && now - w->pendingSinceMs > kStallMs) w->dropped = true;
        if (w->dropped) ::close(w->fd);
        return w->dropped;
    });
}

bool AttachServer::Service() {
    if (epollFd_ < 0) return false;
    epoll_event events[16];
    const int n = ::epoll_wait(epollFd_, events, 16, 0);
    const size_t before = keys_.size();
    const size_t messagesBefore = nodeMessages_.size();
    for (int i = 0; i < n; ++i) {
        const int fd = events[i].data.fd;
        if (fd == listenFd_) {
            Accept();
            continue;
        }
        auto it = std::find_if(watchers_.begin(), watchers_.end(),
                               [fd](const auto& w) { return w->fd == fd; });
        if (it == watchers_.end()) continue;
        Watcher& w = **it;
        if (events[i].events & (EPOLLIN | EPOLLHUP | EPOLLERR)) Read(w);
        if (!w.dropped && (events[i].events & EPOLLOUT)) Flush(w);
    }
    DropSilent(clock_.NowMs());
    Sweep();
    // A line from another node wakes the door's line input as a key does: it is shown there.
    return keys_.size() > before || nodeMessages_.size() > messagesBefore;
}

void AttachServer::Accept() {
    for (;;) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        // The credentials are the gate: the directory's and the socket's modes may have been
        // opened by someone, and the peer's user is what decides.
        const int64_t uid = attach::PeerUid(fd);
        if (!attach::PeerAllowed(uid)) {
            Refuse(fd, "Refused: user " + std::to_string(uid) + " is neither this door's user (" +
                           std::to_string(::geteuid()) + ") nor root.");
        } else {
            MakeRoomToAwaitHello();
            auto w = std::make_unique<Watcher>();
            w->fd = fd;
            w->acceptedMs = clock_.NowMs();
            Watch(epollFd_, EPOLL_CTL_ADD, fd, EPOLLIN);
            watchers_.push_back(std::move(w));
        }
    }
}

// The oldest connection still owing its hello is closed when kMaxAwaitingHello wait already.
void AttachServer::MakeRoomToAwaitHello() {
    Watcher* oldest = nullptr;
    size_t awaiting = 0;
    for (auto& w : watchers_) {
        if (w->hello != 0 || w->dropped) continue;
        ++awaiting;
        if (!oldest) oldest = w.get();
    }
    if (awaiting >= kMaxAwaitingHello) oldest->dropped = true;
    Sweep();
}

// Connections that have not said hello within kHelloMs are closed.
void AttachServer::DropSilent(int64_t now) {
    bool any = false;
    for (auto& w : watchers_) {
        if (w->hello == 0 && !w->dropped && now - w->acceptedMs >= kHelloMs) any = w->dropped = true;
    }
    if (any) Sweep();
}

// An attach hello when kMaxWatchers are attached already (this one is counted with them) is
// refused with a message; until it has gone the connection gets nothing else and gives no keys.
bool AttachServer::AttachRefusedAsFull(Watcher& w) {
    if (Watchers() <= kMaxWatchers) return false;
    w.closeWhenSent = true;
    Send(w, attach::Message(Msg::Refused, "Refused: " + std::to_string(kMaxWatchers) +
                                              " consoles are attached to this node already."));
    if (w.pending.empty()) w.dropped = true;
    return true;
}

void AttachServer::Refuse(int fd, const std::string& why) {
    const std::string m = attach::Message(Msg::Refused, why);
    ssize_t ignored = ::send(fd, m.data(), m.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    (void)ignored;
    ::close(fd);
}

void AttachServer::Read(Watcher& w) {
    char buf[4096];
    const ssize_t n = ::recv(w.fd, buf, sizeof buf, 0);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (n <= 0) {
        w.dropped = true;
        return;
    }
    ssize_t i = 0;
    if (w.hello == 0) {
        w.hello = buf[i++];
        if (w.hello == attach::kHelloQuery) {
            w.closeWhenSent = true;
            Send(w, attach::Message(Msg::Info, Info()));
            if (w.pending.empty()) w.dropped = true;
            return;
        }
        if (w.hello == attach::kHelloMessage) {
            ReadNodeMessage(w, std::string_view(buf + i, static_cast<size_t>(n - i)));
            return;
        }
        if (w.hello != attach::kHelloAttach) {
            w.dropped = true;
            return;
        }
        if (AttachRefusedAsFull(w)) return;
        Frame(w, Snapshot());
    }
    if (w.hello == attach::kHelloMessage) {
        ReadNodeMessage(w, std::string_view(buf, static_cast<size_t>(n)));
        return;
    }
    if (w.hello != attach::kHelloAttach || w.closeWhenSent) return;
    const int64_t now = clock_.NowMs();
    for (; i < n; ++i) w.decoder.Feed(static_cast<uint8_t>(buf[i]), now);
    TakeKeys(w);
}

void AttachServer::TakeKeys(Watcher& w) {
    if (w.decoder.TakeRedrawRequest()) {
        w.fresh = true;
        // With bytes still pending, fresh stays set and Flush() sends the full frame when the
        // queue is empty.
        if (w.pending.empty()) Frame(w, Snapshot());
    }
    while (w.decoder.HasKey()) {
        std::string key = w.decoder.PopKey();
        if (key == ExtendedKey(scan::kF5)) {
            Send(w, attach::Message(Msg::Notice, kShellRefused));
            continue;
        }
        keys_.push_back(std::move(key));
    }
}

// One NodeText message, then the connection is done with; anything else, or a line longer
// than a door takes, drops it unread.
void AttachServer::ReadNodeMessage(Watcher& w, std::string_view bytes) {
    w.inbox.Feed(bytes);
    attach::Msg type{};
    std::string payload;
    if (w.inbox.Next(type, payload)) {
        if (type == attach::Msg::NodeText && payload.size() <= attach::kMaxNodeText &&
            nodeMessages_.size() < kMaxNodeMessages)
            nodeMessages_.push_back(std::move(payload));
        w.dropped = true;
    } else if (w.inbox.Broken()) {
        w.dropped = true;
    }
}

std::string AttachServer::TakeOwnNodeMessage() {
    std::string m = std::move(nodeMessages_.front());
    nodeMessages_.pop_front();
    return m;
}

std::string AttachServer::Info() const {
    const CallerRecord& rec = door_->rec;
    // The minutes left as the status line shows them (the drop file's minutes less the time
    // in the door and what the sysop gave or took), the idle time as the watch counts it.
    const int idle = IdleSeconds(SecondsOfDay(*door_), rec.lastKeyTime);
    return attach::InfoPayload({node_, rec.userName, rec.doorTitle, rec.minutesRemaining, idle});
}

std::string AttachServer::ReadKey() {
    if (std::string key = inner_->ReadKey(); !key.empty() || suspended_) return key;
    if (!watchers_.empty()) {
        const int64_t now = clock_.NowMs();
        DropSilent(now);
        for (auto& w : watchers_) {
            const int64_t due = w->decoder.DeadlineMs();
            if (due >= 0 && now >= due) {
                w->decoder.Expire(now);
                TakeKeys(*w);
            }
        }
    }
    if (keys_.empty()) return {};
    std::string key = std::move(keys_.front());
    keys_.pop_front();
    return key;
}

int64_t AttachServer::EarliestKeyDeadlineMs() const {
    int64_t deadline = inner_->KeyDeadlineMs();
    auto earlier = [&deadline](int64_t t) {
        if (t >= 0 && (deadline < 0 || t < deadline)) deadline = t;
    };
    if (!keys_.empty()) earlier(clock_.NowMs());
    for (const auto& w : watchers_) {
        earlier(w->decoder.DeadlineMs());
        if (w->hello == 0 && !w->dropped) earlier(w->acceptedMs + kHelloMs);
    }
    return deadline;
}

void AttachServer::Suspend() {
    if (suspended_) return;
    Present();
    inner_->Suspend();
    suspended_ = true;
    // The listener goes so that a child can use the same name. epollFd_ and dirFd_ stay open for
    // Resume().
    Unpublish(static_cast<char>(Msg::Handover));
}

void AttachServer::Resume() {
    if (!suspended_) return;
    suspended_ = false;
    inner_->Resume();
    // A door that never got its directory or epoll descriptor stays unpublished. Earlier watchers
    // are gone and must connect again.
    if (dirFd_ >= 0 && epollFd_ >= 0 && listenFd_ < 0) Listen();
}

}  // namespace hw
