// terminal_console — the local console on the sysop's own terminal (the door's standard
// input and output when they are a terminal and not the caller's line): the TextScreen
// model drawn by the renderer, keys through the decoder, the terminal in raw mode for as
// long as the console lives. It never opens /dev/tty and never passes kit bytes through.
#pragma once

#include <termios.h>

#include <memory>

#include "kit/console/keys.h"
#include "kit/console/text_screen.h"
#include "kit/core/clock.h"
#include "kit/core/console.h"

namespace hw {

/// Raw keyboard mode for as long as it lives: saves the terminal's settings, turns off
/// echo, line editing, signals from keys and output processing, and puts the saved settings
/// back on Leave() or destruction.
class RawTerminalMode {
public:
    explicit RawTerminalMode(int fd);
    ~RawTerminalMode() { Leave(); }
    RawTerminalMode(const RawTerminalMode&) = delete;
    RawTerminalMode& operator=(const RawTerminalMode&) = delete;

    /// False when fd is not a terminal (nothing is changed then).
    bool Usable() const { return usable_; }
    /// dropTypeAhead discards keys typed but not yet read (those were meant for a child).
    void Enter(bool dropTypeAhead = false);
    void Leave();
    bool Active() const { return active_; }
    const termios& Saved() const { return saved_; }

private:
    int fd_;
    bool usable_{false};
    bool active_{false};
    termios saved_{};
};

class TerminalConsole final : public LocalConsole {
public:
    /// Takes over the terminal on inFd/outFd (often the same one): raw mode, autowrap off,
    /// and a blank 80x25 picture. No alternate screen: the door's last picture stays on the
    /// terminal when it ends, as on the PC, so closing and start-up messages stay readable.
    /// clock gives the key decoder its times and paces Write's drawing; null means the
    /// system clock.
    TerminalConsole(int inFd, int outFd, Clock* clock = nullptr);
    /// Draws the last picture, then gives the terminal back as it was: attributes reset,
    /// cursor shown on the line below the picture's last text, saved settings.
    ~TerminalConsole() override;
    TerminalConsole(const TerminalConsole&) = delete;
    TerminalConsole& operator=(const TerminalConsole&) = delete;

    /// Changes the model; draws at once when kPresentEveryMs or more have passed since the
    /// last drawing, so a door writing for long without waiting is still seen.
    void Write(std::string_view bytes) override;
    void NewLine() override { screen_.NewLine(); }
    /// Changes the model as SetCursor, Write and SetAttr do, and draws as Write does.
    void WriteAt(int row, int col, std::string_view bytes, uint8_t attr) override;
    void SetCursor(int row, int col) override { screen_.SetCursor(row, col); }
    int CursorRow() const override { return screen_.CursorRow(); }
    int CursorCol() const override { return screen_.CursorCol(); }
    void ShowCursor(bool visible) override { screen_.ShowCursor(visible); }
    bool CursorVisible() const override { return screen_.CursorVisible(); }
    void SetWindow(int top, int bottom) override { screen_.SetWindow(top, bottom); }
    void SetAttr(uint8_t attr) override { screen_.SetAttr(attr); }
    uint8_t Attr() const override { return screen_.Attr(); }
    void ClearWindow() override { screen_.ClearWindow(); }
    /// The bell goes to the terminal at once (it is a sound, not part of the picture).
    void Bell() override;
    void PutCell(int row, int col, uint8_t ch, uint8_t attr) override {
        screen_.PutCell(row, col, ch, attr);
    }
    uint16_t Cell(int index) const override { return screen_.Cell(index); }

    std::string ReadKey() override;
    /// The keyboard descriptor; -1 once the terminal has gone away. While suspended it is
    /// still the terminal (a shell runner may need it for the terminal's process group),
    /// but ReadKey reads nothing then: the keys are the child's.
    int InputFd() const override;
    /// The escape window's end; "now" while decoded keys wait to be read (one byte can
    /// finish two keys), so no wait sleeps on a key already here.
    int64_t KeyDeadlineMs() const override;

    void Present() override;
    void Suspend() override;
    void Resume() override;

    static constexpr int64_t kPresentEveryMs = 50;

    const TextScreen& Screen() const { return screen_; }
    bool Suspended() const { return suspended_; }

private:
    void PumpInput();
    void Repaint();
    void TakeTerminal(bool afterChild);
    void ReleaseTerminal();
    void Send(const std::string& bytes);

    int inFd_, outFd_;
    std::unique_ptr<SystemClock> ownClock_;
    Clock& clock_;
    RawTerminalMode raw_;
    TextScreen screen_;
    TextScreen shown_;  // what the terminal shows now
    KeyDecoder decoder_;
    int64_t lastPresentMs_{0};
    int bellsRung_{0};
    bool suspended_{false};
    bool outputBroken_{false};
    bool inputClosed_{false};
};

/// The local console for this process: headless when the caller's line is the door's
/// standard input/output, or when standard input or output is not a terminal; otherwise a
/// TerminalConsole on standard input and output.
std::unique_ptr<LocalConsole> MakeLocalConsole(bool lineIsStandardIo);

}  // namespace hw
