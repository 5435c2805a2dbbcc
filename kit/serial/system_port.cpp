// system_port — see the header.
#include "kit/serial/system_port.h"

#include <unistd.h>

#include <cerrno>

#include "kit/core/errors.h"
#include "kit/core/hngwrk.h"
#include "kit/core/proc_files.h"
#include "kit/core/signals.h"
#include "kit/serial/descriptor_line.h"
#include "kit/serial/device_line.h"
#include "kit/serial/tcp_line.h"

namespace hw {

namespace {

// The start is read in clock ticks (10 ms on Linux) and rounded down; a pty the BBS made just
// before starting the door may look up to a tick younger than the start, so two are allowed.
int64_t PtysMadeBeforeThisProcessStarted() {
    const int64_t started = ThisProcessStartedAtNs();
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    if (started < 0 || ticksPerSecond <= 0) return kAnyPtyAge;  // nothing to go by
    return started + 2 * (1'000'000'000 / ticksPerSecond);
}

}  // namespace

SystemSerialPort::SystemSerialPort(Clock& clock, EnvLookup env, std::optional<LineAddress> portOne,
                                   std::optional<LineAddress> callerLine)
    : clock_(clock),
      env_(std::move(env)),
      portOne_(std::move(portOne)),
      callerLine_(std::move(callerLine)),
      ptysMadeBeforeNs_(PtysMadeBeforeThisProcessStarted()),
      none_(clock) {}

bool SystemSerialPort::Open(int16_t port, int16_t& word, bool fossil) {
    // Once a real line is in use, the BBS's SIGHUP/SIGTERM and a broken pipe must become
    // carrier loss, never the end of the process; installing twice changes nothing.
    InstallSignalHandlers();
    LineAddress address = callerLine_                ? *callerLine_
                          : port == 1 && portOne_ ? *portOne_
                                                  : ResolvePortName(port, fossil, env_);
    if (IsOpen()) line_->Close();
    if (!made_ || address != address_) {
        line_ = &none_;
        made_.reset();
        address_ = address;
        switch (address.kind) {
            case LineAddress::Kind::StandardIo:
                made_ = std::make_unique<DescriptorLine>(clock_, STDIN_FILENO, STDOUT_FILENO);
                break;
            case LineAddress::Kind::Descriptor:
                made_ = std::make_unique<DescriptorLine>(clock_, address.fd, address.fd);
                break;
            case LineAddress::Kind::Device:
                made_ = std::make_unique<DeviceLine>(clock_, address.path, ptysMadeBeforeNs_);
                break;
            case LineAddress::Kind::Tcp:
                made_ = std::make_unique<TcpLine>(clock_, address.path, address.port);
                break;
            case LineAddress::Kind::None: break;
        }
        if (made_) {
            made_->UseSettings(CallerLineSettingsFrom(env_));
            line_ = made_.get();
        }
    }
    errno = made_ ? 0 : ENODEV;
    int16_t answer = 0;
    bool open = made_ && made_->Open(port, answer, fossil);
    // A connection that was not made is no driver that failed to answer: the line is not there.
    if (!open && address.kind == LineAddress::Kind::Tcp)
        throw RuntimeError(err::kDeviceUnavailable, loc::kSerialOpen,
                           static_cast<const TcpLine&>(*made_).problem());
    if (fossil) {
        word = open ? kDriverSignature : 0;
        return open;
    }
    if (!open) throw RuntimeError(ErrorNumberFromErrno(errno), loc::kSerialOpen);
    return true;
}

int SystemSerialPort::ConnectedSocket() const {
    const auto* tcp = dynamic_cast<const TcpLine*>(made_.get());
    return tcp ? tcp->socket() : -1;
}

void SystemSerialPort::Close() { line_->Close(); }

}  // namespace hw
