// tty_mode — the line settings of a terminal line (raw 8-bit, no echo, RTS/CTS, XON/XOFF on
// a device, no hang-up on close, speed untouched) and putting back what was there before.
// Touches only the termios of the descriptor it is given.
#pragma once

#include <termios.h>

#include <cstdint>

namespace hw {

/// XON/XOFF flow control on the line. A serial device keeps it; a pty has no wire to pace,
/// and there a caller's Ctrl-S and Ctrl-Q are keys for the door.
enum class SoftwareFlow : uint8_t { Off = 0, On };

/// The caller's line settings made from the ones the BBS left: 8 data bits, no parity, no
/// echo or line editing, no character translation, RTS/CTS, XON/XOFF both ways or neither,
/// HUPCL off; speed and stop bits as they were.
termios LineSettings(const termios& from, SoftwareFlow flow);

/// True when fd is the caller's side of a pseudo-terminal rather than a real device.
bool IsPtySlave(int fd);

class TtyMode {
public:
    /// What Restore puts back: the settings exactly, or them with HUPCL kept off for a
    /// device the door will close (so the close itself never drops the caller).
    enum class Undo : uint8_t { Exactly, KeepHangupOff };

    TtyMode() = default;
    TtyMode(const TtyMode&) = delete;
    TtyMode& operator=(const TtyMode&) = delete;
    ~TtyMode() { Restore(); }

    /// Saves fd's settings and applies LineSettings; false (nothing changed) when fd is not
    /// a terminal.
    bool Apply(int fd, Undo undo, SoftwareFlow flow);
    /// Puts the saved settings back; nothing when Apply did not change anything.
    void Restore();
    bool active() const { return fd_ >= 0; }

private:
    int fd_{-1};
    Undo undo_{Undo::Exactly};
    termios saved_{};
};

}  // namespace hw
