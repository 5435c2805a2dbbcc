// device_line — a serial device the door opens by path (direct mode, or a path the sysop
// names for the port): raw 8-bit, flow control, HUPCL off, DTR up. Closing never hangs
// the caller up; on a pty, whose last close is itself the hang-up, the descriptor is kept
// (unused, still raw) until the line object goes away, so a pty is opened by its path once.
#pragma once

#include <cstdint>
#include <string>

#include "kit/serial/stream_line.h"
#include "kit/serial/tty_mode.h"

namespace hw {

/// Any pty a path names is taken as the caller's (a door's own rig, say).
inline constexpr int64_t kAnyPtyAge = INT64_MAX;

/// Whether a pty made at madeNs (its status-change time) is too young for a door that takes
/// only ptys made before boundNs, with the real-time clock at nowNs: all on the real-time
/// clock, ns. A pty that looks made after now is not refused (the clock was stepped back).
bool PtyMadeAfterTheBound(int64_t madeNs, int64_t boundNs, int64_t nowNs);

class DeviceLine final : public StreamLine {
public:
    /// A pty the path names is opened only if it was made before ptysMadeBeforeNs (real
    /// time, ns): see SystemSerialPort::AcceptPtysMadeBefore.
    DeviceLine(Clock& clock, std::string path, int64_t ptysMadeBeforeNs = kAnyPtyAge)
        : StreamLine(clock), path_(std::move(path)), ptysMadeBeforeNs_(ptysMadeBeforeNs) {}
    ~DeviceLine() override;

    /// Opens the device; on failure returns false with errno saying why. The port number
    /// is already in the path; word is set only in driver mode (0x1954 when open).
    bool Open(int16_t port, int16_t& word, bool fossil) override;
    void Close() override;
    bool RefreshesWhenIdle() const override { return serialDevice_; }

    const std::string& path() const { return path_; }

private:
    bool CallersPty(int fd) const;  // false (errno ENXIO) for a pty made too late

    std::string path_;
    int64_t ptysMadeBeforeNs_;
    int keptFd_{-1};
    bool serialDevice_{false};  ///< the last open found a character device, not a pty
    TtyMode tty_;
};

}  // namespace hw
