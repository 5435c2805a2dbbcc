// core_fakes — small stand-ins for the line and the local console used by the session-core
// tests: a line that records what it is asked, and a console that keeps 2000 cells.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kit/core/console.h"
#include "kit/core/line.h"

namespace hw::test {

// Two in-memory doubles that touch no real device: both give -1 as their descriptor. The line
// turns calls into public counters and logs, and takes its answers from flags that a test sets
// directly. The console draws through a cursor, a window and a current attribute that its drawing
// calls share, into an 80-column cell array, and keeps a separate text log.
class NullLine final : public SerialPort {
public:
    bool Open(int16_t, int16_t& word, bool fossil) override {
        ++opens;
        // Without fossil the caller's word keeps the value it came in with.
        if (fossil) word = fossilAnswer;
        open = true;
        return true;
    }
    void Close() override {
        ++closes;
        open = false;
    }
    bool IsOpen() const override { return open; }
    void PurgeInput() override { ++purges; }
    bool DataWaiting() override { return false; }
    int ReadByte() override { return -1; }
    // A test may set carrierDown early; the loss shows only once the line is open.
    bool CarrierLost() override { return open && carrierDown; }
    void SetDtr(bool on) override {
        if (!on) ++dtrDrops;
        dtr.push_back(on);
    }
    void Write(std::string_view bytes) override { written += bytes; }
    int PollFd() const override { return -1; }
    // Reading the notice clears it, so one set flag is reported once.
    bool TakeCarrierNotice() override { return std::exchange(notice, false); }

    bool open{false};
    bool carrierDown{false};
    bool notice{false};
    int16_t fossilAnswer{0x1954};
    int opens{0}, closes{0}, purges{0}, dtrDrops{0};
    std::vector<bool> dtr;
    std::string written;
};

class CellConsole final : public LocalConsole {
public:
    CellConsole() { cells_.assign(2000, 0x0720); }
    void Write(std::string_view bytes) override {
        for (char c : bytes) {
            // Wrapping waits for the next character: after column 80 is filled, CursorCol() gives
            // 81 and the row is unchanged.
            if (col_ > 80) NewLine();
            // With attribute 0x1F, 'A' at row 2, column 5 stores 0x1F41 in cell 84. The uint8_t
            // cast keeps characters above 0x7F from sign-extending into the attribute byte.
            cells_[(row_ - 1) * 80 + col_ - 1] = static_cast<uint16_t>(attr_ << 8 | uint8_t(c));
            ++col_;
        }
        text += bytes;
    }
    void NewLine() override {
        col_ = 1;
        // Nothing scrolls: on the window's last row the cursor only returns to column 1.
        if (row_ < bottom_) ++row_;
        text += "\n";
    }
    // Positions are not clamped, and Write indexes cells straight from them.
    void SetCursor(int row, int col) override { row_ = row, col_ = col; }
    int CursorRow() const override { return row_; }
    int CursorCol() const override { return col_; }
    void ShowCursor(bool) override {}
    void SetWindow(int top, int bottom) override { top_ = top, bottom_ = bottom; }
    void SetAttr(uint8_t attr) override { attr_ = attr; }
    uint8_t Attr() const override { return attr_; }
    void ClearWindow() override {
        // Rows outside the window keep their cells.
        for (int r = top_; r <= bottom_; ++r)
            for (int c = 1; c <= 80; ++c) cells_[(r - 1) * 80 + c - 1] = uint16_t(attr_ << 8 | ' ');
        row_ = top_, col_ = 1;
        ++clears;
    }
    void Bell() override { ++bells; }
    void PutCell(int row, int col, uint8_t ch, uint8_t attr) override {
        cells_[(row - 1) * 80 + col - 1] = static_cast<uint16_t>(attr << 8 | ch);
    }
    uint16_t Cell(int index) const override { return cells_[index]; }
    std::string ReadKey() override {
        if (keys.empty()) return "";
        std::string k = keys.front();
        keys.pop_front();
        return k;
    }
    int InputFd() const override { return -1; }
    int64_t KeyDeadlineMs() const override { return -1; }
    void Present() override {}
    void Suspend() override {}
    void Resume() override {}

    std::string RowText(int row) const {
        std::string s;
        for (int c = 0; c < 80; ++c) s += static_cast<char>(cells_[(row - 1) * 80 + c] & 0xFF);
        return s;
    }
    int AttrAt(int row, int col) const { return cells_[(row - 1) * 80 + col - 1] >> 8; }

    std::deque<std::string> keys;
    std::string text;  ///< everything written, with "\n" for each line end
    int bells{0}, clears{0};

private:
    std::vector<uint16_t> cells_;
    int row_{1}, col_{1}, top_{1}, bottom_{23};
    uint8_t attr_{7};
};

}  // namespace hw::test
