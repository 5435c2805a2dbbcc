// stream_line — the caller's line over open descriptors, whatever they are (serial device,
// pty, socket, pipes): non-blocking reads into a small buffer, writes bounded in time,
// carrier from DCD or from the hang-up the descriptor reports, DTR, and the telnet rules and
// caller charset the sysop's settings give (line_settings). It never closes a descriptor it
// was given (DeviceLine and DescriptorLine decide where they come from and what closing
// means); it only opens its own non-blocking copy of a shared terminal or pipe, so a key
// costs a wait, one read and one write.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "kit/core/clock.h"
#include "kit/core/files.h"
#include "kit/core/line.h"
#include "kit/core/signals.h"
#include "kit/serial/caller_charset.h"
#include "kit/serial/line_settings.h"
#include "kit/serial/telnet.h"

namespace hw {

/// True when fd is a TCP socket (IPv4 or IPv6): the line that speaks telnet.
bool IsTcpSocket(int fd);

class StreamLine : public SerialPort {
public:
    /// How long a write may go without the line taking a single byte before the caller
    /// counts as gone, unless the sysop sets another (HNGWRK_STALL_SECONDS).
    static constexpr int64_t kWriteStallLimitMs = kDefaultStallLimitMs;
    /// The most input kept read and not yet taken by the door (far more than a caller's
    /// paste); the rest waits in the system, and a flood of keys costs no memory.
    static constexpr std::size_t kMaxBuffered = 16 * 1024;
    /// The most output the line queues for telnet replies to a caller who does not read:
    /// past it a caller's negotiation goes unanswered (refused options need no answer to
    /// stay refused), so a storm of them cannot grow the queue without end.
    static constexpr std::size_t kMaxQueuedForReplies = 64 * 1024;
    /// How long what one look at the input found (nothing more waiting, carrier up) is
    /// trusted when no wait has been made since: the passes of the door's loop between two
    /// waits then ask the descriptor nothing. Without modem lines, and where a read needs no
    /// poll first (a socket, the line's own copy of a terminal or pipe), a look that read
    /// keys is trusted while they last instead, with no clock to read on a key's way: what
    /// came after them (more keys, the hang-up) is heard once they are taken. A caller's
    /// next key wakes the wait at once; a loop that never waits (a file shown to the end)
    /// sees a key this much later.
    static constexpr int64_t kLookTrustMs = 20;

    /// The clock is used for the bounded waits of a write.
    explicit StreamLine(Clock& clock) : clock_(clock) {}
    ~StreamLine() override;
    StreamLine(const StreamLine&) = delete;
    StreamLine& operator=(const StreamLine&) = delete;

    bool IsOpen() const final { return inFd_ >= 0; }
    void PurgeInput() override;
    bool DataWaiting() final;
    bool HasBufferedInput() final { return IsOpen() && Available(); }
    int ReadByte() final;
    bool CarrierLost() final;
    /// Kept whole: the system port's call then goes straight to it, its answer as it is.
    [[gnu::noinline]] InputLook LookForInput() final;
    void SetDtr(bool on) override;
    void Write(std::string_view bytes) override;
    WriteState WriteNow(std::string_view bytes) final;
    int WriteFd() const override { return writeFd_; }
    int UnsentBytes() const override;
    int64_t StallLimitMs() const override { return settings_.stallLimitMs; }
    void AbandonOutput(bool callerGone) override;
    /// Readable when input (or a hang-up) is waiting on the line, or a hang-up signal came.
    int PollFd() const final { return inFd_; }
    bool TakeCarrierNotice() final {
        const bool raised = notice_;
        notice_ = false;
        return raised;
    }
    CallerTerminal Terminal() const override;
    void SetCallerUtf8(bool on) override {
        utf8_ = on;
        ChooseReadWay();
        ChooseWriteWay();
    }
    void ExpectLateCursorReports(int count) override;

    /// How long after a probe its late answers are still looked for in the caller's input.
    static constexpr int64_t kLateReportMs = 10'000;

    /// The sysop's settings, taken before the first open; the telnet decision is made then,
    /// on the descriptor, and kept across a close and re-open.
    void UseSettings(const CallerLineSettings& settings) { settings_ = settings; }
    bool speaksTelnet() const { return filter_ && filter_->speaking(); }
    bool hasModemLines() const { return modemLines_; }

protected:
    /// Starts using the descriptors (inFd may equal outFd); a stale notice is dropped.
    /// Bytes received and not yet read before a Detach are still there. ownNonBlockingFile:
    /// the line opened the descriptor itself with O_NONBLOCK, so no other program shares
    /// its file flags and they need no setting around each call.
    void Attach(int inFd, int outFd, bool ownNonBlockingFile = false);
    /// Stops using them; a pending notice goes with the line. Received bytes are kept, so
    /// closing and re-opening the same line loses none of the caller's keys.
    void Detach();
    int inFd() const { return inFd_; }
    int outFd() const { return outFd_; }

private:
    [[gnu::always_inline]] bool Fill(bool force = false);
    [[gnu::always_inline]] bool TakenAsRead(std::string_view bytes) const;
    void ChooseReadWay();
    /// Fill's rest, kept out of it so that the common look stays short.
    [[gnu::noinline]] bool ReadOn(char* at, ssize_t n);
    /// One look at the line (Fill) and whether it shows the caller gone; raises the notice then.
    [[gnu::always_inline]] bool LookFindsGone();
    ssize_t Receive(char* buf, std::size_t size);
    ssize_t ReceiveShared(char* buf, std::size_t size);
    bool Fresh();
    [[gnu::always_inline]] void MarkLooked(bool keysWaiting);
    bool CarrierDetected() const;
    void HangUp();
    /// The caller is gone: a hang-up seen before, the BBS's hang-up signal, or what the line
    /// itself says (GoneByLine). Without modem lines and not asked to look at the descriptor
    /// there is nothing more to ask, and no clock to read on a key's path.
    bool Gone(bool lookAtDescriptor = true) {
        if (hungUp_) return true;
        if (HangupSignalled()) {
            HangUp();
            return true;
        }
        if (!lookAtDescriptor && !modemLines_) return false;
        return GoneByLine(lookAtDescriptor);
    }
    bool GoneByLine(bool lookAtDescriptor);
    /// WriteNow's general way and the rest of a write the line did not take whole, kept out
    /// of it so that the common write stays short.
    [[gnu::noinline]] WriteState WriteByRules(std::string_view bytes);
    [[gnu::noinline]] WriteState WriteRest(std::string_view bytes, ssize_t n);
    void ChooseWriteWay();
    WriteState Flush(std::string_view more = {});
    void SendRaw(std::string_view bytes);
    std::string_view Changed(std::string_view bytes);
    ssize_t Put(std::string_view bytes);
    ssize_t PutShared(std::string_view bytes);
    bool Available() const { return !input_.empty(); }
    void TakeIn(std::string_view data);

    /// The most one read asks for.
    static constexpr std::size_t kReadSize = 4096;

    /// The caller's bytes read and not yet handed out, in memory a read lands in directly
    /// (Room, then Commit): a key's byte is copied nowhere on its way to the door.
    class InputBytes {
    public:
        bool empty() const { return pos_ == end_; }
        std::size_t size() const { return end_ - pos_; }
        unsigned char Take() { return static_cast<unsigned char>(bytes_[pos_++]); }
        void Clear() { pos_ = end_ = 0; }
        /// Where the next n bytes go; they count once committed.
        char* Room(std::size_t n) {
            if (pos_ == end_) pos_ = end_ = 0;
            return bytes_.size() - end_ >= n ? bytes_.data() + end_ : MakeRoom(n);
        }
        /// Room for one read (kReadSize bytes), or null when kMaxBuffered are kept unread
        /// already: the rest waits in the system. Once all is taken a read lands at the
        /// front, which always has the room.
        char* ReadRoom() {
            if (pos_ == end_) {
                pos_ = end_ = 0;
                return bytes_.data();
            }
            if (size() >= kMaxBuffered) return nullptr;
            return bytes_.size() - end_ >= kReadSize ? bytes_.data() + end_ : MakeRoom(kReadSize);
        }
        void Commit(std::size_t n) { end_ += n; }
        void Append(std::string_view data) {
            data.copy(Room(data.size()), data.size());
            Commit(data.size());
        }

    private:
        char* MakeRoom(std::size_t n);
        /// Storage only: the unread bytes are [pos_, end_). It never shrinks from one read's size.
        std::string bytes_ = std::string(kReadSize, '\0');
        std::size_t pos_{0};
        std::size_t end_{0};
    };

    Clock& clock_;
    int inFd_{-1};
    int outFd_{-1};
    int readFd_{-1};   ///< what reads use: inFd_, or the line's own non-blocking copy of it
    int writeFd_{-1};  ///< likewise for writes
    Fd ownRead_;   ///< the copies the line opened (closed at Detach); none when -1
    Fd ownWrite_;
    bool readNonBlocking_{false};   ///< reads and writes need no flag change around them
    bool writeNonBlocking_{false};
    bool looked_{false};  ///< the last look emptied the descriptor and found carrier up
    bool roomSeen_{false};  ///< that look saw room for output on a shared descriptor
    uint64_t lookWait_{0};
    bool keysHoldLook_{false};  ///< a look that read keys is trusted while they last
    bool lookTimed_{false};  ///< the look is trusted until lookMs_ + kLookTrustMs, not while its keys last
    int64_t lookMs_{0};
    bool outSocket_{false};
    bool outPipe_{false};
    bool inSocket_{false};
    bool sameFile_{false};  ///< input and output are one file (one device, one socket)
    bool ownNonBlockingFile_{false};
    bool modemLines_{false};
    bool hungUp_{false};
    bool notice_{false};
    CallerLineSettings settings_;
    bool decided_{false};  ///< the telnet decision is made (at the first Attach)
    std::optional<TelnetFilter> filter_;  ///< none when telnet is off
    bool utf8_{false};  ///< the caller's terminal takes UTF-8
    Utf8Encoder encoder_;
    Utf8Decoder decoder_;
    LateReportFilter lateReports_;
    /// Which byte values a read may hold and be taken as read (ChooseReadWay).
    std::array<bool, 256> passes_{};
    int64_t lateReportsUntilMs_{0};
    InputBytes input_;
    std::string queued_;     ///< output the line has not taken yet, already encoded
    std::string changed_;    ///< a write's bytes as encoded for the caller (Changed)
    bool abandoned_{false};  ///< AbandonOutput: every write is dropped
    bool writesAsIs_{false};  ///< a write needs none of the rules (ChooseWriteWay)
};

}  // namespace hw
