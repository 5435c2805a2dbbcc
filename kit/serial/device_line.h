// device_line — a serial device the door opens by path (direct mode, or a path the sysop
// names for the port): raw 8-bit, flow control, HUPCL off, DTR up. Closing never hangs
// the caller up; on a pty, whose last close is itself the hang-up, the descriptor is kept
// (unused, still raw) until the line object goes away.
#pragma once

#include <string>

#include "kit/serial/stream_line.h"
#include "kit/serial/tty_mode.h"

namespace hw {

class DeviceLine final : public StreamLine {
public:
    DeviceLine(Clock& clock, std::string path) : StreamLine(clock), path_(std::move(path)) {}
    ~DeviceLine() override;

    /// Opens the device; on failure returns false with errno saying why. The port number
    /// is already in the path; word is set only in driver mode (0x1954 when open).
    bool Open(int16_t port, int16_t& word, bool fossil) override;
    void Close() override;

    const std::string& path() const { return path_; }

private:
    std::string path_;
    int keptFd_{-1};
    TtyMode tty_;
};

}  // namespace hw
