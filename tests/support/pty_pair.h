// pty_pair — a real pseudo-terminal for line tests: the slave is what the door gets as its
// line, the master is the caller's end. Reads from the master wait up to a bounded
// deadline in poll(), never in a sleep. Both ends are closed on destruction.
#pragma once

#include <string>
#include <string_view>

namespace hw::test {

class PtyPair {
public:
    /// Opens a pty pair; the slave keeps the tty driver's default (cooked) settings.
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    int master() const { return master_; }
    int slave() const { return slave_; }
    const std::string& slavePath() const { return slavePath_; }

    /// Writes all bytes to the master (the caller typing).
    void WriteMaster(std::string_view bytes);
    /// Reads from the master until `want` bytes have arrived or timeoutMs passes; returns
    /// what arrived.
    std::string ReadMaster(std::size_t want, int timeoutMs = 2000);
    /// Reads from the master until the text read so far contains `needle` or timeoutMs
    /// passes; returns everything read.
    std::string ReadMasterUntil(std::string_view needle, int timeoutMs = 2000);
    /// Everything the master can read right now, without waiting.
    std::string DrainMaster();
    /// True when the master reports a hang-up (POLLHUP) or end of file within timeoutMs.
    bool MasterSeesHangup(int timeoutMs);

    /// The caller hangs up: the master end goes away.
    void CloseMaster();
    /// Closes the test's own slave descriptor (a line under test may hold its own).
    void CloseSlave();

private:
    int master_{-1};
    int slave_{-1};
    std::string slavePath_;
};

}  // namespace hw::test
