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
      ptysMadeBeforeNs_(PtysMadeBeforeThisProcessStarted()) {}

bool SystemSerialPort::Open(int16_t port, int16_t& word, bool fossil) {
    // Once a real line is in use, the BBS's SIGHUP/SIGTERM and a broken pipe must become
    // carrier loss, never the end of the process; installing twice changes nothing.
    InstallSignalHandlers();
    LineAddress address = callerLine_                ? *callerLine_
                          : port == 1 && portOne_ ? *portOne_
                                                  : ResolvePortName(port, fossil, env_);
    if (IsOpen()) line_->Close();
    if (!line_ || address != address_) {
        line_.reset();
        address_ = address;
        switch (address.kind) {
            case LineAddress::Kind::StandardIo:
                line_ = std::make_unique<DescriptorLine>(clock_, STDIN_FILENO, STDOUT_FILENO);
                break;
            case LineAddress::Kind::Descriptor:
                line_ = std::make_unique<DescriptorLine>(clock_, address.fd, address.fd);
                break;
            case LineAddress::Kind::Device:
                line_ = std::make_unique<DeviceLine>(clock_, address.path, ptysMadeBeforeNs_);
                break;
            case LineAddress::Kind::Tcp:
                line_ = std::make_unique<TcpLine>(clock_, address.path, address.port);
                break;
            case LineAddress::Kind::None: break;
        }
        if (line_) line_->UseSettings(CallerLineSettingsFrom(env_));
    }
    errno = line_ ? 0 : ENODEV;
    int16_t answer = 0;
    bool open = line_ && line_->Open(port, answer, fossil);
    // A connection that was not made is no driver that failed to answer: the line is not there.
    if (!open && address.kind == LineAddress::Kind::Tcp)
        throw RuntimeError(err::kDeviceUnavailable, loc::kSerialOpen,
                           static_cast<const TcpLine&>(*line_).problem());
    if (fossil) {
        word = open ? kDriverSignature : 0;
        return open;
    }
    if (!open) throw RuntimeError(ErrorNumberFromErrno(errno), loc::kSerialOpen);
    return true;
}

int SystemSerialPort::ConnectedSocket() const {
    const auto* tcp = dynamic_cast<const TcpLine*>(line_.get());
    return tcp ? tcp->socket() : -1;
}

void SystemSerialPort::Close() {
    if (line_) line_->Close();
}

void SystemSerialPort::PurgeInput() {
    if (line_) line_->PurgeInput();
}

bool SystemSerialPort::DataWaiting() { return line_ && line_->DataWaiting(); }

int SystemSerialPort::ReadByte() { return line_ ? line_->ReadByte() : -1; }

bool SystemSerialPort::CarrierLost() { return line_ && line_->CarrierLost(); }

void SystemSerialPort::SetDtr(bool on) {
    if (line_) line_->SetDtr(on);
}

void SystemSerialPort::Write(std::string_view bytes) {
    if (line_) line_->Write(bytes);
}

SerialPort::WriteState SystemSerialPort::WriteNow(std::string_view bytes) {
    return line_ ? line_->WriteNow(bytes) : WriteState::Sent;
}

int SystemSerialPort::WriteFd() const { return line_ ? line_->WriteFd() : -1; }

void SystemSerialPort::AbandonOutput(bool callerGone) {
    if (line_) line_->AbandonOutput(callerGone);
}

}  // namespace hw
