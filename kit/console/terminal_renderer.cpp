// terminal_renderer — the diff of two screen models as terminal bytes. Never writes
// anything itself and never passes on bytes the kit or a caller wrote.
#include "kit/console/terminal_renderer.h"

#include "kit/core/cp437.h"

namespace hw {
namespace {

// ANSI colour number for each PC colour 0-7 (PC 1 blue is ANSI 4, PC 4 red is ANSI 1).
// A gap of this many unchanged cells on the same row is redrawn rather than jumped: a CUP
// costs about as many bytes.
constexpr int kMaxRedrawnGap = 6;

std::string Cup(int row, int col) {
    return "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
}

// Draws the cells of now that differ from last (all of them when last is null).
std::string Render(const TextScreen* last, const TextScreen& now, std::string out) {
    bool drew = false;
    int attr = -1;            // attribute the terminal has, -1 until we set it
    int curRow = 0, curCol = 0;  // where the terminal's cursor is, 0 when not known

    auto changed = [&](int index) { return !last || last->Cell(index) != now.Cell(index); };

    for (int row = 1; row <= kScreenRows; ++row) {
        for (int col = 1; col <= kScreenCols; ++col) {
            const int index = (row - 1) * kScreenCols + (col - 1);
            if (!changed(index)) continue;
            if (!drew) {
                out += "\x1b[?25l";  // no cursor flying over the screen while drawing
                drew = true;
            }
            if (curRow == row && curCol != 0 && col > curCol && col - curCol <= kMaxRedrawnGap) {
                // Redraw the unchanged cells in between (they are the same in now).
                for (int gap = curCol; gap < col; ++gap) {
                    const uint16_t cell = now.Cell((row - 1) * kScreenCols + (gap - 1));
                    if ((cell >> 8) != attr) {
                        attr = cell >> 8;
                        out += SgrForAttr(static_cast<uint8_t>(attr));
                    }
                    out += Cp437ToUtf8(static_cast<uint8_t>(cell & 0xFF));
                }
            } else if (curRow != row || curCol != col) {
                out += Cup(row, col);
            }
            const uint16_t cell = now.Cell(index);
            if ((cell >> 8) != attr) {
                attr = cell >> 8;
                out += SgrForAttr(static_cast<uint8_t>(attr));
            }
            out += Cp437ToUtf8(static_cast<uint8_t>(cell & 0xFF));
            curRow = row;
            // After column 80 the terminal's cursor waits to wrap: its place is not known.
            curCol = col < kScreenCols ? col + 1 : 0;
        }
    }

    const bool moved = !last || last->CursorRow() != now.CursorRow() ||
                       last->CursorCol() != now.CursorCol();
    if (drew || moved) out += Cup(now.CursorRow(), now.CursorCol());
    const bool visibilityChanged = !last || last->CursorVisible() != now.CursorVisible();
    if (now.CursorVisible() && (drew || visibilityChanged)) {
        out += "\x1b[?25h";
    } else if (!now.CursorVisible() && visibilityChanged && !drew) {
        out += "\x1b[?25l";
    }
    return out;
}

}  // namespace

std::string SgrForAttr(uint8_t attr) {
    const int fg = attr & 0x0F;
    const int bg = (attr >> 4) & 0x07;
    std::string sgr = "\x1b[0;";
    sgr += std::to_string((fg & 8 ? 90 : 30) + kAnsiFromPc[fg & 7]);
    sgr += ';';
    sgr += std::to_string(40 + kAnsiFromPc[bg]);
    if (attr & 0x80) sgr += ";5";
    sgr += 'm';
    return sgr;
}

std::string RenderDiff(const TextScreen& last, const TextScreen& now) {
    return Render(&last, now, {});
}

std::string RenderFull(const TextScreen& now) {
    return Render(nullptr, now, "\x1b[0m\x1b[H\x1b[2J");
}

}  // namespace hw
