// terminal_console — raw mode, drawing and key reading on the sysop's terminal, and the
// promise to give the terminal back as it was on every way out. Never opens a terminal of
// its own and never writes a byte the renderer did not make.
#include "kit/console/terminal_console.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "kit/console/headless_console.h"
#include "kit/console/terminal_renderer.h"

namespace hw {
namespace {

// Autowrap off, so a cell drawn in the last column never scrolls the terminal. There is no
// alternate screen: as on the PC, the door's last picture (its closing lines, a start-up
// message, the error banner) stays readable on the terminal after the door has ended.
constexpr std::string_view kTakeBytes = "\x1b[?7l";
// Attributes reset, cursor shown, autowrap on.
constexpr std::string_view kReleaseBytes = "\x1b[0m\x1b[?25h\x1b[?7h";
constexpr int kWriteStallMs = 2000;  // a terminal that takes nothing this long is given up

// Last-resort restore for the signals the door does not catch (an interrupt or quit sent
// from outside, a crash): put the terminal back with async-signal-safe calls, then die of
// the signal as before. SIGHUP and SIGTERM are not here: the door's own flag ends the run
// and the destructor restores. This needs the one piece of process-wide state below, set
// before the handlers are armed and only read by them.
namespace last_resort {
constexpr int kSignals[] = {SIGINT, SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};
constexpr int kCount = sizeof kSignals / sizeof kSignals[0];

struct State {
    int fd{-1};
    termios saved{};
    bool haveSaved{false};
    struct sigaction previous[kCount]{};
    bool installed[kCount]{};
};
State gState;
volatile sig_atomic_t gArmed = 0;

extern "C" void OnFatalSignal(int sig) {
    if (gArmed) {
        gArmed = 0;
        ssize_t ignored = ::write(gState.fd, kReleaseBytes.data(), kReleaseBytes.size());
        (void)ignored;
        if (gState.haveSaved) ::tcsetattr(gState.fd, TCSANOW, &gState.saved);
    }
    // SA_RESETHAND has put the default action back: the signal, re-sent, ends the process.
    ::raise(sig);
}

bool Arm(int fd, const termios* saved) {
    if (gArmed) return false;  // another console holds it
    gState.fd = fd;
    gState.haveSaved = saved != nullptr;
    if (saved) gState.saved = *saved;
    for (int i = 0; i < kCount; ++i) {
        struct sigaction current {};
        gState.installed[i] = false;
        if (::sigaction(kSignals[i], nullptr, &current) != 0) continue;
        // A handler or an ignore set by someone else stays theirs.
        if (current.sa_handler != SIG_DFL || (current.sa_flags & SA_SIGINFO)) continue;
        struct sigaction sa {};
        sa.sa_handler = OnFatalSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESETHAND;
        if (::sigaction(kSignals[i], &sa, &gState.previous[i]) == 0) gState.installed[i] = true;
    }
    gArmed = 1;
    return true;
}

void Disarm() {
    gArmed = 0;
    for (int i = 0; i < kCount; ++i) {
        if (gState.installed[i]) ::sigaction(kSignals[i], &gState.previous[i], nullptr);
        gState.installed[i] = false;
    }
}
}  // namespace last_resort

}  // namespace

// --- raw mode -----------------------------------------------------------------------------

RawTerminalMode::RawTerminalMode(int fd) : fd_(fd) {
    usable_ = fd >= 0 && ::tcgetattr(fd, &saved_) == 0;
}

void RawTerminalMode::Enter(bool dropTypeAhead) {
    if (!usable_ || active_) return;
    termios raw = saved_;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                           ICRNL | IXON);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (::tcsetattr(fd_, dropTypeAhead ? TCSAFLUSH : TCSADRAIN, &raw) == 0) active_ = true;
}

void RawTerminalMode::Leave() {
    if (!active_) return;
    ::tcsetattr(fd_, TCSADRAIN, &saved_);
    active_ = false;
}

// --- console --------------------------------------------------------------------------------

TerminalConsole::TerminalConsole(int inFd, int outFd, Clock* clock)
    : inFd_(inFd),
      outFd_(outFd),
      ownClock_(clock ? nullptr : std::make_unique<SystemClock>()),
      clock_(clock ? *clock : *ownClock_),
      raw_(::isatty(inFd) ? inFd : outFd) {
    last_resort::Arm(outFd_, raw_.Usable() ? &raw_.Saved() : nullptr);
    TakeTerminal(false);
}

TerminalConsole::~TerminalConsole() {
    if (!suspended_) {
        Present();
        // The shell's prompt goes on the line below the last one the door used.
        int lastUsed = 0;
        for (int row = 1; row <= kScreenRows; ++row) {
            if (screen_.RowText(row).find_first_not_of(' ') != std::string::npos) lastUsed = row;
        }
        Send(lastUsed < kScreenRows ? "\x1b[" + std::to_string(lastUsed + 1) + ";1H"
                                    : std::string("\x1b[25;1H\r\n"));
        ReleaseTerminal();
    }
    last_resort::Disarm();
}

void TerminalConsole::TakeTerminal(bool afterChild) {
    raw_.Enter(afterChild);
    Send(std::string(kTakeBytes));
    Repaint();
}

void TerminalConsole::ReleaseTerminal() {
    Send(std::string(kReleaseBytes));
    raw_.Leave();
}

void TerminalConsole::Write(std::string_view bytes) {
    screen_.Write(bytes);
    if (clock_.NowMs() - lastPresentMs_ >= kPresentEveryMs) Present();
}

void TerminalConsole::WriteAt(int row, int col, std::string_view bytes, uint8_t attr) {
    screen_.SetCursor(row, col);
    if (!bytes.empty()) Write(bytes);
    screen_.SetAttr(attr);
}

void TerminalConsole::Bell() {
    screen_.Bell();
    if (suspended_) return;
    Send("\x07");
    bellsRung_ = screen_.Bells();
}

void TerminalConsole::Present() {
    if (suspended_ || outputBroken_) return;
    // BEL bytes inside the kit's text are counted by the model, never drawn; ring them here
    // (once: a burst of bells is one sound).
    std::string out = RenderDiff(shown_, screen_);
    if (screen_.Bells() > bellsRung_) out += '\x07';
    bellsRung_ = screen_.Bells();
    if (!out.empty()) Send(out);
    shown_ = screen_;
    lastPresentMs_ = clock_.NowMs();
}

void TerminalConsole::Repaint() {
    if (suspended_ || outputBroken_) return;
    Send(RenderFull(screen_));
    shown_ = screen_;
    lastPresentMs_ = clock_.NowMs();
}

// The child finds the door's picture with the cursor where the kit left it, in the
// terminal's normal mode and colours.
void TerminalConsole::Suspend() {
    if (suspended_) return;
    Present();
    ReleaseTerminal();
    decoder_ = KeyDecoder{};
    suspended_ = true;
}

void TerminalConsole::Resume() {
    if (!suspended_) return;
    suspended_ = false;
    TakeTerminal(true);  // what was typed for the child is not a sysop key
}

int64_t TerminalConsole::KeyDeadlineMs() const {
    return decoder_.HasKey() ? clock_.NowMs() : decoder_.DeadlineMs();
}

int TerminalConsole::InputFd() const { return inputClosed_ ? -1 : inFd_; }

std::string TerminalConsole::ReadKey() {
    if (suspended_) return {};
    if (!decoder_.HasKey()) PumpInput();
    const int64_t deadline = decoder_.DeadlineMs();
    if (deadline >= 0 && clock_.NowMs() >= deadline) decoder_.Expire(clock_.NowMs());
    if (decoder_.TakeRedrawRequest()) Repaint();
    return decoder_.PopKey();
}

// Reads what the keyboard has sent so far, without waiting.
void TerminalConsole::PumpInput() {
    if (inputClosed_) return;
    for (int rounds = 0; rounds < 16 && !decoder_.HasKey(); ++rounds) {
        pollfd p{inFd_, POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0) return;
        if (!(p.revents & (POLLIN | POLLHUP | POLLERR))) return;
        char buf[256];
        const ssize_t n = ::read(inFd_, buf, sizeof buf);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
        if (n <= 0) {  // the terminal has gone: no more keys, and no busy polling on it
            inputClosed_ = true;
            return;
        }
        const int64_t now = clock_.NowMs();
        for (ssize_t i = 0; i < n; ++i) decoder_.Feed(static_cast<uint8_t>(buf[i]), now);
    }
}

void TerminalConsole::Send(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size() && !outputBroken_) {
        const ssize_t n = ::write(outFd_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            pollfd p{outFd_, POLLOUT, 0};
            if (::poll(&p, 1, kWriteStallMs) <= 0) outputBroken_ = true;
        } else {
            // The sysop's terminal is gone (EIO, EPIPE): the door goes on without a picture.
            outputBroken_ = true;
        }
    }
}

std::unique_ptr<LocalConsole> MakeLocalConsole(bool lineIsStandardIo) {
    if (lineIsStandardIo || !::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
        return std::make_unique<HeadlessConsole>(
            /*watched=*/false,
            ChooseNoticeSink(STDERR_FILENO, STDIN_FILENO, STDOUT_FILENO, lineIsStandardIo));
    }
    return std::make_unique<TerminalConsole>(STDIN_FILENO, STDOUT_FILENO);
}

}  // namespace hw
