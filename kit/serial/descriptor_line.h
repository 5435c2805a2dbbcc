// descriptor_line — a line the BBS opened and handed over: standard input/output or an
// inherited descriptor. A terminal is put in the line's raw mode at the first open and put
// back when the line object goes; telnet is as the settings decide for the descriptor
// (line_settings). The descriptors are never closed: closing only stops using them.
#pragma once

#include "kit/serial/stream_line.h"
#include "kit/serial/tty_mode.h"

namespace hw {

/// True when fd is open for the given direction and is something a caller can be on
/// (a terminal or other character device, a socket, a pipe) rather than a file.
bool UsableLineDescriptor(int fd, bool forReading, bool forWriting);

class DescriptorLine final : public StreamLine {
public:
    DescriptorLine(Clock& clock, int inFd, int outFd) : StreamLine(clock), in_(inFd), out_(outFd) {}
    ~DescriptorLine() override;

    /// The driver "answers" (word 0x1954 in driver mode) when the descriptors are open and
    /// usable; otherwise returns false with errno set.
    bool Open(int16_t port, int16_t& word, bool fossil) override;
    void Close() override;

private:
    int in_;
    int out_;
    TtyMode ttyIn_;
    TtyMode ttyOut_;
};

}  // namespace hw
