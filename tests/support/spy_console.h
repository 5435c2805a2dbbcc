// spy_console — the headless console of the test doors: a HeadlessConsole (a TextScreen and
// a queue of injected keys) that also counts the screen's hand-overs to a child program and
// runs a test's hooks when they happen.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "kit/console/headless_console.h"

namespace hw::test {

class SpyConsole final : public LocalConsole {
public:
    void Write(std::string_view bytes) override { inner_.Write(bytes); }
    void NewLine() override { inner_.NewLine(); }
    void WriteAt(int row, int col, std::string_view bytes, uint8_t attr) override {
        inner_.WriteAt(row, col, bytes, attr);
    }
    void WriteInColourAt(const ColouredText& piece) override { inner_.WriteInColourAt(piece); }
    void SetCursor(int row, int col) override { inner_.SetCursor(row, col); }
    int CursorRow() const override { return inner_.CursorRow(); }
    int CursorCol() const override { return inner_.CursorCol(); }
    void ShowCursor(bool visible) override { inner_.ShowCursor(visible); }
    void SetWindow(int top, int bottom) override { inner_.SetWindow(top, bottom); }
    void SetAttr(uint8_t attr) override { inner_.SetAttr(attr); }
    uint8_t Attr() const override { return inner_.Attr(); }
    void ClearWindow() override { inner_.ClearWindow(); }
    void Bell() override { inner_.Bell(); }
    void PutCell(int row, int col, uint8_t ch, uint8_t attr) override {
        inner_.PutCell(row, col, ch, attr);
    }
    uint16_t Cell(int index) const override { return inner_.Cell(index); }
    std::string ReadKey() override { return inner_.ReadKey(); }
    int InputFd() const override { return inner_.InputFd(); }
    int64_t KeyDeadlineMs() const override { return inner_.KeyDeadlineMs(); }
    void Present() override {
        ++presents;
        inner_.Present();
    }
    void Suspend() override {
        ++suspends;
        inner_.Suspend();
        if (onSuspend) onSuspend();
    }
    void Resume() override {
        ++resumes;
        inner_.Resume();
        if (onResume) onResume();
    }

    bool Watched() const override { return watched; }
    void Notice(std::string_view line) override { notices.emplace_back(line); }
    /// Whether one of the kit's notices was exactly line.
    bool NoticeSaid(std::string_view line) const {
        return std::find(notices.begin(), notices.end(), line) != notices.end();
    }

    void InjectKey(std::string key) { inner_.InjectKey(std::move(key)); }
    size_t PendingKeys() const { return inner_.PendingKeys(); }
    std::string RowText(int row) const { return inner_.RowText(row); }
    int bells() const { return inner_.bells(); }
    bool CursorVisible() const { return inner_.CursorVisible(); }
    const TextScreen& Screen() const { return inner_.Screen(); }

    std::function<void()> onSuspend, onResume;
    bool watched{true};  ///< false: the console of a headless door that nobody sees
    int suspends{0}, resumes{0}, presents{0};
    std::vector<std::string> notices;  ///< every notice for the sysop, in order

private:
    HeadlessConsole inner_;
};

}  // namespace hw::test
