// device_line — see the header.
#include "kit/serial/device_line.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "kit/serial/descriptor_line.h"

namespace hw {

DeviceLine::~DeviceLine() {
    Close();
    tty_.Restore();
    if (keptFd_ >= 0) close(keptFd_);
}

bool DeviceLine::Open(int16_t /*port*/, int16_t& word, bool fossil) {
    if (!IsOpen()) {
        int fd = keptFd_;
        keptFd_ = -1;
        // Non-blocking, so that the open does not wait for carrier on a line with modem control.
        if (fd < 0) fd = open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            if (fossil) word = 0;
            return false;
        }
        if (!UsableLineDescriptor(fd, true, true)) {
            int why = errno;
            close(fd);
            errno = why;
            if (fossil) word = 0;
            return false;
        }
        if (!tty_.active()) tty_.Apply(fd, TtyMode::Undo::KeepHangupOff, SoftwareFlow::On);
        Attach(fd, fd, /*ownNonBlockingFile=*/true);
    }
    SetDtr(true);
    if (fossil) word = kDriverSignature;
    return true;
}

void DeviceLine::Close() {
    if (!IsOpen()) return;
    int fd = inFd();
    bool pty = isatty(fd) && !hasModemLines();
    Detach();
    if (pty) {
        // Kept raw as well: a pty back in its cooked mode during the idle refresh would echo
        // the caller's keys and turn CTRL-C or CTRL-Z into signals for the door.
        keptFd_ = fd;
    } else {
        tty_.Restore();
        close(fd);
    }
}

}  // namespace hw
