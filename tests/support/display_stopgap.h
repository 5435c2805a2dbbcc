// display_stopgap — TEST-ONLY stand-ins used by the display tests until the line routines,
// the scripted line and the status lines are on main. Weak definitions, so the real kit
// routines win as soon as they are linked. Remove this file (and its cmake entry) then.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "kit/core/line.h"

namespace hw::test {

/// A recording line: every Write is one entry; Feed queues bytes for ReadByte.
class StopgapLine final : public SerialPort {
public:
    bool Open(int16_t, int16_t&, bool) override { return open_ = true; }
    void Close() override { open_ = false; }
    bool IsOpen() const override { return open_; }
    void PurgeInput() override {
        ++purges_;
        input_.clear();
    }
    bool DataWaiting() override { return !input_.empty(); }
    int ReadByte() override {
        if (input_.empty()) return -1;
        int b = static_cast<unsigned char>(input_.front());
        input_.pop_front();
        return b;
    }
    bool CarrierLost() override { return false; }
    void SetDtr(bool) override {}
    void Write(std::string_view bytes) override {
        if (open_ && !bytes.empty()) writes_.emplace_back(bytes);
    }
    int PollFd() const override { return -1; }
    bool TakeCarrierNotice() override { return false; }

    void Feed(std::string_view bytes) { input_.insert(input_.end(), bytes.begin(), bytes.end()); }
    const std::vector<std::string>& writes() const { return writes_; }
    std::string output() const {
        std::string all;
        for (const std::string& w : writes_) all += w;
        return all;
    }
    void ClearOutput() { writes_.clear(); }
    int purges() const { return purges_; }

private:
    bool open_{false};
    int purges_{0};
    std::deque<char> input_;
    std::vector<std::string> writes_;
};

}  // namespace hw::test
