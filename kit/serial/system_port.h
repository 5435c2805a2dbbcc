// system_port — the real caller's line of a door process: at each open it finds the line
// the port names (port_naming) and drives it as a device or an inherited descriptor.
// One line at a time; the line object is kept across a close and re-open of the same line.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "kit/core/clock.h"
#include "kit/core/line.h"
#include "kit/serial/port_naming.h"
#include "kit/serial/stream_line.h"

namespace hw {

class SystemSerialPort final : public SerialPort {
public:
    /// portOne, when given, is the line port 1 opens in place of the port's usual naming:
    /// the one the process wiring found for a DOOR32.SYS caller (caller_line).
    /// callerLine, when given, is the line every port opens: the one the command line names.
    SystemSerialPort(Clock& clock, EnvLookup env, std::optional<LineAddress> portOne = std::nullopt,
                     std::optional<LineAddress> callerLine = std::nullopt);

    /// A pty named by path is the caller's only if it was made before this (real time, ns):
    /// by default the process's start, with a margin for the start's tick. Made later, it
    /// has the number of a pty whose call has ended, and belongs to another call. A program
    /// that makes the caller's pty itself after its start (a test rig) moves the bound.
    void AcceptPtysMadeBefore(int64_t realtimeNs) { ptysMadeBeforeNs_ = realtimeNs; }

    /// Driver mode: word is 0x1954 when the named line is open and usable, 0 otherwise.
    /// Direct mode: a line that cannot be opened (no such device, no permission, no line
    /// named for the port) is a run-time error with the errno's kit number, so the sysop
    /// reads why in the error log instead of watching a door that talks to nobody. A line
    /// the door connects to that gives no connection is error 68 (Device unavailable) in
    /// either mode, its target and reason the error's line for the trap.
    bool Open(int16_t port, int16_t& word, bool fossil) override;
    void Close() override;
    // Every call goes to the line without a test: before a line is made, to one that is
    // not open and answers as none would.
    bool IsOpen() const override { return line_->IsOpen(); }
    bool RefreshesWhenIdle() const override { return line_->RefreshesWhenIdle(); }
    void PurgeInput() override { line_->PurgeInput(); }
    bool DataWaiting() override { return line_->DataWaiting(); }
    bool HasBufferedInput() override { return line_->HasBufferedInput(); }
    int ReadByte() override { return line_->ReadByte(); }
    bool CarrierLost() override { return line_->CarrierLost(); }
    InputLook LookForInput() override { return line_->LookForInput(); }
    void SetDtr(bool on) override { line_->SetDtr(on); }
    void Write(std::string_view bytes) override { line_->Write(bytes); }
    WriteState WriteNow(std::string_view bytes) override { return line_->WriteNow(bytes); }
    int WriteFd() const override { return line_->WriteFd(); }
    int UnsentBytes() const override { return line_->UnsentBytes(); }
    int64_t StallLimitMs() const override { return line_->StallLimitMs(); }
    void AbandonOutput(bool callerGone) override { line_->AbandonOutput(callerGone); }
    int PollFd() const override { return line_->PollFd(); }
    bool TakeCarrierNotice() override { return line_->TakeCarrierNotice(); }
    CallerTerminal Terminal() const override { return line_->Terminal(); }
    void SetCallerUtf8(bool on) override { line_->SetCallerUtf8(on); }
    void ExpectLateCursorReports(int count) override { line_->ExpectLateCursorReports(count); }

    /// The descriptor of a connection the line made itself ("tcp:"), -1 for any other line:
    /// what a door the menu runs is handed in its place.
    int ConnectedSocket() const;

    /// The line in use (or last used), for diagnostics and tests; null before the first open.
    const StreamLine* line() const { return made_.get(); }

private:
    /// The line before one is made (or when the port names none): never open.
    class NoLine final : public StreamLine {
    public:
        using StreamLine::StreamLine;
        bool Open(int16_t /*port*/, int16_t& /*word*/, bool /*fossil*/) override { return false; }
        void Close() override {}
    };

    Clock& clock_;
    EnvLookup env_;
    std::optional<LineAddress> portOne_;
    std::optional<LineAddress> callerLine_;
    int64_t ptysMadeBeforeNs_;
    LineAddress address_;
    NoLine none_;
    std::unique_ptr<StreamLine> made_;
    StreamLine* line_{&none_};  ///< made_ once there is one, else none_
};

}  // namespace hw
