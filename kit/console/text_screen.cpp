// text_screen — cell model and ANSI interpreter of the local PC screen. Owns the cells, the
// cursor, the scrolling window and the parser state; never draws or reads a descriptor.
#include "kit/console/text_screen.h"

#include <algorithm>
#include <cstring>

#include "kit/core/control_codes.h"
#include "kit/core/cp437.h"

namespace hw {
namespace {

constexpr uint16_t kBlank = static_cast<uint16_t>(' ' | (kDefaultAttr << 8));
constexpr int kMaxMusicBytes = 4096;  // an unterminated music string ends here

int Index(int row, int col) { return (row - 1) * kScreenCols + (col - 1); }

}  // namespace

TextScreen::TextScreen() { cells_.fill(kBlank); }

// Glyph, Glyphs, MemoAt and Take are on the path of every key's echo: defined ahead of
// Write and WriteAt, where the compiler takes them in (Take into Write without a call).
inline void TextScreen::Glyph(uint8_t ch, uint8_t attr) {
    if (wrapPending_) {
        wrapPending_ = false;
        col_ = 1;
        LineFeed();
    }
    cells_[static_cast<size_t>(Index(row_, col_))] = static_cast<uint16_t>(ch | (attr << 8));
    if (col_ < kScreenCols) {
        ++col_;
    } else {
        wrapPending_ = true;  // the wrap waits for the next character
    }
}

// Text: the glyph bytes from p on are drawn in the attribute in effect, which none of them
// changes. Returns where the first other byte is.
inline const uint8_t* TextScreen::Glyphs(const uint8_t* p, const uint8_t* end) {
    const uint8_t attr = Attr();
    for (; p < end && GlyphByte(*p); ++p) Glyph(*p, attr);
    return p;
}

// Whether the memo's sequence starts at p, which has at least its length of bytes. The
// writer's sequences are 8-16 bytes: two 8-byte words, the second ending with the memo,
// compare them whole.
inline bool TextScreen::MemoAt(const uint8_t* p) const {
    const size_t n = sgrMemoLength_;
    if (n < 8) return std::equal(p, p + n, sgrMemo_.begin());
    uint64_t a = 0, b = 0, c = 0, d = 0;
    std::memcpy(&a, p, 8);
    std::memcpy(&b, sgrMemo_.data(), 8);
    std::memcpy(&c, p + n - 8, 8);
    std::memcpy(&d, sgrMemo_.data() + n - 8, 8);
    return a == b && c == d;
}

// The kit's own output is text and short CSI sequences of digits (a cursor move, colours):
// those are taken whole here, with the same effect byte by byte would have; anything else
// goes through the byte parser, which keeps its state across writes.
[[gnu::always_inline]] inline void TextScreen::Take(std::string_view bytes) {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    const auto* const end = p + bytes.size();
    while (p < end) {
        if (state_ == State::Ground) {
            if (GlyphByte(*p)) {
                p = Glyphs(p, end);
                continue;
            }
            if (*p == kEsc && end - p > 2 && p[1] == '[') {
                // The colour the writer sets before every piece, met again from the same
                // colour state: the same sequence from the same state has the same effect.
                const size_t memo = sgrMemoLength_;
                if (memo > 0 && static_cast<size_t>(end - p) >= memo &&
                    sgr_.Packed() == sgrMemoBefore_.Packed() && MemoAt(p)) {
                    sgr_ = sgrMemoAfter_;
                    attr_ = sgrMemoAttr_;
                    p += memo;
                    continue;
                }
                if (const uint8_t* after = CsiOfDigits(p + 2, end)) {
                    p = after;
                    continue;
                }
            }
        }
        Byte(*p++);
    }
}

void TextScreen::Write(std::string_view bytes) { Take(bytes); }

void TextScreen::WriteAt(int row, int col, std::string_view bytes, uint8_t attr) {
    SetCursor(row, col);
    // The writer's usual piece, a key's echo among them, starts with the colour it set last
    // time, from the same state: that and the glyphs after it are taken straight away, as
    // Take would take them. Whatever is left goes to Take.
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    const auto* const end = p + bytes.size();
    const size_t memo = sgrMemoLength_;
    if (state_ == State::Ground && memo > 0 && bytes.size() >= memo &&
        sgr_.Packed() == sgrMemoBefore_.Packed() && MemoAt(p)) {
        sgr_ = sgrMemoAfter_;
        attr_ = sgrMemoAttr_;
        p = Glyphs(p + memo, end);
    }
    if (p != end) Write(std::string_view(reinterpret_cast<const char*>(p), static_cast<size_t>(end - p)));
    SetAttr(attr);
}

void TextScreen::WriteInColourAt(const ColouredText& piece) {
    // Read from the ground state and a colour without blink or reverse, the sequence's one
    // effect is the colour the text is drawn in, which attr then overtakes: a text of glyphs
    // that fits in the row from the cursor (a key's echo) is put in its cells in textAttr
    // straight away, each glyph as Glyph puts it. Anything else (a sequence left open or a
    // reverse left on by an earlier write, a wrap, a cell off the screen to clamp) is read as
    // WriteAt reads it; so is a text with a byte that is not a glyph (a control character),
    // met as the cells are put: WriteAt puts the glyphs before it in the same cells alike.
    const size_t n = piece.textSize;
    const auto* const end = reinterpret_cast<const uint8_t*>(piece.bytes.data()) + piece.bytes.size();
    const auto row = static_cast<unsigned>(piece.row - 1), at = static_cast<unsigned>(piece.col - 1);
    if (state_ == State::Ground && !sgr_.blink && !sgr_.reverse && row < kScreenRows &&
        at < kScreenCols && n <= piece.bytes.size() && n <= kScreenCols - at) [[likely]] {
        uint16_t* cell = &cells_[row * kScreenCols + at];
        const auto high = static_cast<uint16_t>(piece.textAttr << 8);
        for (const auto* p = end - n; p < end; ++p) {
            if (!GlyphByte(*p)) [[unlikely]] {
                WriteAt(piece.row, piece.col, piece.bytes, piece.attr);
                return;
            }
            *cell++ = static_cast<uint16_t>(*p | high);
        }
        row_ = piece.row;
        // As Glyph leaves it: past the text, or on column 80 with the wrap owed.
        const int after = piece.col + static_cast<int>(n);
        col_ = std::min(after, kScreenCols);
        wrapPending_ = after > kScreenCols;
        SetAttr(piece.attr);
        return;
    }
    WriteAt(piece.row, piece.col, piece.bytes, piece.attr);
}

// A CSI sequence's parameters and final byte from p (just after ESC [), when they are
// plain digits and separators and the final byte is in this write: dispatched as the byte
// parser would; the position after it. nullptr when the sequence is anything else.
const uint8_t* TextScreen::CsiOfDigits(const uint8_t* p, const uint8_t* end) {
    const uint8_t* const start = p;
    int count = 0;  // parameters begun, as paramCount_
    int value = 0;  // the one being read
    bool started = false;
    auto keep = [this, &count, &value] {
        if (count >= 1 && count <= kMaxParams) params_[static_cast<size_t>(count - 1)] = value;
    };
    params_[0] = 0;  // read as the one parameter of a sequence without any
    for (; p < end; ++p) {
        const uint8_t b = *p;
        if (b >= '0' && b <= '9') {
            if (count == 0) count = 1;
            value = std::min(value * 10 + (b - '0'), 9999);
            started = true;
        } else if (b == ';' || b == ':') {
            if (count == 0) count = 1;
            keep();
            ++count;
            value = 0;
            started = true;
        } else if (b >= 0x40 && b <= 0x7E) {
            keep();
            paramCount_ = count;
            paramStarted_ = started;
            privateMarker_ = 0;
            intermediate_ = false;
            const Rendition before = sgr_;
            CsiDispatch(b);
            // A colour sequence is kept with the state it met and the one it left.
            const size_t length = static_cast<size_t>(p + 1 - start) + 2;
            if (b == 'm' && length <= sgrMemo_.size()) {
                std::copy(start - 2, p + 1, sgrMemo_.begin());
                sgrMemoLength_ = length;
                sgrMemoBefore_ = before;
                sgrMemoAfter_ = sgr_;
                sgrMemoAttr_ = attr_;
            }
            return p + 1;
        } else {
            return nullptr;
        }
    }
    return nullptr;
}

void TextScreen::NewLine() {
    col_ = 1;
    wrapPending_ = false;
    LineFeed();
}

void TextScreen::SetWindow(int top, int bottom) {
    top_ = std::clamp(top, 1, kScreenRows);
    bottom_ = std::clamp(bottom, top_, kScreenRows);
}

// The attribute byte of the SGR state, kept in attr_ whenever the state changes.
void TextScreen::Fold() {
    uint8_t fg = sgr_.fg;
    uint8_t bg = sgr_.bg;
    if (sgr_.reverse) {
        // Reverse swaps the colours; the intensity stays with the foreground.
        fg = static_cast<uint8_t>(sgr_.bg | (sgr_.fg & 0x08));
        bg = sgr_.fg & 0x07;
    }
    attr_ = static_cast<uint8_t>(fg | (bg << 4) | (sgr_.blink ? 0x80 : 0));
}

void TextScreen::ClearWindow() {
    EraseCells(Index(top_, 1), Index(bottom_, kScreenCols));
    SetCursor(top_, 1);
}

void TextScreen::PutCell(int row, int col, uint8_t ch, uint8_t attr) {
    if (row < 1 || row > kScreenRows || col < 1 || col > kScreenCols) return;
    cells_[static_cast<size_t>(Index(row, col))] = static_cast<uint16_t>(ch | (attr << 8));
}

uint8_t TextScreen::CharAt(int row, int col) const {
    return static_cast<uint8_t>(Cell(Index(row, col)) & 0xFF);
}

uint8_t TextScreen::AttrAt(int row, int col) const {
    return static_cast<uint8_t>(Cell(Index(row, col)) >> 8);
}

std::string TextScreen::RowText(int row) const {
    std::string text(kScreenCols, ' ');
    for (int col = 1; col <= kScreenCols; ++col) {
        text[static_cast<size_t>(col - 1)] = static_cast<char>(CharAt(row, col));
    }
    return text;
}

bool TextScreen::SameView(const TextScreen& other) const {
    return cells_ == other.cells_ && row_ == other.row_ && col_ == other.col_ &&
           cursorVisible_ == other.cursorVisible_;
}

// --- bytes ----------------------------------------------------------------------------

void TextScreen::Byte(uint8_t b) {
    switch (state_) {
    case State::Ground:
        if (b == kEsc) {
            state_ = State::Escape;
        } else if (b < 0x20) {
            Control(b);
        } else if (b >= 0x80 && input_ == ScreenInput::Utf8) {
            Utf8Byte(b);
        } else {
            Glyph(b);
        }
        return;

    case State::Utf8:
        Utf8Byte(b);
        return;

    case State::Escape:
        if (b == '[') {
            state_ = State::Csi;
            params_.fill(0);
            paramCount_ = 0;
            paramStarted_ = false;
            privateMarker_ = 0;
            intermediate_ = false;
        } else if (b == ']' || b == 'P' || b == '_' || b == '^' || b == 'X') {
            state_ = State::String;  // OSC, DCS, APC, PM, SOS: swallowed up to BEL or ST
        } else if (b == kEsc) {
            // ESC ESC: the first one is dropped, the second starts over.
        } else if (b < 0x20) {
            Control(b);  // a control inside a sequence still acts, as on a VT
        } else if (b >= 0x20 && b <= 0x2F) {
            // Intermediate of a two-byte escape (charset selection and the like): the
            // following final byte ends it.
        } else {
            if (b == '7') {  // DECSC, save cursor
                savedRow_ = row_;
                savedCol_ = col_;
            } else if (b == '8') {  // DECRC, restore cursor
                SetCursor(savedRow_, savedCol_);
            }
            state_ = State::Ground;
        }
        return;

    case State::Csi:
        if (b >= '0' && b <= '9') {
            if (paramCount_ == 0) paramCount_ = 1;
            if (paramCount_ <= kMaxParams) {
                int& p = params_[static_cast<size_t>(paramCount_ - 1)];
                p = std::min(p * 10 + (b - '0'), 9999);
            }
            paramStarted_ = true;
        } else if (b == ';' || b == ':') {
            if (paramCount_ == 0) paramCount_ = 1;
            ++paramCount_;
            paramStarted_ = true;
        } else if (b >= 0x3C && b <= 0x3F) {  // private markers < = > ?
            if (!paramStarted_ && privateMarker_ == 0) {
                privateMarker_ = b;
            } else {
                intermediate_ = true;  // misplaced: the sequence is swallowed
            }
        } else if (b >= 0x20 && b <= 0x2F) {
            intermediate_ = true;
        } else if (b >= 0x40 && b <= 0x7E) {
            state_ = State::Ground;
            CsiDispatch(b);
        } else if (b == kEsc) {
            state_ = State::Escape;
        } else if (b == 0x18 || b == 0x1A) {  // CAN, SUB cancel the sequence
            state_ = State::Ground;
        } else if (b < 0x20) {
            Control(b);
        } else {
            state_ = State::Ground;  // a byte that cannot be in a sequence ends it unshown
        }
        return;

    case State::String:
        if (b == 7 || b == 0x18 || b == 0x1A) {
            state_ = State::Ground;
        } else if (b == kEsc) {
            state_ = State::StringEscape;
        }
        return;

    case State::StringEscape:
        state_ = b == '\\' ? State::Ground : State::String;
        return;

    case State::Music:
        if (b == 0x0E || ++musicBytes_ >= kMaxMusicBytes) state_ = State::Ground;
        return;
    }
}

void TextScreen::Control(uint8_t b) {
    switch (b) {
    case 0:  // NUL: padding, ignored
        return;
    case 7:  // BEL
        ++bells_;
        return;
    case 8:  // BS
        wrapPending_ = false;
        if (col_ > 1) --col_;
        return;
    case 9: {  // HT: stops every 8 columns
        wrapPending_ = false;
        col_ = std::min(((col_ - 1) / 8 + 1) * 8 + 1, kScreenCols);
        return;
    }
    case 10:  // LF
        wrapPending_ = false;
        LineFeed();
        return;
    case 13:  // CR
        wrapPending_ = false;
        col_ = 1;
        return;
    default:  // the PC draws the other control codes as glyphs
        Glyph(b);
        return;
    }
}

void TextScreen::Utf8Byte(uint8_t b) {
    switch (utf8_.Feed(b)) {
    case Utf8Assembler::Step::More:
        state_ = State::Utf8;
        return;
    case Utf8Assembler::Step::Done:
        state_ = State::Ground;
        Glyph(CodePointToCp437(utf8_.CodePoint()).value_or('?'));
        return;
    case Utf8Assembler::Step::Cut:  // sequence cut short: show a mark, then read b afresh
        state_ = State::Ground;
        Glyph('?');
        Byte(b);
        return;
    case Utf8Assembler::Step::NotALead:
        Glyph('?');
        return;
    }
}

void TextScreen::LineFeed() {
    if (row_ == bottom_) {
        ScrollUp();
    } else if (row_ < kScreenRows) {
        ++row_;
    }
}

void TextScreen::ScrollUp() {
    const auto first = cells_.begin() + Index(top_, 1);
    const auto last = cells_.begin() + Index(bottom_, kScreenCols) + 1;
    std::copy(first + kScreenCols, last, first);
    EraseCells(Index(bottom_, 1), Index(bottom_, kScreenCols));
}

void TextScreen::EraseCells(int from, int to) {
    const auto blank = static_cast<uint16_t>(' ' | (Attr() << 8));
    for (int i = from; i <= to; ++i) cells_[static_cast<size_t>(i)] = blank;
}

// --- CSI --------------------------------------------------------------------------------

int TextScreen::Param(int i, int fallback) const {
    if (i >= paramCount_ || i >= kMaxParams) return fallback;
    const int p = params_[static_cast<size_t>(i)];
    return p == 0 ? fallback : p;
}

void TextScreen::CsiDispatch(uint8_t final) {
    if (intermediate_) return;
    if (privateMarker_ == '?') {
        // DECTCEM, cursor visibility (ESC[?25h / ESC[?25l); other private modes are ignored.
        if ((final == 'h' || final == 'l') && Param(0, 0) == 25) cursorVisible_ = final == 'h';
        return;
    }
    if (privateMarker_ != 0) return;  // ESC[=7h and friends: video modes, ignored

    // Vertical moves stay inside the window while the cursor is inside it.
    const bool inWindow = row_ >= top_ && row_ <= bottom_;
    const int minRow = inWindow ? top_ : 1;
    const int maxRow = inWindow ? bottom_ : kScreenRows;

    switch (final) {
    case 'H':  // CUP, cursor position (ECMA-48 8.3.21)
    case 'f':  // HVP, character and line position (ECMA-48 8.3.63)
        SetCursor(std::clamp(Param(0, 1), top_, bottom_), Param(1, 1));
        return;
    case 'A':  // CUU, cursor up (ECMA-48 8.3.22)
        SetCursor(std::max(row_ - Param(0, 1), minRow), col_);
        return;
    case 'B':  // CUD, cursor down (ECMA-48 8.3.19)
        SetCursor(std::min(row_ + Param(0, 1), maxRow), col_);
        return;
    case 'C':  // CUF, cursor forward (ECMA-48 8.3.20)
        SetCursor(row_, col_ + Param(0, 1));
        return;
    case 'D':  // CUB, cursor backward (ECMA-48 8.3.18)
        SetCursor(row_, col_ - Param(0, 1));
        return;
    case 'J': {  // ED, erase in page (ECMA-48 8.3.39), limited to the window
        const int mode = Param(0, 0);
        const int here = Index(std::clamp(row_, top_, bottom_), col_);
        if (mode == 0) {
            EraseCells(here, Index(bottom_, kScreenCols));
        } else if (mode == 1) {
            EraseCells(Index(top_, 1), here);
        } else if (mode == 2) {
            ClearWindow();  // a PC ANSI driver homes the cursor after clearing
        }
        return;
    }
    case 'K': {  // EL, erase in line (ECMA-48 8.3.41)
        const int mode = Param(0, 0);
        if (mode == 0) {
            EraseCells(Index(row_, col_), Index(row_, kScreenCols));
        } else if (mode == 1) {
            EraseCells(Index(row_, 1), Index(row_, col_));
        } else if (mode == 2) {
            EraseCells(Index(row_, 1), Index(row_, kScreenCols));
        }
        return;
    }
    case 'm':  // SGR, select graphic rendition (ECMA-48 8.3.117)
        Sgr();
        return;
    case 's':  // save cursor position
        savedRow_ = row_;
        savedCol_ = col_;
        return;
    case 'u':  // restore cursor position
        SetCursor(savedRow_, savedCol_);
        return;
    case 'M':  // ANSI music when it has no parameters: swallowed up to its 0x0E
        if (paramCount_ == 0) {
            state_ = State::Music;
            musicBytes_ = 0;
        }
        return;
    default:  // everything else is swallowed
        return;
    }
}

void TextScreen::Sgr() {
    // PC colour number for each ANSI colour 0-7 (ANSI 1 red is PC 4, ANSI 4 blue is PC 1).
    constexpr const uint8_t* kPcFromAnsi = kAnsiFromPc;  // the table is its own inverse
    // Parameters past the ones kept were never stored: only the kept ones are read.
    const int count = std::min(std::max(paramCount_, 1), kMaxParams);
    for (int i = 0; i < count; ++i) {
        const int p = params_[static_cast<size_t>(i)];
        if (p == 0) {
            sgr_.fg = 7;
            sgr_.bg = 0;
            sgr_.blink = false;
            sgr_.reverse = false;
        } else if (p == 1) {
            sgr_.fg |= 0x08;
        } else if (p == 22) {
            sgr_.fg &= 0x07;
        } else if (p == 5 || p == 6) {
            sgr_.blink = true;
        } else if (p == 25) {
            sgr_.blink = false;
        } else if (p == 7) {
            sgr_.reverse = true;
        } else if (p == 27) {
            sgr_.reverse = false;
        } else if (p == 38 || p == 48) {
            // Extended colour: 5;n or 2;r;g;b follow. Skipped so n is not read as a colour.
            const int kind = i + 1 < count ? params_[static_cast<size_t>(i + 1)] : 0;
            i += kind == 5 ? 2 : kind == 2 ? 4 : 1;
        } else if (p >= 30 && p <= 37) {
            sgr_.fg = static_cast<uint8_t>((sgr_.fg & 0x08) | kPcFromAnsi[p - 30]);
        } else if (p == 39) {
            sgr_.fg = static_cast<uint8_t>((sgr_.fg & 0x08) | 7);
        } else if (p >= 40 && p <= 47) {
            sgr_.bg = kPcFromAnsi[p - 40];
        } else if (p == 49) {
            sgr_.bg = 0;
        } else if (p >= 90 && p <= 97) {
            sgr_.fg = static_cast<uint8_t>(0x08 | kPcFromAnsi[p - 90]);
        } else if (p >= 100 && p <= 107) {
            sgr_.bg = kPcFromAnsi[p - 100];  // no bright backgrounds on the PC: the base colour
        }
        // Other renditions (underline, fonts, 256 colours...) have no PC form: ignored.
    }
    Fold();
}

}  // namespace hw
