// console — the sysop's local-console seam: an 80x25 PC text screen (code page 437
// characters, attribute bytes) that interprets the kit's ANSI output, plus a keyboard read
// that never waits. Implementations (headless, terminal) live in kit/console.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace hw {

/// The PC text screen: 25 rows of 80 columns.
constexpr int kScreenRows = 25;
constexpr int kScreenCols = 80;
constexpr int kScreenCells = kScreenRows * kScreenCols;

/// The ANSI colour number (0-7) of a PC colour (0-7) and the other way round: the two
/// orders swap blue with red and cyan with brown, so the table is its own inverse.
constexpr uint8_t kAnsiFromPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

/// The writer's piece in one colour as the local screen gets it: bytes are a colour sequence
/// that sets textAttr from any colour without blink or reverse (ESC[0;... or ESC[1;...), then
/// the text, the last textSize of them.
/// Passed whole, so that each layer of a console hands on one address.
struct ColouredText {
    int row{1}, col{1};
    std::string_view bytes;
    size_t textSize{0};
    uint8_t textAttr{0};  ///< what the colour sequence sets
    uint8_t attr{0};      ///< the attribute once the piece is written
};

class LocalConsole {
public:
    virtual ~LocalConsole() = default;

    /// Writes bytes at the cursor in the current attribute, interpreting ANSI escape
    /// sequences (CUP, SGR, ED, EL, cursor moves, save/restore), CR, LF, BS and BEL; text
    /// scrolls inside the output window. No line end is added.
    virtual void Write(std::string_view bytes) = 0;
    /// Ends the line: column 1 of the next row, scrolling the window on its last row.
    virtual void NewLine() = 0;
    /// The writer's usual piece of output: the cursor to (row, col), bytes written there
    /// (none when empty), then attr as the current attribute. The same as SetCursor, Write
    /// and SetAttr one after the other; a console made of layers passes it down whole.
    virtual void WriteAt(int row, int col, std::string_view bytes, uint8_t attr) {
        SetCursor(row, col);
        if (!bytes.empty()) Write(bytes);
        SetAttr(attr);
    }
    /// WriteAt for the writer's piece in one colour, told what it draws (ColouredText). The
    /// same as WriteAt(piece.row, piece.col, piece.bytes, piece.attr), which it is unless a
    /// console says otherwise; one with a screen model of its own may draw the text in
    /// piece.textAttr without reading the colour sequence, whose colour attr overtakes.
    virtual void WriteInColourAt(const ColouredText& piece) {
        WriteAt(piece.row, piece.col, piece.bytes, piece.attr);
    }
    /// Cursor position on the whole screen, 1-based (rows 1-25, columns 1-80).
    virtual void SetCursor(int row, int col) = 0;
    virtual int CursorRow() const = 0;
    virtual int CursorCol() const = 0;
    virtual void ShowCursor(bool visible) = 0;
    /// Whether the cursor is shown (by ShowCursor or the ESC[?25 sequences).
    virtual bool CursorVisible() const { return true; }
    /// The scrolling output area, rows top..bottom (1-23 normally, 1-25 for status lines).
    virtual void SetWindow(int top, int bottom) = 0;
    /// Current attribute for text and clears: fg | bg << 4 | blink << 7.
    virtual void SetAttr(uint8_t attr) = 0;
    virtual uint8_t Attr() const = 0;
    /// Clears the output window in the current attribute; cursor to its top left.
    virtual void ClearWindow() = 0;
    /// Sounds the local bell.
    virtual void Bell() = 0;
    /// Sets one cell directly (row 1-25, column 1-80); used for the large error letters.
    virtual void PutCell(int row, int col, uint8_t ch, uint8_t attr) = 0;
    /// Cell k (0-1999): character in the low byte, attribute in the high byte.
    virtual uint16_t Cell(int index) const = 0;

    /// One key without waiting: "" when none, one character, or NUL + scan code for an
    /// extended key (F1-F10, arrows, Home, ALT+letter, ...).
    virtual std::string ReadKey() = 0;
    /// Descriptor to poll for keys, -1 when there is no keyboard.
    virtual int InputFd() const = 0;
    /// Monotonic ms at which a half-received key sequence must be decided, -1 when none.
    virtual int64_t KeyDeadlineMs() const = 0;

    /// Draws what changed on the sysop's terminal (nothing when headless). The routines
    /// above change only the screen model; the drawing happens here, so a burst of output
    /// costs one write. Whoever is about to block (the input loop, any wait) calls Present()
    /// first. A terminal console also draws from Write() when some 50 ms have passed since
    /// the last drawing, so a door that writes without waiting is still seen, and always
    /// before Suspend() and at its end.
    virtual void Present() = 0;
    /// Hands the terminal to a child program in its normal mode / takes it back and
    /// repaints the whole screen.
    virtual void Suspend() = 0;
    virtual void Resume() = 0;

    /// A descriptor the console needs looked after while the door waits (the sockets of
    /// sysops watching from elsewhere), -1 when none. The one wait polls it whatever it
    /// waits for and calls Service() when it is ready.
    virtual int ServiceFd() const { return -1; }
    /// Handles what is ready behind ServiceFd() without waiting; true when keys came of it
    /// (ReadKey returns them) or a line from another node (TakeNodeMessage returns it).
    virtual bool Service() { return false; }

    /// Whether anyone sees this screen. A console nobody watches needs no redraw of the
    /// status lines, so a door waiting behind it wakes only when the caller's time, the
    /// inactivity limit or the line refresh is due.
    virtual bool Watched() const { return true; }

    /// One of the kit's own messages to the sysop (a start-up failure, the error trap,
    /// carrier lost) as a plain line, besides what it writes on the screen. A terminal shows
    /// it on its screen already; a console nobody watches passes it on where the sysop can
    /// read it.
    virtual void Notice(std::string_view line) { (void)line; }

    /// The oldest line another node's door has sent this door's caller and the door has not
    /// shown yet (the node socket's message payload: from node TAB caller TAB line), "" when
    /// there is none. Line input shows them as it waits.
    virtual std::string TakeNodeMessage() { return {}; }
};

/// PC scan codes of the extended keys the kit knows by name: ReadKey gives an extended
/// key as NUL and its scan code.
namespace scan {
constexpr uint8_t kF1 = 0x3B, kF3 = 0x3D, kF4 = 0x3E, kF5 = 0x3F, kF7 = 0x41, kF8 = 0x42;
constexpr uint8_t kF9 = 0x43, kF10 = 0x44, kF11 = 0x85, kF12 = 0x86;
constexpr uint8_t kHome = 0x47, kUp = 0x48, kPgUp = 0x49, kLeft = 0x4B, kRight = 0x4D;
constexpr uint8_t kEnd = 0x4F, kDown = 0x50, kPgDn = 0x51, kIns = 0x52, kDel = 0x53;
constexpr uint8_t kShiftTab = 0x0F, kAltX = 0x2D, kAltN = 0x31;
}  // namespace scan

/// The key code (lastKeyCode) of an extended key: its scan code times 256.
constexpr int ExtendedKeyCode(uint8_t scanCode) { return scanCode << 8; }

/// Attribute byte from PC colours: fg 0-15, bg 0-7, blink.
constexpr uint8_t PcAttr(int fg, int bg, bool blink = false) {
    return static_cast<uint8_t>((fg & 15) | ((bg & 7) << 4) | (blink ? 0x80 : 0));
}

}  // namespace hw
