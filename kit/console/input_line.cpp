// input_line — InputLine and KeyCode. Each pass of the wait loop keeps the kit's order (time
// watch, status refresh, carrier, one caller byte, one local key, editing, sysop key,
// time-out), but runs each part when its time or its input says so: the watch and the
// status lines once a second (the watch from the second it next has work), the carrier test
// and the byte when the line may have news, the local key when the keyboard may. A pass
// that finds nothing blocks in the clock's poll until the next moment at which a pass could
// act. Never reads the time or blocks except through door.clock.
#include "kit/console/input_line.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "kit/console/hot_keys.h"
#include "kit/console/node_messages.h"
#include "kit/console/status_lines.h"
#include "kit/core/control_codes.h"
#include "kit/core/hngwrk.h"
#include "kit/core/wait.h"
#include "kit/core/session/watch.h"
#include "kit/display/display.h"
#include "kit/serial/serial.h"

namespace hw {
namespace {


// The time of day as one call sees it: whole seconds made continuous across midnight, and
// the monotonic moment each second was first seen, so that "when SecondsOfDay reaches X"
// becomes a poll deadline. The deadline is never early; it is late by at most the part of
// a second that had passed when the call first looked at the clock.
//
// Each reading is given the monotonic time it is made at. Where the clock tells how far
// into its second it is, a second seen to begin is known to last until the rest of it has
// passed, and until then the time of day is not asked again: a caller typing makes most of
// a second's passes inside it. A clock set forward or back is seen within that second.
class SecondTracker {
public:
    explicit SecondTracker(Door& door) : door_(door) {}

    int32_t Read(int64_t nowMs) {
        if (started_ && nowMs < sameSecondUntilMs_) return last_;
        const TimeOfDay t = door_.clock.TimeOfDayNow();
        const int32_t s = t.seconds;
        if (!started_ || s != last_) {
            // Only a big step backwards is midnight; a clock set back a little is not a day.
            if (started_ && s < last_ - kSecondsPerDay / 2) ++days_;
            last_ = s;
            continuous_ = last_ + days_ * kSecondsPerDay;
            secondStartMs_ = nowMs;
            started_ = true;
            // A millisecond short, for the two clocks' readings being moments apart.
            sameSecondUntilMs_ = t.msIntoSecond >= 0 ? nowMs + 999 - t.msIntoSecond : 0;
        }
        return s;
    }
    int64_t Continuous() const { return continuous_; }
    /// Monotonic ms at which the time of day will be `ahead` whole seconds past the last read.
    int64_t MsAhead(int64_t ahead) const { return secondStartMs_ + ahead * 1000; }

private:
    Door& door_;
    bool started_{false};
    int32_t last_{0};
    int64_t days_{0};
    int64_t continuous_{0};
    int64_t secondStartMs_{0};
    int64_t sameSecondUntilMs_{0};  ///< before this the second cannot have changed
};

// The key code of a key: its first two bytes, NUL where it has fewer.
void SetKeyCode(CallerRecord& rec, std::string_view key) {
    const auto low = static_cast<uint8_t>(key.size() > 0 ? key[0] : '\0');
    const auto high = static_cast<uint8_t>(key.size() > 1 ? key[1] : '\0');
    rec.lastKeyCode = static_cast<int16_t>(static_cast<uint16_t>(low | high << 8));
}

struct Options {
    int16_t maxLen;
    int32_t timeoutSecs;
    int16_t echoFg, echoBg, autoEnter, echo;
};

class LineInput {
public:
    LineInput(Door& door, const Options& options)
        : door_(door), rec_(door.rec), opt_(options), limit_(LimitOf(options)), seconds_(door) {}

    void Run(std::string_view prompt, int16_t promptFg, int16_t promptBg, int16_t promptRow,
             int16_t promptCol) {
        door_.console.ShowCursor(true);
        rec_.inputText.clear();
        // Room for a row of answer at once: the answer does not grow its memory key by key.
        rec_.inputText.reserve(std::min<size_t>(limit_, kScreenCols));
        LookForNodeMessages();
        rec_.lastKeyTime = seconds_.Read(door_.clock.NowMs());
        start_ = seconds_.Continuous();
        // The answer's time-out is due once this second has passed (none: never).
        timeoutAfter_ = opt_.timeoutSecs != 0
                            ? start_ + std::llabs(static_cast<int64_t>(opt_.timeoutSecs))
                            : INT64_MAX;
        DisplayText(
            door_, prompt,
            {.fg = promptFg, .bg = promptBg, .row = promptRow, .col = promptCol, .codes = 1});
        startCol_ = rec_.cursorCol;
        for (;;) {
            CheckCarrierNotice(door_);
            // A line from another node that came during the wait. Shown, it waited for Enter:
            // what the wait said is old, and the second may have moved on.
            const uint64_t waits = door_.clock.WaitCount();
            LookForNodeMessages();
            if (door_.clock.WaitCount() != waits) lookAtLine_ = lookAtKeys_ = housekeepingOwed_ = true;
            if (Pass() == Outcome::Done) return;
            if (byteRead_ || keyRead_) lineSpurious_ = consoleSpurious_ = 0;
            // A key of the console may have more behind it, and the line may hold bytes it
            // has read already (this pass's, or those of a sysop key's own input): another
            // pass. Otherwise the wait says what there is. Only a sysop key reads the line
            // after the pass's own look, and it makes another pass anyway.
            const bool lineHoldsMore =
                rec_.localMode == 0 && (lineLooked_ ? lineHoldsMore_ : door_.line.HasBufferedInput());
            if (keyRead_ || lineHoldsMore) {
                lookAtLine_ = lookAtKeys_ = true;
                continue;
            }
            Block();
        }
    }

private:
    enum class Outcome : uint8_t { Again, Done };

    // Lines from other nodes come only with a service of the console that brought news
    // (door.consoleNews): the look is made at the first pass and after each such service.
    // During a chat they wait, and are looked for again after it.
    void LookForNodeMessages() {
        if (door_.consoleNews == newsSeen_) return;
        if (rec_.chatActive != 1) newsSeen_ = door_.consoleNews;
        ShowNodeMessages(door_);
    }

    // The time watch, the caller's minutes and the status lines act on the clock and on what
    // a sysop key changes, never on the caller's keys (a key only moves the inactivity count
    // back): they run at the first pass, in the first pass of each new second and after a
    // sysop key, and the watch only from the second it next has work (SecondsUntilWatchDue)
    // on. Between those the local cursor is where the kit's is: the echo, the backspace
    // and the wrap put it there, and what else moves it (a sysop key, a line from another
    // node, the status lines) owes housekeeping, which puts it back as the watch does.
    // Returns the pass's second of the day.
    int32_t Housekeeping() {
        int32_t now = seconds_.Read(passStartMs_);
        if (seconds_.Continuous() == housekeptSecond_ && !housekeepingOwed_) return now;
        housekeepingOwed_ = false;
        housekeptSecond_ = seconds_.Continuous();
        // Nobody sees the status lines of an unwatched console, so there is no 30-second
        // redraw to wake for; the caller's minutes, which the time limit and the write-back
        // need, are worked out each second instead. Minutes change only as a minute begins,
        // which is a 30-second mark, so they equal what the refresh would give. Someone may
        // start or stop watching (an attached console) during the answer.
        watched_ = door_.console.Watched();
        if (!watched_) RefreshTimes(door_);
        if (seconds_.Continuous() >= watchDueAt_) {
            TimeCheck(door_, rec_.lastKeyTime);
            now = seconds_.Read(door_.clock.NowMs());  // a serial line's refresh waits
            NoteWatchDue();
        } else {
            door_.console.SetCursor(rec_.cursorRow, rec_.cursorCol);
        }
        // Once in each second that is a multiple of 30. The loop may sleep straight from one
        // such second to the next, so the mark is the second itself rather than a flag
        // that a pass in between would clear.
        if (watched_ && now % 30 == 0 && refreshedSecond_ != seconds_.Continuous()) {
            UpdateStatusLine(door_);
            refreshedSecond_ = seconds_.Continuous();
            NoteWatchDue();  // the refresh renews the caller's minutes
        }
        return now;
    }

    // The second at which the watch next has work. A key the caller types later only moves
    // that moment later, so the watch may run once early, and then looks again.
    void NoteWatchDue() {
        watchDueAt_ = seconds_.Continuous() + SecondsUntilWatchDue(door_, rec_.lastKeyTime);
    }

    Outcome Pass() {
        passStartMs_ = door_.clock.NowMs();
        passStartWaits_ = door_.clock.WaitCount();
        // The carrier test and the caller's byte are one look at the line, made when the
        // line may have news: not after a wait that woke for the sysop's keys alone.
        const bool lookAtLine = lookAtLine_ || lineSpurious_ >= kSpuriousLimit;
        const bool lookAtKeys = lookAtKeys_ || consoleSpurious_ >= kSpuriousLimit;
        // Someone who starts watching (an attached console) gets the second's housekeeping,
        // the status lines' refresh of a 30th second among it, before a key of theirs acts:
        // a Home pressed at once keeps its help line.
        if (lookAtKeys && door_.console.Watched() != watched_) housekeepingOwed_ = true;
        const int32_t now = Housekeeping();
        passSecond_ = now;
        byteRead_ = keyRead_ = false;
        int caller = 0;
        lineLooked_ = false;
        if (rec_.localMode == 0 && lookAtLine) {
            // The line is asked directly: inside the answer's own guard, SerialCarrierLost and
            // SerialReadByte would be the same calls with a guard of their own.
            SerialPort::InputLook look = door_.line.LookForInput();
            if (look.carrierLost) {
                HandleCarrierLoss(door_);
                if (rec_.localMode == 0) {
                    look.byte = door_.line.ReadByte();
                    look.more = door_.line.HasBufferedInput();
                }
            }
            lineLooked_ = rec_.localMode == 0;
            lineHoldsMore_ = look.more;
            caller = look.byte < 0 ? 0 : look.byte & 0xFF;
            byteRead_ = caller != 0;
            // Most terminals send DEL for their Backspace key; as a character it would sit
            // unseen in the answer, so it erases as backspace does.
            if (caller == 127) caller = 8;
            if (caller != 0) {
                const char byte = static_cast<char>(caller);
                SetKeyCode(rec_, std::string_view(&byte, 1));
            }
        }
        if (rec_.carrierLost != 0 && rec_.endOnCarrierLoss == 0) {
            rec_.inputText.clear();
            return Outcome::Done;
        }

        std::string key;
        if (lookAtKeys) key = door_.console.ReadKey();
        keyRead_ = !key.empty();
        // An extended key (NUL + scan code) counts as the control character 0 here.
        const int local = key.empty() ? -1 : static_cast<uint8_t>(key.size() == 1 ? key[0] : 0);

        if (local == 8 || caller == 8) {
            Backspace();
        } else if (local == 13 || caller == 13) {
            Complete();
            return Outcome::Done;
        } else if ((local >= 32 || caller >= 32) && local <= 127 && caller <= TopCallerChar()) {
            rec_.lastKeyTime = now;
            if (AnswerLength() >= limit_ && opt_.autoEnter != 1) {
                if (opt_.autoEnter == 0)  // a bell tells the caller the key was refused
                    DisplayText(door_, std::string_view{}, {.beep = 1});
            } else {
                // The local key wins; a caller's character of the same pass is dropped. A key
                // whose echo brings more (the wrap at the margin, the line end of a full
                // answer) reaches the caller in one write with all of it.
                const char ch = static_cast<char>(local >= 32 ? local : caller);
                const bool completes = opt_.autoEnter == 1 && AnswerLength() + 1 >= limit_;
                const bool endsRow = rec_.cursorCol + (opt_.echo == 1 ? 1 : 0) >= kScreenCols;
                if (!completes && !endsRow) {
                    Take(ch);
                } else {
                    InOneWrite(door_, [&] {
                        Take(ch);
                        if (completes) Complete();
                    });
                    if (completes) return Outcome::Done;
                }
            }
        }

        if (!key.empty()) {
            rec_.lastKeyTime = now;
            SetKeyCode(rec_, key);
            // A sysop key may change the caller's time or run a while (chat, the shell).
            housekeepingOwed_ = true;
            watchDueAt_ = 0;
            if (DispatchHotKey(door_)) {
                rec_.inputText = std::string(1, kEsc);
                return Outcome::Done;
            }
        }

        if (seconds_.Continuous() > timeoutAfter_) {
            rec_.inputText = "-1";
            return Outcome::Done;
        }
        return Outcome::Again;
    }

    // A caller's characters go into the answer up to 127. A UTF-8 caller's typed é or ü
    // reaches the door as the CP437 character the line made of it, and is a character of
    // the answer too; on a CP437 line the bytes above 127 stay what they always were.
    int TopCallerChar() const { return rec_.terminalUtf8 != 0 ? 254 : 127; }

    size_t AnswerLength() const { return wrapTotal_ + rec_.inputText.size(); }
    // maxLen when it holds (autoEnter 0 or 1), else the longest text the kit holds: one
    // caller must not grow the door without bound.
    static size_t LimitOf(const Options& opt) {
        constexpr size_t kLongestAnswer = 32767;
        const bool maxLenHolds = opt.maxLen > 0 && (opt.autoEnter == 0 || opt.autoEnter == 1);
        return maxLenHolds ? static_cast<size_t>(opt.maxLen) : kLongestAnswer;
    }

    void Take(char ch) {
        if (opt_.echo == 1) {
            rec_.rawNextWrite = 1;
            detail::DisplayInColour(door_, std::string_view(&ch, 1), opt_.echoFg, opt_.echoBg);
        }
        rec_.inputText += ch;
        if (rec_.cursorCol >= kScreenCols) Wrap();
    }

    // At the right margin the last word moves to the next line on both screens. A line
    // without a blank is broken at the margin itself: the writer places every character at
    // the kit's cursor, which stops at column 80, so without a break the rest of the word
    // would overwrite that one cell.
    void Wrap() {
        std::string& line = rec_.inputText;
        size_t blank = line.rfind(' ');
        size_t cut = blank == std::string::npos ? line.size() : blank + 1;
        std::string carry = line.substr(cut);
        wrapPieces_.push_back(line.substr(0, cut));
        wrapTotal_ += cut;
        rec_.cursorCol = static_cast<int16_t>(rec_.cursorCol - static_cast<int>(line.size()) +
                                              static_cast<int>(cut));
        rec_.rawNextWrite = 1;
        DisplayText(door_, std::string(carry.size(), ' '),
                    {.fg = opt_.echoFg,
                     .bg = opt_.echoBg,
                     .row = rec_.cursorRow,
                     .col = rec_.cursorCol,
                     .newline = 1});
        rec_.rawNextWrite = 1;
        DisplayText(
            door_, std::string_view(carry),
            {.fg = opt_.echoFg, .bg = opt_.echoBg, .row = rec_.cursorRow, .col = rec_.cursorCol});
        line = carry;
    }

    void Backspace() {
        LocalConsole& con = door_.console;
        if (!rec_.inputText.empty()) {
            int row = 0, col = 0;
            if (opt_.echo == 1) {
                // The cell of the line's last character: the screen's cursor cannot say
                // whether a character written in column 80 left it there or on the next row.
                row = rec_.cursorRow;
                col = (wrapPieces_.empty() ? startCol_ : 1) +
                      static_cast<int>(rec_.inputText.size()) - 1;
            } else {
                // One cell back from the local cursor; with the local display off, from the
                // kit's cursor, so that an ANSI caller's next output lands in the erased cell.
                row = rec_.localDisplay != 0 ? con.CursorRow() : rec_.cursorRow;
                col = rec_.localDisplay != 0 ? con.CursorCol() : rec_.cursorCol;
                if (col > 1) {
                    --col;
                } else if (row > 1) {
                    --row;
                    col = 80;
                }
            }
            row = std::clamp(row, 1, 23);
            col = std::clamp(col, 1, 80);
            if (rec_.localDisplay != 0) con.PutCell(row, col, ' ', con.Attr());
            rec_.cursorRow = static_cast<int16_t>(row);
            rec_.cursorCol = static_cast<int16_t>(col);
            if (rec_.localMode == 0) SerialWrite(door_, "\b \b");
            rec_.inputText.pop_back();
            con.SetCursor(rec_.cursorRow, rec_.cursorCol);
        }
        if (rec_.inputText.empty() && !wrapPieces_.empty()) {
            std::string piece = std::move(wrapPieces_.back());
            wrapPieces_.pop_back();
            bool first = wrapPieces_.empty();
            rec_.cursorRow = static_cast<int16_t>(rec_.cursorRow - 1);
            rec_.cursorCol = static_cast<int16_t>(piece.size() + (first ? startCol_ : 1));
            DisplayText(door_, std::string_view{}, {.row = rec_.cursorRow, .col = rec_.cursorCol});
            rec_.inputText = std::move(piece);
            wrapTotal_ = 0;
            for (const std::string& p : wrapPieces_) wrapTotal_ += p.size();
        }
    }

    void Complete() {
        if (rec_.skipNewLine == 1) {
            rec_.skipNewLine = 0;
        } else {
            NewLines(door_, 1);
        }
        if (!wrapPieces_.empty()) {
            std::string whole;
            for (const std::string& p : wrapPieces_) whole += p;
            rec_.inputText = whole + rec_.inputText;
        }
    }

    // Sleeps until the caller's line or the keyboard has something, or until the earliest
    // second at which a pass would act without input: the 30-second status refresh, the
    // watch's next work (the inactivity end, a serial line's refresh window, the time
    // limit), the answer's time-out, or the console's deadline for a half-received key
    // sequence. Then notes what the next pass is to look at.
    // Flattened: the wait's setting up of the poll and its answer are made inside the loop
    // (where they otherwise cross a call that packs and unpacks what woke it), once per key.
    [[gnu::flatten]] void Block() {
        // A pass that did not wait, behind a console that draws nothing, took moments: its
        // start's clock reading holds for this wait.
        const bool passWasShort = !watched_ && door_.clock.WaitCount() == passStartWaits_;
        const int64_t nowMs = passWasShort ? passStartMs_ : door_.clock.NowMs();
        // A pass that took a second or more (a sysop key's chat, say) has not seen the
        // seconds since: one more pass first.
        if (nowMs >= seconds_.MsAhead(1)) {
            lookAtLine_ = lookAtKeys_ = true;
            return;
        }
        // A wall clock a little ahead of the monotonic one must not make a deadline that has
        // already passed, or the loop would spin until the second turns.
        int64_t deadline = std::max(NextActionMs(), nowMs + 10);

        // A descriptor that keeps reporting readiness (a hang-up, say) while passes find
        // nothing on it is left out of the next waits, which are then kept short instead.
        const bool lineMuted = lineSpurious_ >= kSpuriousLimit;
        const bool keysMuted = consoleSpurious_ >= kSpuriousLimit;
        if ((lineMuted && rec_.localMode == 0 && door_.line.PollFd() >= 0) ||
            (keysMuted && door_.console.InputFd() >= 0))
            deadline = std::min(deadline, nowMs + kMutedPollMs);
        // A stop signal that came during the pass is the next pass's to act on. The clock
        // reading above holds for the wait's deadline when the console draws nothing first
        // (a watched one may take a moment over it).
        const Woken woken =
            Wait(door_, WaitFor{.line = !lineMuted, .keys = !keysMuted,
                                .stopSignal = StopSignalStillToActOn(door_), .deadlineMs = deadline,
                                .nowMs = watched_ ? -1 : nowMs});
        if (woken.line) ++lineSpurious_;
        if (woken.keys) ++consoleSpurious_;
        // A wait that ended without naming a source (its deadline, a signal) may have
        // anything behind it: a half key sequence due, a modem line's carrier, a key that
        // came by another way.
        const bool named = woken.line || woken.lineHangup || woken.keys;
        lookAtLine_ = !named || woken.line || woken.lineHangup || woken.hangup;
        lookAtKeys_ = !named || woken.keys || woken.hangup;
    }

    // The moment (monotonic ms) of the earliest second at which a pass would act without
    // input. It moves only with the second, the watch's next work and whether anyone
    // watches, so the passes of one second share it.
    int64_t NextActionMs() {
        const int64_t second = seconds_.Continuous();
        if (second == nextActionFor_.second && watchDueAt_ == nextActionFor_.watchDueAt &&
            watched_ == nextActionFor_.watched)
            return nextActionMs_;
        const int32_t s = passSecond_;
        int64_t ahead = watched_ ? 30 - s % 30 : kSecondsPerDay;
        auto consider = [&ahead](int64_t k) {
            if (k > 0) ahead = std::min(ahead, k);
        };
        // "Due now" means once more in the next second.
        consider(std::max<int64_t>(1, watchDueAt_ - second));
        if (timeoutAfter_ != INT64_MAX) consider(timeoutAfter_ + 1 - second);
        nextActionFor_ = {second, watchDueAt_, watched_};
        nextActionMs_ = seconds_.MsAhead(ahead);
        return nextActionMs_;
    }

    static constexpr int kSpuriousLimit = 3;
    static constexpr int64_t kMutedPollMs = 100;

    Door& door_;
    CallerRecord& rec_;
    Options opt_;
    size_t limit_;  ///< the answer's longest length (LimitOf)
    SecondTracker seconds_;
    int64_t start_{0};
    int64_t timeoutAfter_{INT64_MAX};  ///< the last second before the time-out
    int16_t startCol_{1};
    // Finished screen lines of a wrapped answer. The list has no fixed length: a 21st wrap
    // and every later one behave like the first, and backspacing can go back through all.
    std::vector<std::string> wrapPieces_;
    size_t wrapTotal_{0};
    int64_t refreshedSecond_{-1};
    int64_t housekeptSecond_{-1};
    bool housekeepingOwed_{true};
    int64_t watchDueAt_{0};  ///< the continuous second from which the watch has work
    bool watched_{true};
    int32_t passSecond_{0};
    int64_t passStartMs_{0};      ///< the clock's NowMs as the pass began
    uint64_t passStartWaits_{0};  ///< the clock's WaitCount as the pass began
    // What the next pass looks at, and what this one found.
    bool lookAtLine_{true}, lookAtKeys_{true};
    bool byteRead_{false}, keyRead_{false};
    bool lineLooked_{false};     ///< this pass looked at the line (and is still on it)
    bool lineHoldsMore_{false};  ///< what that look left in the line's buffer
    int lineSpurious_{0};
    int consoleSpurious_{0};
    uint64_t newsSeen_{UINT64_MAX};  ///< door.consoleNews at the last look for node messages
    struct NextActionKey {
        int64_t second{-1}, watchDueAt{-1};
        bool watched{false};
    } nextActionFor_;
    int64_t nextActionMs_{0};
};

}  // namespace

void InputLine(Door& door, int16_t maxLen, int32_t timeoutSecs, int16_t echoFg, int16_t echoBg,
               int16_t autoEnter, std::string_view prompt, int16_t promptFg, int16_t promptBg,
               int16_t promptRow, int16_t promptCol, int16_t echo) {
    Guard(door, [&] {
        LineInput input(door, Options{maxLen, timeoutSecs, echoFg, echoBg, autoEnter, echo});
        input.Run(prompt, promptFg, promptBg, promptRow, promptCol);
    });
}

void InputLine(Door& door, const InputLineOptions& o) {
    InputLine(door, o.maxLen, o.timeoutSecs, o.echoFg, o.echoBg, o.autoEnter, o.prompt,
              o.promptFg, o.promptBg, o.promptRow, o.promptCol, o.echo);
}

void KeyCode(Door& door, std::string_view key) {
    Guard(door, [&] { SetKeyCode(door.rec, key); });
}

}  // namespace hw
