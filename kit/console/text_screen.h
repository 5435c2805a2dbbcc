// text_screen — the 80x25 cell model of the local PC text screen: CP437 characters with PC
// attribute bytes, and the ANSI interpreter for what the kit and ANSI screen files send.
// Pure: bytes in, cells out; it never touches a descriptor.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "kit/core/cp437.h"
#include "kit/core/console.h"

namespace hw {

constexpr uint8_t kDefaultAttr = 0x07;  ///< light grey on black, the PC power-on colour

/// How Write() reads bytes that are not controls. The kit always writes CP437; UTF-8 is
/// only read back from the terminal renderer's own output.
enum class ScreenInput : uint8_t { Cp437 = 0, Utf8 };

/// The screen model. Interprets, as a PC ANSI driver does:
///   CUP/HVP  ESC[r;cH ESC[r;cf  rows clamped into the scrolling window, columns 1-80
///   CUU CUD CUF CUB             ESC[nA B C D, vertical moves stay inside the window
///   SGR      ESC[...m           0 reset, 1 bold (bright fg), 5 blink, 7 reverse, 22 25 27,
///                               30-37 40-47 39 49, 90-97 bright fg, 100-107 bg
///   ED       ESC[2J             clears the scrolling window and homes the cursor; 0J/1J
///                               erase to the window's end / from its start
///   EL       ESC[K ESC[1K ESC[2K  in the current attribute (the background stays)
///   ESC[s ESC[u ESC 7 ESC 8     save / restore the cursor
///   ESC[?25l ESC[?25h           cursor visibility
///   ESC[M ... 0x0E              ANSI music: swallowed whole
///   BEL counted, BS, HT (stops every 8 columns), LF, CR; NUL ignored
/// Every other escape sequence (CSI, OSC/DCS strings, two-byte escapes) is swallowed, never
/// shown. The other bytes 1-31 and 127 are drawn as their PC glyphs, as on the PC console.
/// Text wraps at column 80 on the next character (so 80 characters on the window's last row
/// do not scroll) and scrolls inside rows top..bottom of the window. Parser state is kept
/// between writes, so a sequence may arrive in pieces.
class TextScreen {
public:
    TextScreen();

    void Write(std::string_view bytes);
    /// SetCursor, Write and SetAttr in one call: the writer's usual piece of output.
    void WriteAt(int row, int col, std::string_view bytes, uint8_t attr);
    /// WriteAt for the writer's piece in one colour (LocalConsole::WriteInColourAt).
    void WriteInColourAt(const ColouredText& piece);
    /// CR LF: column 1 of the next row, scrolling when on the window's last row.
    void NewLine();

    /// Whole-screen position (rows 1-25, columns 1-80), clamped.
    void SetCursor(int row, int col) {
        row_ = std::clamp(row, 1, kScreenRows);
        col_ = std::clamp(col, 1, kScreenCols);
        wrapPending_ = false;
    }
    int CursorRow() const { return row_; }
    int CursorCol() const { return col_; }
    void ShowCursor(bool visible) { cursorVisible_ = visible; }
    bool CursorVisible() const { return cursorVisible_; }

    /// Scrolling window rows top..bottom (clamped to 1-25); the cursor does not move.
    void SetWindow(int top, int bottom);
    int WindowTop() const { return top_; }
    int WindowBottom() const { return bottom_; }

    /// Current attribute for text and erasing: fg | bg << 4 | blink << 7.
    void SetAttr(uint8_t attr) {
        sgr_ = kRenditionOf[attr];
        attr_ = attr;
    }
    uint8_t Attr() const { return attr_; }

    /// Blanks the window in the current attribute; cursor to its top left.
    void ClearWindow();
    void Bell() { ++bells_; }
    int Bells() const { return bells_; }

    void PutCell(int row, int col, uint8_t ch, uint8_t attr);
    /// Cell 0-1999: character low byte, attribute high byte.
    uint16_t Cell(int index) const { return cells_[static_cast<size_t>(index)]; }
    uint8_t CharAt(int row, int col) const;
    uint8_t AttrAt(int row, int col) const;
    /// The 80 characters of a row (1-25) as CP437 bytes.
    std::string RowText(int row) const;

    void SetInput(ScreenInput input) { input_ = input; }

    /// Same cells, cursor position and cursor visibility: what a viewer sees.
    bool SameView(const TextScreen& other) const;

private:
    enum class State : uint8_t { Ground = 0, Escape, Csi, String, StringEscape, Music, Utf8 };
    static constexpr int kMaxParams = 16;

    void Take(std::string_view bytes);
    void Byte(uint8_t b);
    void Control(uint8_t b);
    void Glyph(uint8_t ch) { Glyph(ch, Attr()); }
    void Glyph(uint8_t ch, uint8_t attr);
    /// A byte that is drawn as a glyph whatever follows it (in the ground state).
    bool GlyphByte(uint8_t b) const { return b >= 0x20 && (b < 0x80 || input_ == ScreenInput::Cp437); }
    const uint8_t* Glyphs(const uint8_t* p, const uint8_t* end);
    void LineFeed();
    void ScrollUp();
    void EraseCells(int from, int to);  // cell indexes, inclusive
    void CsiDispatch(uint8_t final);
    const uint8_t* CsiOfDigits(const uint8_t* p, const uint8_t* end);
    bool MemoAt(const uint8_t* p) const;
    void Fold();
    void Sgr();
    int Param(int i, int fallback) const;
    void Utf8Byte(uint8_t b);

    std::array<uint16_t, kScreenCells> cells_{};
    int row_{1}, col_{1};
    bool wrapPending_{false};
    bool cursorVisible_{true};
    int top_{1}, bottom_{kScreenRows};
    int savedRow_{1}, savedCol_{1};
    int bells_{0};

    // SGR state; Attr() folds it into the PC attribute byte. Four bytes, so that the memo
    // below compares and copies it in one go.
    struct Rendition {
        uint8_t fg{7}, bg{0};
        bool blink{false}, reverse{false};
        uint32_t Packed() const {
            uint32_t v = 0;
            std::memcpy(&v, this, sizeof v);
            return v;
        }
    };
    static_assert(sizeof(Rendition) == sizeof(uint32_t));
    // The SGR state of each attribute byte, not reversed: SetAttr copies it in one go.
    static const std::array<Rendition, 256> kRenditionOf;
    Rendition sgr_;
    uint8_t attr_{kDefaultAttr};  // sgr_ folded, as text and erasing use it; see Fold()
    // The last colour sequence taken whole (ESC [ ... m), the SGR state it met and left.
    std::array<uint8_t, 16> sgrMemo_{};
    size_t sgrMemoLength_{0};
    Rendition sgrMemoBefore_, sgrMemoAfter_;
    uint8_t sgrMemoAttr_{kDefaultAttr};

    ScreenInput input_{ScreenInput::Cp437};
    State state_{State::Ground};
    std::array<int, kMaxParams> params_{};
    int paramCount_{0};
    bool paramStarted_{false};
    uint8_t privateMarker_{0};
    bool intermediate_{false};
    int musicBytes_{0};
    Utf8Assembler utf8_;
};

inline const std::array<TextScreen::Rendition, 256> TextScreen::kRenditionOf = [] {
    std::array<Rendition, 256> all{};
    for (size_t a = 0; a < all.size(); ++a) {
        all[a] = {static_cast<uint8_t>(a & 0x0F), static_cast<uint8_t>((a >> 4) & 0x07),
                  (a & 0x80) != 0, false};
    }
    return all;
}();

}  // namespace hw
