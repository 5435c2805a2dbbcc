// scripted_line — see the header.
#include "tests/support/scripted_line.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>

namespace hw::test {

// Plays a serial line from memory: Feed queues input for ReadByte, and Write records what gets
// through. Carrier state decides what passes, and its loss raises a notice that is held until
// taken or until the line is opened or closed. Changes to input or carrier end in SyncPollFd,
// which keeps the eventfd's readiness in step for poll() loops.
ScriptedLine::ScriptedLine() {
    eventFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (eventFd_ < 0) throw std::runtime_error("eventfd failed");
}

ScriptedLine::~ScriptedLine() {
    if (eventFd_ >= 0) ::close(eventFd_);
}

bool ScriptedLine::Open(int16_t port, int16_t& word, bool fossil) {
    ++opens_;
    lastPort_ = port;
    lastFossil_ = fossil;
    // Only driver mode touches word, and a failed open sets it to 0.
    if (fossil) word = openSucceeds ? driverAnswer : 0;
    if (!openSucceeds) return false;
    open_ = true;
    notice_ = false;
    dtr_ = true;
    SyncPollFd();
    return true;
}

void ScriptedLine::Close() {
    if (!open_) return;
    ++closes_;
    open_ = false;
    notice_ = false;  // a notice goes with the line it came from
}

void ScriptedLine::PurgeInput() {
    ++purges_;
    input_.clear();
    SyncPollFd();
}

bool ScriptedLine::DataWaiting() {
    if (!open_) return false;
    // Without carrier, queued bytes are reported as not waiting, though ReadByte would still hand
    // them out.
    if (!carrier_) {
        RaiseNotice();
        return false;
    }
    return !input_.empty();
}

int ScriptedLine::ReadByte() {
    if (!open_ || input_.empty()) return -1;
    auto byte = static_cast<unsigned char>(input_.front());
    input_.pop_front();
    SyncPollFd();
    return byte;
}

bool ScriptedLine::CarrierLost() {
    if (!open_) return false;
    if (!carrier_) RaiseNotice();
    return !carrier_;
}

void ScriptedLine::SetDtr(bool on) {
    dtr_ = on;
    dtrChanges_.push_back(on);
}

SerialPort::WriteState ScriptedLine::WriteNow(std::string_view bytes) {
    // A closed or abandoned line discards the bytes yet answers Sent.
    if (!open_ || abandoned_) return WriteState::Sent;
    if (!carrier_) {
        RaiseNotice();
        return WriteState::Gone;
    }
    if (stalled_) {
        stalledOutput_.append(bytes);
        return WriteState::Stalled;
    }
    Write(bytes);
    // Carrier is checked again because Write may have reached the cut mark, or its hook may have
    // dropped carrier; the result is then Gone even if some bytes were delivered.
    return carrier_ ? WriteState::Sent : WriteState::Gone;
}

void ScriptedLine::Write(std::string_view bytes) {
    if (!open_ || bytes.empty() || abandoned_) return;
    if (!carrier_) {
        RaiseNotice();
        return;
    }
    std::string_view delivered = bytes;
    if (cutAfter_) {
        // With a cut after 5, a write of 3 leaves 2; a following write of 4 delivers 2 bytes and
        // loses the rest. Landing exactly on the mark also drops carrier.
        if (bytes.size() >= *cutAfter_) {
            delivered = bytes.substr(0, *cutAfter_);
            cutAfter_.reset();
            carrier_ = false;
            RaiseNotice();
            SyncPollFd();
        } else {
            *cutAfter_ -= bytes.size();
        }
    }
    if (delivered.empty()) return;
    writes_.emplace_back(delivered);
    if (onWrite) onWrite(*this, delivered);
}

bool ScriptedLine::TakeCarrierNotice() {
    bool raised = notice_;
    notice_ = false;
    return raised;
}

void ScriptedLine::Feed(std::string_view bytes) {
    input_.insert(input_.end(), bytes.begin(), bytes.end());
    SyncPollFd();
}

void ScriptedLine::DropCarrier() {
    carrier_ = false;
    RaiseNotice();
    SyncPollFd();
}

void ScriptedLine::RestoreCarrier() {
    carrier_ = true;
    SyncPollFd();
}

void ScriptedLine::CutCarrierAfter(std::size_t bytes) { cutAfter_ = bytes; }

std::string ScriptedLine::output() const {
    std::string all;
    for (const std::string& w : writes_) all += w;
    return all;
}

// The eventfd counter is non-zero exactly while a waiting loop has something to look at.
void ScriptedLine::SyncPollFd() {
    bool ready = !input_.empty() || !carrier_;
    uint64_t count = 0;
    // Reading resets the counter to zero, and the non-blocking descriptor then ends the loop, so
    // at most a single count is pending afterwards.
    while (::read(eventFd_, &count, sizeof count) > 0) {
    }
    if (ready) {
        count = 1;
        (void)!::write(eventFd_, &count, sizeof count);
    }
}

}  // namespace hw::test
