// status_lines — the status and key-help pictures of rows 24-25. Text goes into the cells
// with PutCell, clipped at column 80, so a long name or title never scrolls the screen.
#include "kit/console/status_lines.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "kit/core/hngwrk.h"
#include "kit/core/numbers.h"
#include "kit/core/time_text.h"

namespace hw {
namespace {

constexpr uint8_t kBlackOnGrey = PcAttr(0, 7);
constexpr uint8_t kYellowOnRed = PcAttr(14, 4);
constexpr uint8_t kBlinkBlackOnGrey = PcAttr(0, 7, true);

// Writes runs of text into the sysop rows at a moving position, like PRINT without a line end.
class RowPainter {
public:
    explicit RowPainter(LocalConsole& console) : console_(console) {}
    void At(int row, int col) {
        row_ = row;
        col_ = col;
    }
    void Colour(uint8_t attr) { attr_ = attr; }
    void Put(std::string_view text) {
        for (char c : text) {
            if (col_ >= 1 && col_ <= 80) console_.PutCell(row_, col_, static_cast<uint8_t>(c), attr_);
            ++col_;
        }
    }
    int Col() const { return col_; }

private:
    LocalConsole& console_;
    int row_{24};
    int col_{1};
    uint8_t attr_{kBlackOnGrey};
};

// n right-aligned in a field of width places; wider numbers are written whole.
std::string Field(int64_t n, int width) {
    std::string digits = Digits(n);
    if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), ' ');
    return digits;
}

// Minutes used or remaining: four places from column 70 above 999, else three from 71.
void PutMinutes(RowPainter& paint, int row, int minutes) {
    if (minutes > 999) {
        paint.At(row, 70);
        paint.Put(Field(minutes, 4));
    } else {
        paint.At(row, 71);
        paint.Put(Field(minutes, 3));
    }
}

std::string WithThousands(int n) {
    std::string d = Digits(n);
    return d.substr(0, d.size() - 3) + "," + d.substr(d.size() - 3);
}

// The times-on count: "##,###", "#,###", "###", "##", or the number style " n ".
std::string TimesOnText(int16_t timesOn) {
    if (timesOn > 999) return WithThousands(timesOn);
    if (timesOn > 9) return Digits(timesOn);
    return NumberStyle(timesOn);
}


bool PcboardKind(const CallerRecord& rec) { return IsPcboardKind(rec.dropFileKind); }

// Common start of both pictures: rows 24-25 blank in black on grey, the node number in
// yellow on red at row 24 column 1 (a blank after it below 10).
void StartSysopRows(Door& door, RowPainter& paint) {
    LocalConsole& con = door.console;
    con.ShowCursor(false);
    con.SetWindow(1, 25);
    for (int row = 24; row <= 25; ++row)
        for (int col = 1; col <= 80; ++col) con.PutCell(row, col, ' ', kBlackOnGrey);
    con.SetCursor(24, 1);
    paint.At(24, 1);
    paint.Colour(kYellowOnRed);
    paint.Put(Digits(door.rec.nodeNumber));
    if (door.rec.nodeNumber < 10) paint.Put(" ");
    paint.Colour(kBlackOnGrey);
}

// Back to the door's output area, bright white on black, visible cursor at the kit's cursor.
void EndSysopRows(Door& door) {
    LocalConsole& con = door.console;
    con.SetWindow(1, 23);
    con.SetAttr(PcAttr(15, 0));
    con.SetCursor(door.rec.cursorRow, door.rec.cursorCol);
    con.ShowCursor(true);
}

void DrawStatusLines(Door& door) {
    CallerRecord& rec = door.rec;
    RowPainter paint(door.console);
    StartSysopRows(door, paint);

    // Row 24: who, at what speed, in which door, for how long.
    paint.Put("(");
    paint.Put(rec.baudText);
    if (rec.localMode == 0 && rec.errorCorrected != 0) paint.Put("E");
    paint.Put(") ");
    paint.Put(rec.userName);
    std::string title = rec.doorTitle + rec.doorVersion;
    int length = static_cast<int>(title.size());
    int titleCol = (79 - length) >= 0 ? (79 - length) / 2 : -((length - 79 + 1) / 2);
    if (paint.Col() > titleCol) titleCol = paint.Col() + 2;
    paint.At(24, titleCol);
    paint.Put(title);
    PutMinutes(paint, 24, rec.minutesUsed);
    if (PcboardKind(rec)) {
        paint.At(24, 74);
        paint.Colour(kBlinkBlackOnGrey);
        paint.Put(rec.sysopNextFlag.empty() ? std::string(" ") : rec.sysopNextFlag.substr(0, 1));
        paint.Colour(kBlackOnGrey);
    }
    paint.At(24, 75);
    paint.Put(rec.logonTimeText);

    // Row 25: graphics, last call, level, calls and transfers, time left, clock.
    paint.At(25, 1);
    paint.Put(rec.ansiTerminal != 0 ? "G" : "A");
    paint.At(25, 3);
    paint.Put("(" + rec.lastCallDate + ")  ");
    // The figure inside "Sec(...)" is the minutes spent in this door so far: the status
    // lines show the minutes since logon and the minutes left, but not this door's share.
    paint.At(25, 15);
    paint.Put("Sec(" + Digits(rec.minutesInDoor) + ")=" + Digits(rec.securityLevel));
    paint.At(25, 27);
    paint.Put("Times On=" + TimesOnText(rec.timesOn));
    paint.Put("  Up:Dn=" + Digits(rec.uploadCount) + ":" + Digits(rec.downloadCount));
    paint.At(25, 60);
    paint.Put("HOME=Help");
    PutMinutes(paint, 25, rec.minutesRemaining);
    paint.At(25, 75);
    paint.Put(HourMinuteText(door.clock.Local()));

    if (!door.statusNotice.empty() && door.clock.NowMs() < door.statusNoticeUntilMs)
        ShowSysopNotice(door, door.statusNotice);
    EndSysopRows(door);
}

void DrawHelpLines(Door& door) {
    CallerRecord& rec = door.rec;
    RowPainter paint(door.console);
    StartSysopRows(door, paint);
    if (PcboardKind(rec)) {
        paint.Put("ALT-N = NEXT   ALT-X = DOS    \x18 = Time+   \x19 = Time-   \x1a = Level+   "
                  "\x1b = Level-");
    } else {
        paint.Put(" \x18 = Add Time     \x19 = Subtract Time     \x1a = Add Level     "
                  "\x1b = Subtract Level ");
    }
    std::string keys =
        "  F3=Print[ ]  F4=Page[ ]  F5=Shell  F7=Alarm[ ]  F8=Dump  F9=Display  F10=Chat";
    auto mark = [](Flag on) { return on == -1 ? 'Y' : 'N'; };
    keys[11] = mark(rec.printerOn);
    keys[23] = mark(rec.pageBell);
    keys[46] = mark(rec.callerAlarm);
    paint.At(25, 1);
    paint.Put(keys);
    EndSysopRows(door);
}

}  // namespace

void UpdateStatusLine(Door& door) {
    Guard(door, [&] {
        RefreshTimes(door);
        if (door.rec.localDisplay == 0) return;
        door.rec.helpLineShown = 0;
        DrawStatusLines(door);
    });
}

void ShowSysopNotice(Door& door, std::string_view notice) {
    const uint8_t attr = PcAttr(14, 1);
    for (int col = 1; col <= kScreenCols; ++col) {
        const size_t k = static_cast<size_t>(col - 1);
        door.console.PutCell(kScreenRows, col, static_cast<uint8_t>(k < notice.size() ? notice[k] : ' '), attr);
    }
}

void ToggleHelpLine(Door& door) {
    Guard(door, [&] {
        CallerRecord& rec = door.rec;
        if (rec.helpLineShown == 0) {
            rec.helpLineShown = 1;
            if (rec.localDisplay == 0) return;
            DrawHelpLines(door);
        } else if (rec.helpLineShown == 1) {
            rec.helpLineShown = 0;
            if (rec.localDisplay != 0) UpdateStatusLine(door);
        }
    });
}

}  // namespace hw
