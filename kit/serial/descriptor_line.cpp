// descriptor_line — see the header.
#include "kit/serial/descriptor_line.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace hw {

bool UsableLineDescriptor(int fd, bool forReading, bool forWriting) {
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0) return false;  // errno EBADF: not open
    int mode = flags & O_ACCMODE;
    if ((forReading && mode == O_WRONLY) || (forWriting && mode == O_RDONLY)) {
        errno = EBADF;
        return false;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0) return false;
    if (S_ISCHR(st.st_mode) || S_ISSOCK(st.st_mode) || S_ISFIFO(st.st_mode)) return true;
    errno = ENODEV;
    return false;
}

namespace {

SoftwareFlow FlowFor(int fd) { return IsPtySlave(fd) ? SoftwareFlow::Off : SoftwareFlow::On; }

bool SameTerminal(int a, int b) {
    struct stat sa {}, sb {};
    return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_rdev == sb.st_rdev;
}

}  // namespace

bool DescriptorLine::Open(int16_t /*port*/, int16_t& word, bool fossil) {
    if (!IsOpen()) {
        bool same = in_ == out_;
        if (!UsableLineDescriptor(in_, true, same) || (!same && !UsableLineDescriptor(out_, false, true))) {
            if (fossil) word = 0;
            return false;
        }
        // A terminal the BBS hands over (its pty, say) would otherwise echo and edit the
        // caller's keys itself, and every key would come back twice. Set once: a re-open
        // finds the line still raw (see Close).
        // An inherited pty has no flow-control wire: the caller's Ctrl-S and Ctrl-Q are keys.
        // An inherited serial device keeps XON/XOFF as a device line does.
        if (!ttyIn_.active()) ttyIn_.Apply(in_, TtyMode::Undo::Exactly, FlowFor(in_));
        if (!ttyOut_.active() && !same && isatty(out_) && !(isatty(in_) && SameTerminal(in_, out_)))
            ttyOut_.Apply(out_, TtyMode::Undo::Exactly, FlowFor(out_));
        Attach(in_, out_);
    }
    SetDtr(true);
    if (fossil) word = kDriverSignature;
    return true;
}

// The line stays raw while it is closed: the idle refresh closes it for two seconds, and
// in its cooked mode the terminal would echo the caller's keys and turn CTRL-C or CTRL-Z
// into signals that kill or stop the door. The BBS's settings go back when the door lets
// go of the line for good.
void DescriptorLine::Close() {
    if (!IsOpen()) return;
    Detach();
}

DescriptorLine::~DescriptorLine() {
    Close();
    ttyOut_.Restore();
    ttyIn_.Restore();
}

}  // namespace hw
