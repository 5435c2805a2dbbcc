// line — the caller's-line seam: what the kit asks of the serial line, whatever it really is
// (a serial device, a pty, a socket or descriptors the BBS handed over). Implementations
// live in kit/serial; the kit reaches them only through the Serial* routines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace hw {

/// The word a driver-side open answers with when the line is there.
inline constexpr int16_t kDriverSignature = 0x1954;

/// What the line has learnt of the caller's terminal (a telnet client's window size and
/// terminal type, a pty's own window size); 0 and "" for what it does not know.
struct CallerTerminal {
    int columns{0};  ///< the telnet client's window size (NAWS)
    int rows{0};
    std::string type;
    bool utf8{false};  ///< the line sends the caller UTF-8 (and reads the caller's UTF-8)
    int windowColumns{0};  ///< the size of the pty (or terminal) the line is, where it is one
    int windowRows{0};
};

class SerialPort;

/// The stall rule for a write that waits for the line: the caller counts as gone once the
/// line's unsent output (SerialPort::UnsentBytes) has stood still for the stall limit. A
/// poll that reports room is not the measure: a socket reports room only once a good part
/// of its buffer is free, so a slow caller who reads would look stalled.
class StallWatch {
public:
    /// How often a stalled write looks at the unsent count while it waits.
    static constexpr int64_t kLookMs = 250;
    StallWatch(SerialPort& line, int64_t nowMs);
    /// Looks at the unsent count; any shrink starts the limit again.
    void Look(int64_t nowMs);
    bool Expired(int64_t nowMs) const { return nowMs >= deadlineMs_; }
    /// When the wait must end for the next look (or the limit).
    int64_t WakeMs(int64_t nowMs) const { return nowMs + kLookMs < deadlineMs_ ? nowMs + kLookMs : deadlineMs_; }

private:
    SerialPort& line_;
    int64_t limitMs_;
    int unsent_;
    int64_t deadlineMs_;
};

class SerialPort {
public:
    virtual ~SerialPort() = default;
    /// Opens port (1-15) the way start-up asks: with fossil set, word receives 0x1954 when
    /// the driver side answers, anything else on failure; without, word is the IRQ (unused
    /// on Linux). Returns whether a line is now open. DTR is up afterwards.
    virtual bool Open(int16_t port, int16_t& word, bool fossil) = 0;
    /// Releases the line without hanging up the caller.
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    /// Whether closing the line and opening it again after a while means anything: true only
    /// for a serial device the door opened by path (a character device that is not a pty),
    /// where a driver or modem may stall on a line left idle. An inherited descriptor, a pipe,
    /// a socket or a pty has nothing to refresh. Known from the last open, and kept while
    /// the line is closed.
    virtual bool RefreshesWhenIdle() const { return false; }
    /// Discards received, unread bytes.
    virtual void PurgeInput() = 0;
    /// True when a byte is waiting; false (and the notice raised) when carrier is down.
    virtual bool DataWaiting() = 0;
    /// Whether bytes the line has already read are waiting to be handed out, asking the
    /// descriptor nothing: a wait on PollFd() sees the rest. A line that keeps no such bytes
    /// looks as DataWaiting does.
    virtual bool HasBufferedInput() { return DataWaiting(); }
    /// The next received byte, or -1 when none; never waits.
    virtual int ReadByte() = 0;
    /// True when carrier detect is down; false when up or when no line is open.
    virtual bool CarrierLost() = 0;
    /// What a loop that waits for the caller asks after each wait, in one call: CarrierLost(),
    /// and while carrier is there ReadByte() and then HasBufferedInput().
    struct InputLook {
        int byte{-1};       ///< as ReadByte; -1 also when carrier is lost (not read)
        bool carrierLost{false};
        bool more{false};   ///< as HasBufferedInput after the byte
    };
    virtual InputLook LookForInput() {
        InputLook look;
        look.carrierLost = CarrierLost();
        if (look.carrierLost) return look;
        look.byte = ReadByte();
        look.more = HasBufferedInput();
        return look;
    }
    virtual void SetDtr(bool on) = 0;
    /// Sends bytes in order in as few writes as the line allows; never blocks forever.
    /// When carrier is found down, the rest is dropped and the notice raised.
    virtual void Write(std::string_view bytes) = 0;

    enum class WriteState : uint8_t { Sent, Stalled, Gone };
    /// Sends bytes as far as the line takes them now, never waiting. What it does not take
    /// stays queued in the line, ahead of any later output: Stalled (poll WriteFd() for
    /// room, then call again, with nothing or with more to add). Gone: the caller has hung
    /// up; the queue is dropped and the notice raised, as Write does.
    virtual WriteState WriteNow(std::string_view bytes) = 0;
    /// Bytes written and not yet taken by the other end: what the line still queues plus what
    /// the system has not sent (a socket's unsent and unacknowledged bytes, a terminal's output
    /// queue, a pipe's unread bytes); 0 when it cannot tell. A stall is this count standing
    /// still (StallWatch); a slow caller who reads makes it shrink.
    virtual int UnsentBytes() const { return 0; }
    /// Descriptor to poll with POLLOUT for room to write; -1 when closed.
    virtual int WriteFd() const = 0;
    /// How long the unsent output may stand still before the caller counts as gone.
    virtual int64_t StallLimitMs() const { return kDefaultStallLimitMs; }
    /// Half a minute is longer than any caller pauses a screen on purpose (an XOFF), and
    /// short enough that the sysop gets the door back.
    static constexpr int64_t kDefaultStallLimitMs = 30'000;
    /// Drops what is queued and every later write: the caller stopped reading and the sysop
    /// ended the call, so the door's closing sends nothing more to the stalled line. With
    /// callerGone (the stall lasted too long, a hang-up signal came) the carrier counts as
    /// lost and the notice is raised.
    virtual void AbandonOutput(bool callerGone) = 0;
    /// Descriptor to poll for input, -1 when closed.
    virtual int PollFd() const = 0;
    /// The carrier-loss notice: true once after the line has seen the caller go away.
    virtual bool TakeCarrierNotice() = 0;
    virtual CallerTerminal Terminal() const { return {}; }
    /// From now on the caller's terminal takes UTF-8 (the charset probe found it so): text
    /// bytes go out as their glyphs' UTF-8 and its UTF-8 comes back as CP437.
    virtual void SetCallerUtf8(bool /*on*/) {}
    /// Cursor reports that probes asked for and did not get within their wait: taken out of
    /// the caller's input when they come.
    virtual void ExpectLateCursorReports(int /*count*/) {}
};

inline StallWatch::StallWatch(SerialPort& line, int64_t nowMs)
    : line_(line), limitMs_(line.StallLimitMs()), unsent_(line.UnsentBytes()), deadlineMs_(nowMs + limitMs_) {}

inline void StallWatch::Look(int64_t nowMs) {
    const int unsent = line_.UnsentBytes();
    if (unsent < unsent_) deadlineMs_ = nowMs + limitMs_;
    unsent_ = unsent;
}

}  // namespace hw
