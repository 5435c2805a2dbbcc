// stream_line — see the header.
#include "kit/serial/stream_line.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "kit/core/signals.h"

namespace hw {
namespace {

// Consumed input is dropped from the buffer's front once it is at least this much.
constexpr std::size_t kDropConsumedAt = 4096;

// The most a write to a shared blocking descriptor takes at once (see StreamLine::Put).
constexpr std::size_t kSharedWritePiece = 256;

bool HasModemLines(int fd) {
    int bits = 0;
    return ioctl(fd, TIOCMGET, &bits) == 0;
}

}  // namespace

bool IsTcpSocket(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode)) return false;
    int type = 0, domain = 0;
    socklen_t len = sizeof type;
    if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &len) != 0 || type != SOCK_STREAM) return false;
    len = sizeof domain;
    if (getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &domain, &len) != 0) return false;
    return domain == AF_INET || domain == AF_INET6;
}

StreamLine::~StreamLine() { Detach(); }

namespace {

// A second open file of the same terminal or pipe, the line's own: O_NONBLOCK set on it
// for good changes nothing the BBS (or a program the door runs) shares, so no call needs
// the flags set and put back around it. -1 where the system refuses one (an exclusive
// serial line, a socket, no /proc): the shared descriptor is then used with care.
int OwnNonBlockingCopy(int fd, int access) {
    std::string path = "/proc/self/fd/" + std::to_string(fd);
    return open(path.c_str(), access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

}  // namespace

void StreamLine::Attach(int inFd, int outFd, bool ownNonBlockingFile) {
    Detach();
    queued_.clear();
    ownNonBlockingFile_ = ownNonBlockingFile;
    inFd_ = inFd;
    outFd_ = outFd;
    if (!decided_) {
        decided_ = true;
        utf8_ = settings_.charset == CharsetSetting::Utf8;
        switch (DecideTelnet(settings_.telnet, inFd).start) {
            case TelnetStart::Off: break;
            case TelnetStart::Speaking: filter_.emplace(TelnetFilter::Mode::Speaking); break;
            case TelnetStart::Watching: filter_.emplace(TelnetFilter::Mode::Watching); break;
        }
    }
    struct stat st {};
    const bool outKnown = fstat(outFd, &st) == 0;
    outSocket_ = outKnown && S_ISSOCK(st.st_mode);
    outPipe_ = outKnown && S_ISFIFO(st.st_mode);
    struct stat in {};
    bool inKnown = fstat(inFd, &in) == 0;
    inSocket_ = inKnown && S_ISSOCK(in.st_mode);
    sameFile_ = inFd == outFd || (inKnown && in.st_dev == st.st_dev && in.st_ino == st.st_ino);
    modemLines_ = isatty(inFd) && HasModemLines(inFd);
    hungUp_ = false;
    notice_ = false;
    looked_ = roomSeen_ = false;

    readFd_ = inFd;
    writeFd_ = outFd;
    readNonBlocking_ = inSocket_ || ownNonBlockingFile;  // a socket is read with MSG_DONTWAIT
    writeNonBlocking_ = outSocket_ || ownNonBlockingFile;
    if (!readNonBlocking_ && sameFile_ && !outSocket_) {
        ownRead_ = Fd(OwnNonBlockingCopy(inFd, O_RDWR));
        if (ownRead_.get() >= 0) {
            readFd_ = writeFd_ = ownRead_.get();
            readNonBlocking_ = writeNonBlocking_ = true;
        }
    } else {
        // Apart, each end gets its own copy in its own direction: a pipe copy opened for
        // both would be a writer of its own input, and end of file would never come.
        if (!readNonBlocking_ && (ownRead_ = Fd(OwnNonBlockingCopy(inFd, O_RDONLY))).get() >= 0) {
            readFd_ = ownRead_.get();
            readNonBlocking_ = true;
        }
        if (!writeNonBlocking_ && (ownWrite_ = Fd(OwnNonBlockingCopy(outFd, O_WRONLY))).get() >= 0) {
            writeFd_ = ownWrite_.get();
            writeNonBlocking_ = true;
        }
    }
    // A look is trusted while the keys it read last (see kLookTrustMs) where neither DCD
    // (Gone) nor the room for output a shared descriptor's poll saw (Put) is asked for after
    // them: those hold only for a moment, whatever keys it read.
    keysHoldLook_ = readNonBlocking_ && !modemLines_;
    ChooseReadWay();
    ChooseWriteWay();
    // The wait loop polls the input itself, beside the hang-up signal's wake descriptor
    // (kit/core/signals.h): one plain descriptor keeps a key's wake-up as cheap as it gets.

    // The door negotiates first; a re-open finds every option asked for and sends nothing.
    if (speaksTelnet()) {
        if (std::string opening = filter_->Opening(); !opening.empty()) SendRaw(opening);
    }
}

void StreamLine::Detach() {
    ownRead_.Close();
    ownWrite_.Close();
    inFd_ = outFd_ = readFd_ = writeFd_ = -1;
    notice_ = false;
    looked_ = false;
    ChooseWriteWay();
}

void StreamLine::HangUp() {
    hungUp_ = true;
    notice_ = true;
    writesAsIs_ = false;
}

inline bool StreamLine::Fresh() {
    if (!looked_ || clock_.WaitCount() != lookWait_) return false;
    return lookTimed_ ? clock_.NowMs() - lookMs_ < kLookTrustMs : Available();
}

// The descriptor has just been emptied; on a line with modem lines DCD is read at the same
// moment, so that carrier costs one call per look rather than one per question.
// keysWaiting: the input holds keys now (Available).
inline void StreamLine::MarkLooked(bool keysWaiting) {
    if (modemLines_ && !CarrierDetected()) {
        HangUp();
        return;
    }
    looked_ = true;
    lookWait_ = clock_.WaitCount();
    // A look that found nothing holds for a moment.
    lookTimed_ = !keysHoldLook_ || !keysWaiting;
    if (lookTimed_) lookMs_ = clock_.NowMs();
}

// DCD, read from the modem lines; up when the line will not say.
bool StreamLine::CarrierDetected() const {
    int bits = 0;
    return ioctl(inFd_, TIOCMGET, &bits) != 0 || (bits & TIOCM_CAR) != 0;
}

// One read without waiting. A descriptor shared with the BBS and no copy of it is polled
// first and read only when poll says a read will not block (a raw terminal's read then
// returns what is there); the same poll tells whether a write would find room (see Put).
// With nothing there, a hang-up it reports is returned as end of file.
inline ssize_t StreamLine::Receive(char* buf, std::size_t size) {
    if (inSocket_) return recv(readFd_, buf, size, MSG_DONTWAIT);
    if (readNonBlocking_) return read(readFd_, buf, size);
    return ReceiveShared(buf, size);
}

ssize_t StreamLine::ReceiveShared(char* buf, std::size_t size) {
    const bool oneFile = sameFile_ && !writeNonBlocking_ && !outSocket_;
    pollfd p{readFd_, static_cast<short>(POLLIN | POLLRDHUP | (oneFile ? POLLOUT : 0)), 0};
    if (poll(&p, 1, 0) < 0) return -1;
    roomSeen_ = oneFile && (p.revents & POLLOUT);
    if (p.revents & POLLIN) return read(readFd_, buf, size);
    if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) return 0;
    errno = EAGAIN;
    return -1;
}

// Reads what the line has now, without waiting. End of file, EIO (a pty whose other end
// closed), a reset socket and every other read failure mean the caller is gone. A read
// that returns less than it asked for has taken everything there was, so the common case
// of one key costs one read; until the next wait, what it found is trusted (Fresh) unless
// force asks again. Returns whether the descriptor answered (bytes, or none yet).
inline bool StreamLine::Fill(bool force) {
    if (!IsOpen() || hungUp_) return false;
    if (!force && Fresh()) return true;
    // The read lands at the input's end. The common look (a key or two, all there was, bytes
    // the caller's as they came) ends here; everything else goes on in ReadOn.
    char* const at = input_.ReadRoom();
    if (at == nullptr) return false;
    const ssize_t n = Receive(at, kReadSize);
    if (n > 0 && static_cast<std::size_t>(n) < kReadSize &&
        TakenAsRead({at, static_cast<std::size_t>(n)})) {
        input_.Commit(static_cast<std::size_t>(n));
        MarkLooked(/*keysWaiting=*/true);
        return true;
    }
    return ReadOn(at, n);
}

// Whether the bytes of a read (one byte at least) are the caller's where they lie: nothing
// of telnet in them, no UTF-8 to decode, no late report to look for (ChooseReadWay).
inline bool StreamLine::TakenAsRead(std::string_view bytes) const {
    const char* c = bytes.data();
    const char* const end = c + bytes.size();
    do {
        if (!passes_[static_cast<unsigned char>(*c)]) return false;
    } while (++c != end);
    return true;
}

// The byte values a read may hold and still be taken as read: those the telnet filter, the
// UTF-8 decoder and the late report filter would each hand back unchanged (their
// PassesThrough), once for all three. None while any of them is in the middle of something
// (a command, a CR before its LF, a character, reports looked for). Chosen again after each
// read that went through them, and whenever a setting changes one of them.
void StreamLine::ChooseReadWay() {
    const bool between = (!filter_ || filter_->BetweenCommands()) && !lateReports_.active() &&
                         (!utf8_ || decoder_.BetweenCharacters());
    for (std::size_t b = 0; b < passes_.size(); ++b) {
        passes_[b] = between && !(utf8_ && b >= 0x80) && !(filter_ && b == telnet::kIac) &&
                     !(speaksTelnet() && b == '\r');
    }
}

// Fill from a read at `at` that gave n, on to the line's end: bounded by what is kept and by
// what one call reads, so a storm of telnet commands adds nothing to the input, and does not
// keep the door in here for as long as it lasts.
bool StreamLine::ReadOn(char* at, ssize_t n) {
    bool got = false;
    for (std::size_t taken = 0;;) {
        if (n > 0) {
            got = true;
            taken += static_cast<std::size_t>(n);
            const std::string_view bytes(at, static_cast<std::size_t>(n));
            if (TakenAsRead(bytes)) {
                input_.Commit(bytes.size());
            } else if (filter_ && !filter_->PassesThrough(bytes)) {
                TelnetFilter::Result r = filter_->Feed(bytes);
                ChooseWriteWay();  // the caller's negotiation may have made the line speak telnet
                TakeIn(r.data);
                ChooseReadWay();
                if (!r.replies.empty()) SendRaw(r.replies);
                if (hungUp_) return got;
            } else {
                TakeIn(std::string(bytes));  // taken out of the room its result goes to
                ChooseReadWay();
            }
            if (static_cast<std::size_t>(n) < kReadSize) {
                MarkLooked(Available());
                return true;
            }
        } else if (n < 0 && errno == EINTR) {
            if (HangupSignalled()) return got;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            MarkLooked(Available());
            return true;
        } else {
            HangUp();
            return false;
        }
        if (taken >= kMaxBuffered || (at = input_.ReadRoom()) == nullptr) return got;
        n = Receive(at, kReadSize);
    }
}

// The caller's data bytes into the input: late probe answers out, UTF-8 back to CP437.
// data lies outside the input.
void StreamLine::TakeIn(std::string_view data) {
    std::string filtered;
    if (lateReports_.active()) {
        if (clock_.NowMs() < lateReportsUntilMs_) {
            lateReports_.Filter(data, filtered);
        } else {
            lateReports_.Stop(filtered);
            filtered.append(data);
        }
        data = filtered;
    }
    if (utf8_) {
        std::string decoded;
        decoder_.Decode(data, decoded);
        input_.Append(decoded);
    } else {
        input_.Append(data);
    }
}

char* StreamLine::InputBytes::MakeRoom(std::size_t n) {
    // Consumed bytes are dropped from the front once they are many and at least what is
    // left: each byte is moved about once, and a flood keeps the buffer bounded.
    if (pos_ >= kDropConsumedAt && pos_ >= size()) {
        std::copy(bytes_.begin() + static_cast<std::ptrdiff_t>(pos_),
                  bytes_.begin() + static_cast<std::ptrdiff_t>(end_), bytes_.begin());
        end_ -= pos_;
        pos_ = 0;
    }
    if (bytes_.size() - end_ < n) bytes_.resize(end_ + n);
    return bytes_.data() + end_;
}

void StreamLine::ExpectLateCursorReports(int count) {
    lateReports_.Expect(count);
    lateReportsUntilMs_ = clock_.NowMs() + kLateReportMs;
    ChooseReadWay();
}

// DCD down on a line with modem lines, or (when asked to look) a descriptor that reports a
// hang-up or error.
bool StreamLine::GoneByLine(bool lookAtDescriptor) {
    // A look moments ago found the line alive; for a separate output it saw only the input.
    if (Fresh() && (sameFile_ || !lookAtDescriptor)) return false;
    if (modemLines_ && !CarrierDetected()) {
        HangUp();
        return true;
    }
    if (!lookAtDescriptor) return false;
    pollfd p[2] = {{inFd_, POLLIN | POLLRDHUP, 0}, {outFd_, 0, 0}};
    nfds_t count = outFd_ != inFd_ ? 2 : 1;
    if (poll(p, count, 0) > 0) {
        for (nfds_t i = 0; i < count; ++i) {
            if (p[i].revents & (POLLHUP | POLLERR | POLLNVAL)) {
                HangUp();
                return true;
            }
        }
    }
    return false;
}

void StreamLine::PurgeInput() {
    if (!IsOpen()) return;
    if (isatty(inFd_)) tcflush(inFd_, TCIFLUSH);
    Fill(/*force=*/true);  // a socket or pipe is drained; telnet negotiation in it is still answered
    input_.Clear();
}

// A read that has just answered shows the line alive: a pty whose other end has closed
// answers EIO, a closed or reset socket end of file or an error, and Fill takes those as
// the hang-up. So the descriptor is polled only when the output is another file.
inline bool StreamLine::LookFindsGone() {
    const bool answered = Fill();
    if (!Gone(!(answered && sameFile_))) return false;
    notice_ = true;
    return true;
}

bool StreamLine::DataWaiting() {
    if (!IsOpen()) return false;
    return !LookFindsGone() && Available();
}

int StreamLine::ReadByte() {
    if (!IsOpen()) return -1;
    if (!Available()) Fill();
    if (!Available()) return -1;
    return input_.Take();
}

bool StreamLine::CarrierLost() { return IsOpen() && LookFindsGone(); }

// One look of a waiting loop, without the three calls' own look at whether the line is open.
SerialPort::InputLook StreamLine::LookForInput() {
    InputLook look;
    if (!IsOpen()) return look;
    if (LookFindsGone()) {
        look.carrierLost = true;
        return look;
    }
    if (Available()) look.byte = input_.Take();
    look.more = Available();
    return look;
}

void StreamLine::SetDtr(bool on) {
    if (!IsOpen() || !isatty(inFd_)) return;
    int bit = TIOCM_DTR;
    // A pty has no modem lines and answers ENOTTY or EINVAL; there is nothing to change.
    (void)ioctl(inFd_, on ? TIOCMBIS : TIOCMBIC, &bit);
}

// One write without waiting for room. On a socket the failure must come back as EPIPE even
// where SIGPIPE is not handled, and MSG_DONTWAIT keeps the shared file flags as they are.
// A descriptor shared with the BBS and no copy of it is written only once poll reports
// room, and then a piece small enough for the room poll promises (a terminal reports it
// with under 256 bytes queued, a pipe with a page free), so the blocking write returns.
inline ssize_t StreamLine::Put(std::string_view bytes) {
    if (outSocket_) return send(writeFd_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (writeNonBlocking_) return write(writeFd_, bytes.data(), bytes.size());
    return PutShared(bytes);
}

ssize_t StreamLine::PutShared(std::string_view bytes) {
    const std::size_t piece = std::min(bytes.size(), kSharedWritePiece);
    // Room the last look saw, moments ago, takes one piece; then poll asks again.
    const bool room = roomSeen_ && Fresh();
    roomSeen_ = false;
    if (room) return write(writeFd_, bytes.data(), piece);
    pollfd p{writeFd_, POLLOUT, 0};
    int ready = poll(&p, 1, 0);
    if (ready < 0) return -1;
    if (ready == 0) {
        errno = EAGAIN;
        return -1;
    }
    if (!(p.revents & POLLOUT)) {
        errno = EPIPE;  // a hang-up or error and no room: the other end is gone
        return -1;
    }
    return write(writeFd_, bytes.data(), piece);
}

void StreamLine::Write(std::string_view bytes) {
    // The bounded wait of a line written on its own; the kit's own writes wait in the door's
    // one wait instead (SerialWrite), where the sysop's end key is heard during a stall.
    WriteState state = WriteNow(bytes);
    if (state != WriteState::Stalled) return;
    StallWatch stall(*this, clock_.NowMs());
    while (state == WriteState::Stalled) {
        if (stall.Expired(clock_.NowMs())) {
            queued_.clear();
            HangUp();
            return;
        }
        pollfd p{writeFd_, POLLOUT, 0};
        const int ready = clock_.WaitReadable({&p, 1}, stall.WakeMs(clock_.NowMs()));
        if ((ready < 0 && HangupSignalled()) ||
            (ready > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)))) {
            queued_.clear();
            HangUp();
            return;
        }
        state = WriteNow({});
        stall.Look(clock_.NowMs());
    }
}

SerialPort::WriteState StreamLine::WriteNow(std::string_view bytes) {
    // The common write: a line that sends the bytes as they are (ChooseWriteWay), the caller
    // there, nothing queued ahead, and the line takes the bytes whole. Anything else is
    // decided by WriteByRules, which for these bytes would do just this.
    if (!writesAsIs_ || HangupSignalled() || !queued_.empty() || bytes.empty())
        return WriteByRules(bytes);
    const ssize_t n = Put(bytes);
    if (n == static_cast<ssize_t>(bytes.size())) return WriteState::Sent;
    return WriteRest(bytes, n);
}

SerialPort::WriteState StreamLine::WriteByRules(std::string_view bytes) {
    if (!IsOpen() || abandoned_) return WriteState::Sent;
    // The descriptor is not polled first: writing to a line whose other end has gone fails
    // by itself (EIO, EPIPE, a reset), and Flush takes that as the hang-up.
    if (Gone(false)) {
        queued_.clear();
        notice_ = true;
        return WriteState::Gone;
    }
    // The bytes change on their way out only above 127 for a UTF-8 caller, and on a telnet
    // line for a 255 in them; otherwise they go as they are.
    if ((utf8_ && !IsAscii(bytes)) ||
        (speaksTelnet() && bytes.find(static_cast<char>(telnet::kIac)) != std::string_view::npos))
        bytes = Changed(bytes);
    // Nothing queued ahead: the bytes are written from where they are. Otherwise Flush sends
    // what is left (a failure it meets again, and answers).
    if (queued_.empty() && !bytes.empty()) {
        const ssize_t n = Put(bytes);
        if (n == static_cast<ssize_t>(bytes.size())) return WriteState::Sent;
        return WriteRest(bytes, n);
    }
    return Flush(bytes);
}

// After a first write that took n of the bytes (or failed): Flush sends the rest, queues
// what the line does not take, or meets the failure again and answers it.
SerialPort::WriteState StreamLine::WriteRest(std::string_view bytes, ssize_t n) {
    if (n > 0) bytes.remove_prefix(static_cast<std::size_t>(n));
    return Flush(bytes);
}

// Whether a write may skip the rules: the line is open, the caller there as far as it
// knows, and not abandoned; it has no modem lines whose carrier a write must ask for, and
// changes no byte on the way out (no UTF-8 caller, no telnet spoken). Chosen again
// whenever one of those changes (a hang-up clears it).
void StreamLine::ChooseWriteWay() {
    writesAsIs_ = IsOpen() && !hungUp_ && !abandoned_ && !modemLines_ && !utf8_ && !speaksTelnet();
}

// The bytes as the caller is to get them: UTF-8, or with each 255 doubled on a telnet line
// (UTF-8 holds no 255). In the line's own buffer, kept from write to write.
std::string_view StreamLine::Changed(std::string_view bytes) {
    changed_.clear();
    if (utf8_) {
        encoder_.Encode(bytes, changed_);
    } else {
        changed_ = TelnetEscape(bytes);
    }
    return changed_;
}

// The line's own bytes (telnet negotiation and replies): raw, behind what is queued; a
// stalled line keeps them queued, up to kMaxQueuedForReplies.
void StreamLine::SendRaw(std::string_view bytes) {
    if (abandoned_ || !IsOpen()) return;
    if (queued_.size() + bytes.size() > kMaxQueuedForReplies) return;
    Flush(bytes);
}

void StreamLine::AbandonOutput(bool callerGone) {
    abandoned_ = true;
    ChooseWriteWay();
    queued_.clear();
    if (callerGone) HangUp();
}

// Writes the queue and then more while the line takes them: one write() for the whole when
// it can. With nothing queued, more is written from where it is, and only what the line did
// not take is queued. A failure drops the rest and raises the notice.
SerialPort::WriteState StreamLine::Flush(std::string_view more) {
    if (!queued_.empty() && !more.empty()) {
        queued_.append(more);
        more = {};
    }
    const bool fromQueue = !queued_.empty();
    const std::string_view out = fromQueue ? std::string_view(queued_) : more;
    std::size_t sent = 0;
    WriteState state = WriteState::Sent;
    while (sent < out.size()) {
        const ssize_t n = Put(out.substr(sent));
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            if (HangupSignalled()) {
                state = WriteState::Gone;
                break;
            }
            continue;
        }
        state = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) ? WriteState::Stalled
                                                                   : WriteState::Gone;
        break;  // EPIPE, EIO, ECONNRESET and the like: the other end is gone
    }
    if (state == WriteState::Gone) {
        queued_.clear();
        HangUp();
    } else if (fromQueue) {
        queued_.erase(0, sent);
    } else if (sent < out.size()) {
        queued_.assign(out.substr(sent));
    }
    return state;
}

int StreamLine::UnsentBytes() const {
    int inSystem = 0;
    // TIOCOUTQ is SIOCOUTQ: a terminal's output queue (a pty reports none: its bytes count as
    // taken once written), a socket's bytes not yet acknowledged; a pipe's unread bytes.
    if (writeFd_ < 0 || ioctl(writeFd_, outPipe_ ? FIONREAD : TIOCOUTQ, &inSystem) != 0 || inSystem < 0)
        inSystem = 0;
    return static_cast<int>(std::min<std::size_t>(queued_.size(), INT32_MAX / 2)) + inSystem;
}

CallerTerminal StreamLine::Terminal() const {
    CallerTerminal t;
    t.utf8 = utf8_;
    if (filter_) {
        t.columns = filter_->columns();
        t.rows = filter_->rows();
        t.type = filter_->terminalType();
    }
    // A pty the BBS runs the door on carries the caller's window size itself (a host that
    // relays an SSH or telnet caller sets it); a serial device answers 0 by 0.
    winsize ws{};
    if (inFd_ >= 0 && isatty(inFd_) && ioctl(inFd_, TIOCGWINSZ, &ws) == 0) {
        t.windowColumns = ws.ws_col;
        t.windowRows = ws.ws_row;
    }
    return t;
}

}  // namespace hw
