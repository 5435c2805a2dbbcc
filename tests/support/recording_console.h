// recording_console — a LocalConsole for tests that keeps a log of every call in order
// ("cursor 23,26", "write <bytes>", "newline", "attr 0f", ...) instead of drawing. It
// interprets nothing, so a test sees exactly what the kit asked of the sysop's screen.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "kit/core/console.h"

namespace hw::test {

class RecordingConsole final : public LocalConsole {
public:
    void Write(std::string_view bytes) override;
    void NewLine() override;
    void SetCursor(int row, int col) override;
    int CursorRow() const override { return row_; }
    int CursorCol() const override { return col_; }
    void ShowCursor(bool visible) override;
    void SetWindow(int top, int bottom) override;
    void SetAttr(uint8_t attr) override;
    uint8_t Attr() const override { return attr_; }
    void ClearWindow() override;
    void Bell() override;
    void PutCell(int row, int col, uint8_t ch, uint8_t attr) override;
    uint16_t Cell(int index) const override;
    std::string ReadKey() override;
    int InputFd() const override { return -1; }
    int64_t KeyDeadlineMs() const override { return -1; }
    void Present() override {}
    void Suspend() override {}
    void Resume() override {}

    /// Queues one key for ReadKey ("" is never returned from the queue).
    void PushKey(std::string key) { keys_.push_back(std::move(key)); }
    std::size_t pendingKeys() const { return keys_.size(); }

    /// Every call so far, one entry each.
    const std::vector<std::string>& log() const { return log_; }
    /// Only the bytes of the Write calls, one entry per call.
    std::vector<std::string> writes() const;
    void ClearLog() { log_.clear(); }
    int windowTop() const { return top_; }
    int windowBottom() const { return bottom_; }

private:
    std::vector<std::string> log_;
    std::deque<std::string> keys_;
    int row_{1}, col_{1};
    int top_{1}, bottom_{23};
    uint8_t attr_{7};
};

}  // namespace hw::test
