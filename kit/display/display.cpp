// display — the colour-code writer and its line ends, screen clear and ANSI music. Builds
// every piece of output in one buffer and hands it to the line in one write and to the local
// console in one write; never reads the caller's cursor and never waits.
#include "kit/display/display.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "kit/console/status_lines.h"
#include "kit/core/control_codes.h"
#include "kit/core/numbers.h"
#include "kit/serial/caller_screen.h"
#include "kit/serial/serial.h"

namespace hw {
namespace {

constexpr int kLastRow = 23;
constexpr int kLastCol = 80;

// The colour sequence's two parts after ESC: "[" with the bold flag and the ANSI foreground,
// then the background. A caller without colour gets bright white on black whatever is asked.
constexpr std::array<std::string_view, 16> kFgParts = {
    "[0;30;", "[0;34;", "[0;32;", "[0;36;", "[0;31;", "[0;35;", "[0;33;", "[0;37;",
    "[1;30;", "[1;34;", "[1;32;", "[1;36;", "[1;31;", "[1;35;", "[1;33;", "[1;37;"};
constexpr std::array<std::string_view, 8> kBgParts = {"40m", "44m", "42m", "46m",
                                                      "41m", "45m", "43m", "47m"};
// Every part of a kind has one length, so a piece copies them without a call.
constexpr size_t kFgPartSize = 6, kBgPartSize = 3;
constexpr size_t kColourSize = 1 + kFgPartSize + kBgPartSize;
static_assert(std::all_of(kFgParts.begin(), kFgParts.end(),
                          [](std::string_view p) { return p.size() == kFgPartSize; }));
static_assert(std::all_of(kBgParts.begin(), kBgParts.end(),
                          [](std::string_view p) { return p.size() == kBgPartSize; }));

// The colour asked for as the caller gets it: bright white on black without colour, and for
// a colour out of range (the first two for a caller who takes colour).
size_t ColourForeground(int16_t fg) { return fg >= 0 && fg <= 15 ? static_cast<size_t>(fg) : 15; }
size_t ColourBackground(int16_t bg) { return bg >= 0 && bg <= 7 ? static_cast<size_t>(bg) : 0; }
size_t ForegroundIndex(const Door& door, int16_t fg) { return door.rec.ansiMode ? ColourForeground(fg) : 15; }
size_t BackgroundIndex(const Door& door, int16_t bg) { return door.rec.ansiMode ? ColourBackground(bg) : 0; }

std::string_view ForegroundPart(const Door& door, int16_t fg) { return kFgParts[ForegroundIndex(door, fg)]; }
std::string_view BackgroundPart(const Door& door, int16_t bg) { return kBgParts[BackgroundIndex(door, bg)]; }

// Every colour sequence, made from the parts when the kit is built: a piece copies its
// colour whole. Index fg * 8 + bg.
constexpr auto kColourSequences = [] {
    std::array<std::array<char, kColourSize>, 16 * 8> all{};
    for (size_t fg = 0; fg < 16; ++fg) {
        for (size_t bg = 0; bg < 8; ++bg) {
            std::array<char, kColourSize>& s = all[fg * 8 + bg];
            s[0] = kEsc;
            std::copy(kFgParts[fg].begin(), kFgParts[fg].end(), s.begin() + 1);
            std::copy(kBgParts[bg].begin(), kBgParts[bg].end(), s.begin() + 1 + kFgPartSize);
        }
    }
    return all;
}();

const std::array<char, kColourSize>& ColourSequenceOf(const Door& door, int16_t fg, int16_t bg) {
    return kColourSequences[ForegroundIndex(door, fg) * 8 + BackgroundIndex(door, bg)];
}

// Appends the colour sequence for (fg, bg) to out.
void AppendColour(const Door& door, int16_t fg, int16_t bg, std::string& out) {
    out += kEsc;
    out += ForegroundPart(door, fg);
    out += BackgroundPart(door, bg);
}

// The cursor move's two halves by heart, "ESC[row;" for rows 0-23 and "colf" for columns
// 0-80, each with its length in its last byte: a piece copies them without a digit routine.
template <size_t N>
constexpr std::array<char, N> Half(std::string_view before, size_t n, std::string_view after) {
    std::array<char, N> half{};
    size_t at = 0;
    for (char c : before) half[at++] = c;
    if (n >= 10) half[at++] = static_cast<char>('0' + n / 10);
    half[at++] = static_cast<char>('0' + n % 10);
    for (char c : after) half[at++] = c;
    half[N - 1] = static_cast<char>(at);
    return half;
}
constexpr auto kRowHalves = [] {
    std::array<std::array<char, 8>, kLastRow + 1> all{};
    for (size_t row = 0; row <= kLastRow; ++row) all[row] = Half<8>("\x1b[", row, ";");
    return all;
}();
constexpr auto kColumnHalves = [] {
    std::array<std::array<char, 4>, kLastCol + 1> all{};
    for (size_t col = 0; col <= kLastCol; ++col) all[col] = Half<4>("", col, "f");
    return all;
}();

// The room for the exact bytes of one piece of output, built in one go: on the stack when
// they are few (a key's echo is 22 bytes), else in one buffer that keeps its room between
// calls, since the writer is never entered again while it builds and sends (a send that
// waits for a stalled line writes nothing else). most: the longest the piece can be.
class PieceRoom {
public:
    explicit PieceRoom(size_t most) : begin_(most <= kOnStack ? stack_.data() : Heap(most)) {}
    PieceRoom(const PieceRoom&) = delete;
    PieceRoom& operator=(const PieceRoom&) = delete;
    char* begin() const { return begin_; }

private:
    static constexpr size_t kOnStack = 256;
    static char* Heap(size_t most) {
        static std::string room;
        if (room.size() < most) room.resize(most);
        return room.data();
    }

    std::array<char, kOnStack> stack_;
    char* const begin_;
};

// The parts of a piece. Each writes at p and returns the end of what it wrote; the end stays
// a local of the caller's, where a member would be read back after every store of a char
// (which may alias anything).

/// ESC "[row;colf" for the writer's clamped row (1-23) and column (1-80): each half is copied
/// whole, 8 and 4 bytes at once, and what lies past its length is overwritten by what follows
/// (the room always holds the closing reset's 4 bytes after the move).
char* PutCursorMove(char* p, int row, int col) {
    const auto& rowHalf = kRowHalves[static_cast<size_t>(row)];
    std::memcpy(p, rowHalf.data(), rowHalf.size());
    p += rowHalf.back();
    const auto& colHalf = kColumnHalves[static_cast<size_t>(col)];
    std::memcpy(p, colHalf.data(), colHalf.size());
    return p + colHalf.back();
}

/// A colour sequence, whose length is fixed: copied without a call.
char* PutColour(char* p, const std::array<char, kColourSize>& sequence) {
    std::memcpy(p, sequence.data(), kColourSize);
    return p + kColourSize;
}

char* PutText(char* p, std::string_view s) {
    if (s.size() == 1) {  // a key's echo: no call to copy one byte
        *p = s[0];
    } else if (!s.empty()) {  // an empty view's data may be null, which memcpy must not get
        std::memcpy(p, s.data(), s.size());
    }
    return p + s.size();
}

char* PutReset(char* p) {
    std::memcpy(p, kColourReset.data(), kColourReset.size());
    return p + kColourReset.size();
}

std::string_view Between(const char* from, const char* to) {
    return {from, static_cast<size_t>(to - from)};
}

// ESC "[r;cf": at most 8 bytes for the clamped row and column, and the most PutCursorMove
// writes past its start is 9: within any piece's room.
constexpr size_t kCursorMoveMost = 8;

// The colour a marker character gives its run (the bright form; a "*" prefix takes 8 off).
int MarkerColor(char c) {
    switch (c) {
        case '@': return 11;
        case '^': return 12;
        case '|': return 13;
        case '{': return 14;
        case '}': return 15;
        case '~': return 9;
        case '`': return 10;
        default: return 0;
    }
}

bool IsMarker(char c) { return MarkerColor(c) != 0; }
bool IsPrefix(char c) { return c == '*' || c == '%'; }

// Makes the colour prefix at the start of s blink. A dark colour (0-7) has its reset digit
// replaced, so earlier attributes are not reset; any other colour keeps its bold prefix and
// gets a second copy of it that blinks.
void ApplyBlink(std::string& s, int color, size_t prefixLen) {
    if (color >= 0 && color <= 7) {
        s[2] = '5';
    } else {
        s.insert(prefixLen, s.substr(0, prefixLen));
        s[prefixLen + 2] = '5';
    }
}

// The colour prefix for (color, bg), blinking when asked.
std::string Prefix(const Door& door, int16_t color, int16_t bg, bool blink) {
    std::string s = ColorSequence(door, color, bg);
    if (blink) ApplyBlink(s, color, s.size());
    return s;
}

// Deletes the first occurrence of c from text.
void EraseFirst(std::string& text, char c) {
    size_t at = text.find(c);
    if (at != std::string::npos) text.erase(at, 1);
}

// Turns each marker pair of w into a coloured run. Runs never nest: after a closing marker
// the text goes back to the call's own colour; an unpaired marker stays as it is. Each pair
// found also takes its two marker characters out of the plain copy.
void TranslatePairs(const Door& door, std::string& w, std::string& plain, int16_t fg, int16_t bg,
                    bool blink) {
    size_t p = 0;  // scan position, 0-based index of the first character to look at
    for (;;) {
        size_t o = std::string::npos, c = std::string::npos;
        for (size_t i = p; i < w.size(); ++i) {
            if (!IsMarker(w[i])) continue;
            size_t j = w.find(w[i], i + 1);
            if (j != std::string::npos) {
                o = i;
                c = j;
                break;
            }
        }
        if (o == std::string::npos) return;

        char marker = w[o];
        int16_t k = static_cast<int16_t>(MarkerColor(marker));
        EraseFirst(plain, marker);
        EraseFirst(plain, marker);

        size_t headLen = o;
        bool runBlinks = false;
        if (o >= 2 && ((w[o - 2] == '%' && w[o - 1] == '*') || (w[o - 2] == '*' && w[o - 1] == '%'))) {
            headLen = o - 2;
            runBlinks = true;
            k = static_cast<int16_t>(k - 8);
        } else if (o >= 1 && w[o - 1] == '*') {
            headLen = o - 1;
            k = static_cast<int16_t>(k - 8);
        } else if (o >= 1 && w[o - 1] == '%') {
            headLen = o - 1;
            runBlinks = true;
        }

        std::string next = w.substr(0, headLen);
        next += kColourReset;
        next += Prefix(door, k, bg, runBlinks);
        next.append(w, o + 1, c - o - 1);
        next += kColourReset;
        next += Prefix(door, fg, bg, blink);
        next.append(w, c + 1);
        w = std::move(next);
        p = o + 1;  // go on after the opener's old position
    }
}

// The line's part of a piece of output; nothing is sent in local mode. Taken into each
// piece, where the test for nothing to send mostly falls away.
[[gnu::always_inline]] inline void SendToCaller(Door& door, std::string_view bytes) {
    if (door.rec.localMode || bytes.empty()) return;
    SendBuiltInGuard(door, bytes);  // every piece is written inside its routine's guard
}

// One cell per byte: ASCII and the PC's glyphs above 127, which a UTF-8 caller gets as one
// character each (kit/serial/caller_charset.h).
bool Printable(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return OneCell(c); });
}

// The caller's copy of DisplayText's output in compact form: the cursor move and the
// leading colour only when the caller's screen needs them, the closing reset left out
// while the kit still knows the colour. w starts with its colour lead (none when the
// caller takes no colour).
std::string CompactForm(Door& door, std::string_view w, const std::string& lead,
                        std::string_view text, std::string_view plain) {
    const CallerRecord& r = door.rec;
    std::string out = CursorTo(door, r.cursorRow, r.cursorCol);
    if (plain.empty() && (!r.ansiMode || w.size() == lead.size())) {
        // Nothing drawn: exact output only ends in the reset colour, which can be owed.
        return out + CloseColour(door, true);
    }
    bool clean = Printable(text);
    if (r.ansiMode) {
        out += ColourTo(door, lead);
        out += w.substr(lead.size());
    } else {
        out += SettleColour(door);
        out += plain;
        clean = clean && !door.callerScreen.sgr.empty();
    }
    out += CloseColour(door, clean);
    CursorAdvanced(door, plain, clean);
    return out;
}

// Every call leaves the local screen in white on black.
constexpr uint8_t kAttrAfter = PcAttr(15, 0);

inline void ClampCursor(CallerRecord& r) {
    r.cursorRow = static_cast<int16_t>(std::clamp<int>(r.cursorRow, 1, kLastRow));
    r.cursorCol = static_cast<int16_t>(std::clamp<int>(r.cursorCol, 1, kLastCol));
}

// The usual piece, a key's echo among them: text as it stands in one colour at the kit's
// cursor, to an ANSI caller (who takes colour) in exact output, without centring, bell or
// line end. The same bytes and screens as WritePiece gives it, in the fewest steps; the local
// screen is told the colour the sequence sets, so that it need not read it.
void WriteInOneColour(Door& door, int16_t fg, int16_t bg, std::string_view text) {
    CallerRecord& r = door.rec;
    ClampCursor(r);
    const size_t fgIndex = ColourForeground(fg), bgIndex = ColourBackground(bg);
    const PieceRoom room(kCursorMoveMost + kColourSize + text.size() + kColourReset.size());
    char* const colour = PutCursorMove(room.begin(), r.cursorRow, r.cursorCol);
    char* const reset = PutText(PutColour(colour, kColourSequences[fgIndex * 8 + bgIndex]), text);
    SendToCaller(door, Between(room.begin(), PutReset(reset)));
    const int row = r.cursorRow, col = r.cursorCol;
    r.cursorCol = static_cast<int16_t>(std::min<size_t>(static_cast<size_t>(col) + text.size(), kLastCol));
    r.rawNextWrite = 0;
    if (r.localDisplay) {
        door.console.WriteInColourAt(
            {.row = row,
             .col = col,
             .bytes = Between(colour, reset),
             .textSize = text.size(),
             .textAttr = PcAttr(static_cast<int>(fgIndex), static_cast<int>(bgIndex)),
             .attr = kAttrAfter});
    } else {
        door.console.SetAttr(kAttrAfter);
    }
}

// One piece's output once its text is worked out: text as the call gives it (its case
// converted), plain what of it takes cells, w the coloured text (built only for colour
// codes, blink or compact output; empty otherwise). It goes to the caller in one write and
// to the local screen in one step.
void WritePiece(Door& door, const DisplayTextOptions& o, std::string_view text,
                std::string_view plain, std::string_view w) {
    CallerRecord& r = door.rec;
    ClampCursor(r);

    if (o.centre == 1 && plain.size() <= static_cast<size_t>(kLastCol)) {
        int spare = kLastCol - static_cast<int>(plain.size());
        r.cursorCol = static_cast<int16_t>(spare >= 2 ? spare / 2 : 1);
    }

    // The exact bytes: the cursor move, the colour (when it is not part of w), the body and
    // the closing reset; to a caller without ANSI, the plain text alone.
    const bool colourAndText = o.codes == 0 && o.blink == 0;
    const std::string_view body = !r.ansiMode ? plain : colourAndText ? text : w;
    const PieceRoom room(r.ansiTerminal ? kCursorMoveMost + kColourSize + body.size() + kColourReset.size() : 0);
    std::string_view exact = plain;
    // What the local screen needs of the exact bytes: the local cursor is placed at the
    // kit's first (the cursor move's row is inside the scrolling window, which always starts
    // at row 1 and ends at 23 or 25), and the closing reset is overtaken by the white on
    // black every call ends in, unless a line end scrolls in a row in the colour in effect
    // first.
    size_t localFrom = 0, localCut = 0;
    if (r.ansiTerminal) {
        char* p = PutCursorMove(room.begin(), r.cursorRow, r.cursorCol);
        localFrom = static_cast<size_t>(p - room.begin());
        if (r.ansiMode && colourAndText) p = PutColour(p, ColourSequenceOf(door, o.fg, o.bg));
        p = PutReset(PutText(p, body));
        if (o.newline == 0) localCut = kColourReset.size();
        exact = Between(room.begin(), p);
    } else if (door.callerScreen.compact) {
        BeforeForeignOutput(door);  // no model without ANSI
    }

    // The caller's copy goes first: the caller waits on the line for an echo, while the
    // local screen is drawn when the door next waits. Neither side can see the other's order.
    if (r.ansiTerminal && door.callerScreen.compact) {
        // Compact output is built from the same pieces; the local screen always gets what
        // the exact bytes draw.
        std::string lead = r.ansiMode ? Prefix(door, o.fg, o.bg, o.blink != 0) : std::string();
        std::string compact;
        if (w.starts_with(lead)) {
            compact = CompactForm(door, w, lead, text, plain);
        } else {
            compact = BeforeForeignOutput(door);  // not the writer's usual shape
            compact += exact;
        }
        if (o.beep != 0) compact += '\a';
        SendToCaller(door, compact);
    } else if (o.beep != 0) {
        SendToCaller(door, std::string(exact) + '\a');
    } else {
        SendToCaller(door, exact);  // exact output: the very bytes the local screen gets
    }

    // Without a line end, the closing attribute is part of the local screen's one step.
    const bool oneStep = r.localDisplay && o.newline == 0;
    if (r.localDisplay) {
        const std::string_view local(exact.data() + localFrom, exact.size() - localFrom - localCut);
        if (oneStep) {
            door.console.WriteAt(r.cursorRow, r.cursorCol, local, kAttrAfter);
        } else {
            door.console.SetCursor(r.cursorRow, r.cursorCol);
            if (!local.empty()) door.console.Write(local);
        }
    }

    r.cursorCol = static_cast<int16_t>(
        std::min<size_t>(static_cast<size_t>(r.cursorCol) + plain.size(), kLastCol));
    if (o.newline != 0) NewLines(door, 1);
    if (!oneStep) door.console.SetAttr(kAttrAfter);
    r.rawNextWrite = 0;
}

// The piece's text worked out (its case, its colour codes, its coloured copy), then
// written. Kept apart from DisplayTextBody, whose short way then needs none of its room.
[[gnu::noinline]] void WriteWorkedOut(Door& door, std::string_view text, std::string* caseBack,
                                      const DisplayTextOptions& o) {
    CallerRecord& r = door.rec;
    const bool colourAndText = o.codes == 0 && o.blink == 0;
    std::string converted;
    if (o.caseMode == 1 || o.caseMode == -1) {
        converted = o.caseMode == 1 ? Upper(std::string(text)) : Lower(std::string(text));
        if (caseBack) {
            *caseBack = std::move(converted);
            text = *caseBack;
        } else {
            text = converted;
        }
    }

    // w: the coloured text; plain: what of it takes cells. Without colour codes, plain is the
    // text itself.
    std::string w;
    if (!colourAndText || door.callerScreen.compact) {
        AppendColour(door, o.fg, o.bg, w);
        size_t prefixLen = w.size();
        w += text;
        if (o.blink != 0) ApplyBlink(w, o.fg, prefixLen);
    }

    std::string strippedCopy;
    std::string_view plain = text;
    if (o.codes != 0) {
        strippedCopy = text;
        size_t first = strippedCopy.find_first_of("*%");
        if (first != std::string::npos) StripCodes(strippedCopy, static_cast<int>(first) + 1);
        if (!r.rawNextWrite) TranslatePairs(door, w, strippedCopy, o.fg, o.bg, o.blink != 0);
        plain = strippedCopy;
    }
    WritePiece(door, o, text, plain, w);
}

// Without codes and blink, the exact bytes are the colour and the text itself, and the
// coloured copy w is built only for compact output. Text of that kind whose case stays as it
// is (a key's echo, most lines) goes out as it stands.
bool AsItStands(const Door& door, const DisplayTextOptions& o) {
    return o.codes == 0 && o.blink == 0 && o.caseMode != 1 && o.caseMode != -1 &&
           !door.callerScreen.compact;
}

// Every piece but the usual one. Kept out of the entries, whose short way then needs none
// of the settings in memory.
[[gnu::noinline]] void WriteOtherPiece(Door& door, std::string_view text, std::string* caseBack,
                                       const DisplayTextOptions& o) {
    if (AsItStands(door, o)) {
        WritePiece(door, o, text, text, {});
    } else {
        WriteWorkedOut(door, text, caseBack, o);
    }
}

// caseBack: where the converted text of caseMode 1 or -1 goes back to (none: not wanted).
// Taken into each entry, so that one whose settings are known tests none of them.
[[gnu::always_inline]] inline void DisplayTextBody(Door& door, std::string_view text,
                                                   std::string* caseBack,
                                                   const DisplayTextOptions& o) {
    CallerRecord& r = door.rec;
    if (o.row != 0) r.cursorRow = o.row;
    if (o.col != 0) r.cursorCol = o.col;
    door.lastTextColours = {o.fg, o.bg, o.blink};
    // The usual piece as it stands, the shortest way.
    if (AsItStands(door, o) && o.centre != 1 && o.beep == 0 && o.newline == 0 &&
        r.ansiTerminal && r.ansiMode) {
        WriteInOneColour(door, o.fg, o.bg, text);
    } else {
        WriteOtherPiece(door, text, caseBack, o);
    }
}

}  // namespace

void SetColor(const Door& door, int16_t fg, int16_t bg, std::string& fgSeq, std::string& bgSeq) {
    fgSeq = kEsc;
    fgSeq += ForegroundPart(door, fg);
    bgSeq = BackgroundPart(door, bg);
}

std::string ColorSequence(const Door& door, int16_t fg, int16_t bg) {
    std::string s;
    AppendColour(door, fg, bg, s);  // at most 10 bytes: no allocation
    return s;
}

void DisplayText(Door& door, std::string& text, int16_t fg, int16_t bg, int16_t blink,
                 int16_t beep, int16_t row, int16_t col, int16_t newline, int16_t centre,
                 int16_t caseMode, int16_t codes) {
    DisplayText(door, text, {fg, bg, blink, beep, row, col, newline, centre, caseMode, codes});
}

void DisplayText(Door& door, std::string_view text, int16_t fg, int16_t bg, int16_t blink,
                 int16_t beep, int16_t row, int16_t col, int16_t newline, int16_t centre,
                 int16_t caseMode, int16_t codes) {
    DisplayText(door, text, {fg, bg, blink, beep, row, col, newline, centre, caseMode, codes});
}

void DisplayText(Door& door, std::string& text, const DisplayTextOptions& o) {
    Guard(door, [&] { DisplayTextBody(door, text, &text, o); });
}

void DisplayText(Door& door, std::string_view text, const DisplayTextOptions& o) {
    Guard(door, [&] { DisplayTextBody(door, text, nullptr, o); });
}

// A call of its own, so that its guard and settings are taken into it, not left to a
// closure in the caller's frame.
[[gnu::noinline]] void detail::DisplayInColour(Door& door, std::string_view text, int16_t fg,
                                               int16_t bg) {
    Guard(door, [&] { DisplayTextBody(door, text, nullptr, {.fg = fg, .bg = bg}); });
}

void DisplayLiteral(Door& door, std::string_view text, const DisplayLiteralOptions& o) {
    // A control character in a caller's text would be a command to both terminals (ESC
    // starts a sequence, a form feed clears): it shows as "?", as on the sysop's list.
    std::string shown(text);
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
    const TextColours colours = door.lastTextColours;
    // Codes off: no marker pair becomes a run and no "*" or "%" prefix is taken out.
    DisplayText(door, shown, colours.fg, colours.bg, colours.blink, 0, o.row, o.col, o.newline,
                0, 0, 0);
}

void StripCodes(std::string& text, int start) {
    auto isCode3 = [&](size_t d) {
        return d + 2 < text.size() && IsMarker(text[d + 2]) &&
               ((text[d] == '%' && text[d + 1] == '*') || (text[d] == '*' && text[d + 1] == '%'));
    };
    auto isCode2 = [&](size_t d) {
        return d + 1 < text.size() && IsPrefix(text[d]) && IsMarker(text[d + 1]);
    };
    const size_t lengthOnEntry = text.size();
    for (size_t d = static_cast<size_t>(std::max(start, 1)) - 1; d < lengthOnEntry; ++d) {
        if (isCode3(d)) text.erase(d, 3);
        if (isCode2(d)) text.erase(d, 2);
    }
}

void NewLines(Door& door, int16_t count) {
    Guard(door, [&] {
        if (count < 1) return;
        CallerRecord& r = door.rec;
        // A scrolled line is cleared in the colour in effect: compact output pays its reset.
        std::string toCaller = SettleColour(door);
        bool scrolled = false;
        for (int i = 0; i < count; ++i) {
            toCaller += "\r\n";
            if (r.localDisplay) door.console.NewLine();
            r.cursorRow = static_cast<int16_t>(r.cursorRow + 1);
            if (r.cursorRow > kLastRow) {
                // The caller's screen scrolls one more line than ours unless the line end
                // answers a lone Enter, which the caller's terminal has already moved on.
                if (r.inputText != "\r") toCaller += "\r\n";
                r.cursorRow = kLastRow;
                scrolled = true;
            }
        }
        CursorLinesDown(door, count, scrolled);
        SendToCaller(door, toCaller);
        r.cursorCol = 1;
    });
}

void ClearScreen(Door& door, int16_t& bg) {
    Guard(door, [&] {
        CallerRecord& r = door.rec;
        r.cursorRow = 1;
        r.cursorCol = 1;
        if (bg >= 8 && bg <= 15) bg = static_cast<int16_t>(bg - 8);
        else if (bg >= 16 && bg <= 23) bg = static_cast<int16_t>(bg - 16);
        else if (bg >= 24 && bg <= 31) bg = static_cast<int16_t>(bg - 24);
        else if (bg >= 32) bg = 0;

        // ESC[H after the clear: BBS terminals home the cursor on ESC[2J by themselves,
        // VT100-style ones (xterm, the Linux console) leave it where it was, and
        // everything the kit writes next at "its" cursor (1, 1) would start there instead.
        const std::string colour = ColorSequence(door, 15, bg);
        std::string clear = colour + "\x1b[2J\x1b[H";
        if (!r.ansiTerminal) {
            SendToCaller(door, "\f");
            BeforeForeignOutput(door);
        } else if (door.callerScreen.compact) {
            std::string toCaller = ColourTo(door, colour) + "\x1b[2J\x1b[H";
            CursorTo(door, 1, 1);
            SendToCaller(door, toCaller);
        } else {
            SendToCaller(door, clear);
        }

        if (r.localDisplay) {
            door.console.SetCursor(1, 1);
            if (r.ripTerminal) {
                door.console.Write("!|*");
                door.console.NewLine();
            }
            if (r.ansiTerminal) {
                door.console.Write(clear);
                door.console.NewLine();
            } else {
                door.console.ClearWindow();
            }
        }
        // Also the time refresh, which runs after every clear; it draws nothing while the
        // local display is off.
        UpdateStatusLine(door);
    });
}

void SendAnsiMusic(Door& door, std::string_view music) {
    Guard(door, [&] {
        std::string out = "\x1b[M";
        out += music;
        out += '\x0e';
        SerialWrite(door, out);
    });
}

}  // namespace hw
