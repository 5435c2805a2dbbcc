// tty_mode — see the header.
#include "kit/serial/tty_mode.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace hw {
namespace {

// A door started in the background of its terminal would be stopped by SIGTTOU when it
// sets the terminal; with the signal blocked the kernel performs the change instead.
int SetAttributes(int fd, const termios& t) {
    sigset_t block, old;
    sigemptyset(&block);
    sigaddset(&block, SIGTTOU);
    pthread_sigmask(SIG_BLOCK, &block, &old);
    int rc = tcsetattr(fd, TCSANOW, &t);
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return rc;
}

}  // namespace

termios LineSettings(const termios& from, SoftwareFlow flow) {
    termios t = from;
    t.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXANY | INPCK);
#ifdef IUCLC
    t.c_iflag &= ~IUCLC;
#endif
    if (flow == SoftwareFlow::On)
        t.c_iflag |= IXON | IXOFF;
    else
        t.c_iflag &= ~(IXON | IXOFF);
    t.c_oflag &= ~OPOST;
    t.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag &= ~(CSIZE | PARENB | HUPCL);
    t.c_cflag |= CS8 | CREAD | CRTSCTS;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    return t;
}

bool IsPtySlave(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return false;
    // Linux numbers the slave sides of its ptys 136-143 (UNIX 98) and 3 (the old BSD ones).
    unsigned m = major(st.st_rdev);
    return (m >= 136 && m <= 143) || m == 3;
}

bool TtyMode::Apply(int fd, Undo undo, SoftwareFlow flow) {
    Restore();
    termios now{};
    if (tcgetattr(fd, &now) != 0) return false;
    if (SetAttributes(fd, LineSettings(now, flow)) != 0) return false;
    fd_ = fd;
    undo_ = undo;
    saved_ = now;
    if (undo == Undo::KeepHangupOff) saved_.c_cflag &= ~HUPCL;
    return true;
}

void TtyMode::Restore() {
    if (fd_ < 0) return;
    SetAttributes(fd_, saved_);
    fd_ = -1;
}

}  // namespace hw
