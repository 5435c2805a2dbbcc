// scripted_line — a SerialPort for tests: records every write, hands out bytes the test
// queued, and drops carrier when told (at once, or part-way through a later write). Its
// poll descriptor is a real eventfd, readable while input is queued or carrier is down,
// so a poll()-based wait loop runs against it unchanged. Touches no real line.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/core/line.h"

namespace hw::test {

class ScriptedLine final : public SerialPort {
public:
    ScriptedLine();
    ~ScriptedLine() override;
    ScriptedLine(const ScriptedLine&) = delete;
    ScriptedLine& operator=(const ScriptedLine&) = delete;

    // SerialPort
    bool Open(int16_t port, int16_t& word, bool fossil) override;
    void Close() override;
    bool IsOpen() const override { return open_; }
    bool RefreshesWhenIdle() const override { return serialDevice; }
    void PurgeInput() override;
    bool DataWaiting() override;
    bool HasBufferedInput() override { return open_ && carrier_ && !input_.empty(); }
    int ReadByte() override;
    bool CarrierLost() override;
    void SetDtr(bool on) override;
    void Write(std::string_view bytes) override;
    /// Delivers all at once, as Write does, unless stalled: then nothing is taken until
    /// Unstall, and WriteFd never reports room.
    WriteState WriteNow(std::string_view bytes) override;
    int WriteFd() const override { return open_ && !stalled_ ? PollFd() : -1; }
    void AbandonOutput(bool callerGone) override {
        abandoned_ = true;
        stalledOutput_.clear();
        if (callerGone) DropCarrier();
    }
    /// A caller who stops reading: output queues in the line from now on.
    void Stall() { stalled_ = true; }
    bool abandoned() const { return abandoned_; }
    int PollFd() const override { return open_ ? eventFd_ : -1; }
    bool TakeCarrierNotice() override;
    CallerTerminal Terminal() const override { return terminal; }
    void SetCallerUtf8(bool on) override { terminal.utf8 = on; }
    void ExpectLateCursorReports(int count) override { lateReports = count; }

    // The script.
    /// Queues bytes as if the caller had typed them.
    void Feed(std::string_view bytes);
    /// Carrier goes down now; the notice is raised.
    void DropCarrier();
    /// Carrier comes back (a new call on the same line); clears nothing else.
    void RestoreCarrier();
    /// Carrier goes down once `bytes` more bytes have been written: the write that crosses
    /// the mark delivers only the bytes before it, then drops the rest and raises the notice.
    void CutCarrierAfter(std::size_t bytes);
    /// Called after each write that reached the line, e.g. to answer a terminal probe.
    std::function<void(ScriptedLine&, std::string_view)> onWrite;

    /// The line stands for a serial device the door opened by path, which the idle refresh
    /// closes and opens again; false for a pty, socket or inherited descriptor.
    bool serialDevice{true};
    /// What the next Open answers: whether a line opens, and (driver mode) the word.
    bool openSucceeds{true};
    /// What Terminal() answers; SetCallerUtf8 sets its utf8.
    CallerTerminal terminal;
    int lateReports{0};  ///< the last ExpectLateCursorReports count
    int16_t driverAnswer{0x1954};

    // What happened.
    /// Bytes that reached the line, one string per Write call that delivered anything.
    const std::vector<std::string>& writes() const { return writes_; }
    /// All bytes that reached the line, joined.
    std::string output() const;
    void ClearOutput() { writes_.clear(); }
    std::size_t pendingInput() const { return input_.size(); }
    bool carrier() const { return carrier_; }
    bool dtr() const { return dtr_; }
    /// Every SetDtr call in order (true = raised).
    const std::vector<bool>& dtrChanges() const { return dtrChanges_; }
    int opens() const { return opens_; }
    int closes() const { return closes_; }
    int purges() const { return purges_; }
    int16_t lastPort() const { return lastPort_; }
    bool lastFossil() const { return lastFossil_; }

private:
    bool stalled_{false};
    bool abandoned_{false};
    std::string stalledOutput_;
    void SyncPollFd();
    void RaiseNotice() { notice_ = true; }

    int eventFd_{-1};
    bool open_{false};
    bool carrier_{true};
    bool dtr_{false};
    bool notice_{false};
    std::optional<std::size_t> cutAfter_;
    std::deque<char> input_;
    std::vector<std::string> writes_;
    std::vector<bool> dtrChanges_;
    int opens_{0}, closes_{0}, purges_{0};
    int16_t lastPort_{0};
    bool lastFossil_{false};
};

}  // namespace hw::test
