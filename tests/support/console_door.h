// console_door — a Door for the console-input tests: a scripted clock (a ManualClock whose
// waits stop at the test's scheduled moments, where keys or caller bytes arrive), a
// scripted line and a headless console, with the record set up as a door on a live call.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "kit/console/headless_console.h"
#include "kit/core/door.h"
#include "kit/core/hngwrk.h"
#include "tests/support/manual_clock.h"
#include "tests/support/scripted_line.h"
#include "kit/core/session/session.h"

namespace hw::test {

class ScriptClock final : public Clock {
public:
    ScriptClock(int hour, int minute, int second)
        : inner_(hour, minute, second), originMs_(inner_.NowMs()) {}
    int64_t NowMs() override { return inner_.NowMs(); }
    LocalTime Local() override { return inner_.Local(); }
    int WaitReadable(std::span<pollfd> fds, int64_t deadlineMs) override {
        ++waits;
        if (onWait) onWait();
        for (const pollfd& p : fds) polled.push_back(p.fd);
        int64_t until = deadlineMs;
        if (!script_.empty()) {
            int64_t next = script_.begin()->first;
            if (until < 0 || next < until) until = next;
        }
        int ready = inner_.WaitReadable(fds, until);
        while (!script_.empty() && script_.begin()->first <= inner_.NowMs()) {
            auto action = std::move(script_.begin()->second);
            script_.erase(script_.begin());
            action();
        }
        return ready;
    }
    /// Runs action once the clock has reached ms after the start (during the first wait
    /// that reaches it).
    void At(int64_t msFromStart, std::function<void()> action) {
        script_.emplace(originMs_ + msFromStart, std::move(action));
    }
    void AtSecond(int64_t s, std::function<void()> action) { At(s * 1000, std::move(action)); }
    int64_t ElapsedMs() { return inner_.NowMs() - originMs_; }
    /// Time passing outside any wait (a child program running, say).
    void Advance(int64_t ms) { inner_.Advance(ms); }
    int waits{0};
    std::function<void()> onWait;  ///< runs at the start of every wait
    std::vector<int> polled;  ///< every descriptor handed to a wait, in order

private:
    ManualClock inner_;
    int64_t originMs_;
    std::multimap<int64_t, std::function<void()>> script_;
};

/// The headless console, plus hooks that run when the screen is handed to a child program
/// and taken back.
class SpyConsole final : public LocalConsole {
public:
    void Write(std::string_view bytes) override { inner_.Write(bytes); }
    void NewLine() override { inner_.NewLine(); }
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
    void Present() override { ++presents; }
    void Suspend() override {
        ++suspends;
        if (onSuspend) onSuspend();
    }
    void Resume() override {
        ++resumes;
        if (onResume) onResume();
    }

    bool Watched() const override { return watched; }

    void InjectKey(std::string key) { inner_.InjectKey(std::move(key)); }
    size_t PendingKeys() const { return inner_.PendingKeys(); }
    std::string RowText(int row) const { return inner_.RowText(row); }
    bool CursorVisible() const { return inner_.CursorVisible(); }
    const TextScreen& Screen() const { return inner_.Screen(); }

    std::function<void()> onSuspend, onResume;
    bool watched{true};  ///< false: the console of a headless door that nobody sees
    int suspends{0}, resumes{0}, presents{0};

private:
    HeadlessConsole inner_;
};

struct ConsoleDoor {
    explicit ConsoleDoor(int hour = 10, int minute = 0, int second = 0)
        : clock(hour, minute, second), door(clock, line, console, {}, SessionHooks()) {
        int16_t word = 0;
        line.Open(1, word, false);
        CallerRecord& r = door.rec;
        r.userName = "JOHN DOE";
        r.baudText = "38400";
        r.localDisplay = -1;
        r.localMode = 0;
        r.endOnCarrierLoss = 1;
        r.inactivitySeconds = 3000;
        r.minutesLeft = 999;
        r.doorStartMinute = static_cast<int16_t>(hour * 60 + minute);
        r.logonMinute = r.doorStartMinute;
        r.ansiTerminal = -1;
        r.ansiMode = -1;
        r.cursorRow = 1;
        r.cursorCol = 1;
        r.nodeNumber = 1;
        r.comPort = 1;
        r.commandLine = "LOCAL";  // ending the door writes no drop file back
        door.carrierNoticeEnabled = true;
        console.SetWindow(1, 23);
        RefreshTimes(door);
    }
    /// No caller on a line: local test mode, so no idle refresh of the line either.
    void MakeLocal() {
        door.rec.localMode = 1;
        door.rec.baudText = "LOCAL";
    }
    /// Runs body as the door's application would; false when the door ended inside it.
    bool Run(const std::function<void()>& body) {
        bool returned = false;
        exitCode = RunDoor(door, [&] {
            body();
            returned = true;
        });
        return returned;
    }
    /// Cell (row, col) of the local screen: character low byte, attribute high byte.
    uint16_t CellAt(int row, int col) const { return console.Cell((row - 1) * 80 + col - 1); }
    /// Characters of a row from col, count long.
    std::string TextAt(int row, int col, size_t count) const {
        return console.RowText(row).substr(col - 1, count);
    }

    ScriptClock clock;
    ScriptedLine line;
    SpyConsole console;
    Door door;
    int exitCode{0};
};

inline std::string Key(char scan) { return std::string("\0", 1) + scan; }

}  // namespace hw::test
