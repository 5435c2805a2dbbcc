// pty_pair — the one real pseudo-terminal of the unit and end-to-end tests: the slave is what
// the door gets as its line or terminal, the master is the caller's (or the sysop's) end. The
// test keeps a slave descriptor open too, so the master never reports a hang-up before the
// door has opened its side. Reads and writes on the master wait up to a bounded deadline in
// poll(), never in a sleep. Both ends are closed on destruction.
#pragma once

#include <string>
#include <string_view>

namespace hw::test {

class PtyPair {
public:
    /// Opens a pty pair; the slave keeps the tty driver's default (cooked) settings and, when
    /// rows is given, has that window size.
    explicit PtyPair(int rows = 0, int cols = 0);
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    int master() const { return master_; }
    int slave() const { return slave_; }
    const std::string& slavePath() const { return slavePath_; }

    /// Writes all bytes to the master (the caller typing), waiting up to timeoutMs for room
    /// while the door is not reading.
    void WriteMaster(std::string_view bytes, int timeoutMs = 2000);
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
