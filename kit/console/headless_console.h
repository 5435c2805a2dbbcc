// headless_console — the local console when there is no sysop terminal (the line is the
// door's standard io, or nothing is attached): a TextScreen and a queue of injected keys.
// Its screen touches no descriptor (tests read its cells back); only the kit's notices
// leave it, through sysop_notice.
#pragma once

#include <deque>
#include <string>

#include "kit/console/sysop_notice.h"
#include "kit/console/text_screen.h"
#include "kit/core/console.h"

namespace hw {

class HeadlessConsole final : public LocalConsole {
public:
    /// watched: whether anyone reads the screen. Tests do; a real door's headless console,
    /// with no sysop terminal, is made unwatched.
    /// notices: where the kit's own messages to the sysop go (none in tests).
    explicit HeadlessConsole(bool watched = true, NoticeSink notices = NoticeSink::None)
        : watched_(watched), notices_(notices) {}

    void Write(std::string_view bytes) override { screen_.Write(bytes); }
    void NewLine() override { screen_.NewLine(); }
    void WriteAt(int row, int col, std::string_view bytes, uint8_t attr) override {
        screen_.WriteAt(row, col, bytes, attr);
    }
    void WriteInColourAt(const ColouredText& piece) override { screen_.WriteInColourAt(piece); }
    void SetCursor(int row, int col) override { screen_.SetCursor(row, col); }
    int CursorRow() const override { return screen_.CursorRow(); }
    int CursorCol() const override { return screen_.CursorCol(); }
    void ShowCursor(bool visible) override { screen_.ShowCursor(visible); }
    void SetWindow(int top, int bottom) override { screen_.SetWindow(top, bottom); }
    void SetAttr(uint8_t attr) override { screen_.SetAttr(attr); }
    uint8_t Attr() const override { return screen_.Attr(); }
    void ClearWindow() override { screen_.ClearWindow(); }
    void Bell() override { screen_.Bell(); }
    void PutCell(int row, int col, uint8_t ch, uint8_t attr) override {
        screen_.PutCell(row, col, ch, attr);
    }
    uint16_t Cell(int index) const override { return screen_.Cell(index); }

    /// Pops one injected key: "" when the queue is empty.
    std::string ReadKey() override;
    int InputFd() const override { return -1; }
    int64_t KeyDeadlineMs() const override { return -1; }

    void Present() override {}
    void Suspend() override {}
    void Resume() override {}
    bool Watched() const override { return watched_; }
    void Notice(std::string_view line) override { SendNotice(notices_, line); }

    // --- test hooks ---
    /// Queues one key as ReadKey returns it: a character, or "\0" + scan code
    /// (std::string("\0\x3B", 2) is F1).
    void InjectKey(std::string key) { keys_.push_back(std::move(key)); }
    size_t PendingKeys() const { return keys_.size(); }
    /// The 80 characters of row 1-25 (CP437 bytes).
    std::string RowText(int row) const { return screen_.RowText(row); }
    /// BEL bytes written plus Bell() calls.
    int bells() const { return screen_.Bells(); }
    bool CursorVisible() const override { return screen_.CursorVisible(); }
    const TextScreen& Screen() const { return screen_; }

private:
    TextScreen screen_;
    bool watched_;
    NoticeSink notices_;
    std::deque<std::string> keys_;
};

}  // namespace hw
