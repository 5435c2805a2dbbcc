// pictures — the README's pictures, made from real runs: the real lhall on ptys (the suite's
// door harness) in a node directory made of the shipped demo, under a fixed clock, each
// screen read through the suite's terminal model (libvterm) and drawn cell by cell with the
// kit's 8x8 PC font in the 16 PC colours, written as PNG. Nothing in a picture depends on the
// run: the clock is fixed, the cursor is not drawn, and a screen is taken only once the door
// has gone quiet. scripts/make-pictures.sh builds and runs it.
//
//     pictures --out doc/images --faketime /usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1
#include <png.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "kit/core/cp437.h"
#include "kit/core/font8x8.h"
#include "tests/e2e/door_harness.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using hw::e2e::DoorOptions;
using hw::e2e::DoorRun;
using hw::e2e::Screen;

constexpr int kRows = 25, kCols = 80;
constexpr int kCellWidth = 8, kCellHeight = 16;  // the 8x8 shapes with each row drawn twice

// The clock every program of the runs sees (the status lines show it). Each program starts at
// this moment and its clock runs on from there, so nothing waits on a frozen clock.
constexpr const char* kFixedClock = "@2027-01-01 21:30:00";

// The 16 colours in the terminal's (ANSI) order, with the PC's values: black, red, green,
// brown, blue, magenta, cyan, light grey, then the bright eight.
constexpr std::array<std::array<uint8_t, 3>, 16> kPalette{{
    {0x00, 0x00, 0x00}, {0xAA, 0x00, 0x00}, {0x00, 0xAA, 0x00}, {0xAA, 0x55, 0x00},
    {0x00, 0x00, 0xAA}, {0xAA, 0x00, 0xAA}, {0x00, 0xAA, 0xAA}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0xFF, 0x55, 0x55}, {0x55, 0xFF, 0x55}, {0xFF, 0xFF, 0x55},
    {0x55, 0x55, 0xFF}, {0xFF, 0x55, 0xFF}, {0x55, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF},
}};

using Glyph = std::array<uint8_t, 8>;  // row 0 at the top, bit 7 the leftmost pixel

// The line-drawing characters 0xB3-0xDA by their four arms (0 none, 1 single, 2 double), in
// the order up, down, left, right.
constexpr std::array<std::array<uint8_t, 4>, 40> kBoxArms{{
    {1, 1, 0, 0}, {1, 1, 1, 0}, {1, 1, 2, 0}, {2, 2, 1, 0}, {0, 2, 1, 0}, {0, 1, 2, 0},  // B3-B8
    {2, 2, 2, 0}, {2, 2, 0, 0}, {0, 2, 2, 0}, {2, 0, 2, 0}, {2, 0, 1, 0}, {1, 0, 2, 0},  // B9-BE
    {0, 1, 1, 0}, {1, 0, 0, 1}, {1, 0, 1, 1}, {0, 1, 1, 1}, {1, 1, 0, 1}, {0, 0, 1, 1},  // BF-C4
    {1, 1, 1, 1}, {1, 1, 0, 2}, {2, 2, 0, 1}, {2, 0, 0, 2}, {0, 2, 0, 2}, {2, 0, 2, 2},  // C5-CA
    {0, 2, 2, 2}, {2, 2, 0, 2}, {0, 0, 2, 2}, {2, 2, 2, 2}, {1, 0, 2, 2}, {2, 0, 1, 1},  // CB-D0
    {0, 1, 2, 2}, {0, 2, 1, 1}, {2, 0, 0, 1}, {1, 0, 0, 2}, {0, 1, 0, 2}, {0, 2, 0, 1},  // D1-D6
    {2, 2, 1, 1}, {1, 1, 2, 2}, {1, 0, 1, 0}, {0, 1, 0, 1},                              // D7-DA
}};

// A line-drawing character in the PC font's geometry: a single line is row 3 across and
// columns 3-4 down; a double line is the outline of a band (rows 2-4 across, columns 2-6
// down) with its middle (row 3, column 4) left out, which joins double corners and crossings
// as the PC draws them.
Glyph BoxGlyph(const std::array<uint8_t, 4>& arms) {
    // Rows first to last, columns first to last, of each arm (up, down, left, right): its
    // double band, the band's middle, its single line.
    struct Rect {
        int r0, r1, c0, c1;
    };
    static constexpr Rect kBand[4] = {{0, 4, 2, 6}, {2, 7, 2, 6}, {2, 4, 0, 6}, {2, 4, 2, 7}};
    static constexpr Rect kMiddle[4] = {{0, 3, 4, 4}, {3, 7, 4, 4}, {3, 3, 0, 4}, {3, 3, 4, 7}};
    static constexpr Rect kLine[4] = {{0, 3, 3, 4}, {3, 7, 3, 4}, {3, 3, 0, 4}, {3, 3, 3, 7}};
    bool band[8][8] = {}, middle[8][8] = {}, line[8][8] = {};
    auto fill = [](bool (&g)[8][8], const Rect& r) {
        for (int row = r.r0; row <= r.r1; ++row)
            for (int col = r.c0; col <= r.c1; ++col) g[row][col] = true;
    };
    for (size_t arm = 0; arm < 4; ++arm) {
        if (arms[arm] == 2) {
            fill(band, kBand[arm]);
            fill(middle, kMiddle[arm]);
        } else if (arms[arm] == 1) {
            fill(line, kLine[arm]);
        }
    }
    Glyph g{};
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            if ((band[r][c] && !middle[r][c]) || line[r][c]) g[r] |= static_cast<uint8_t>(0x80 >> c);
    return g;
}

// The shape of a CP437 code: the kit's font for 0-127, the line-drawing, block and shade
// characters drawn from their geometry; nullopt for the rest (accented letters and the like).
std::optional<Glyph> GlyphOf(uint8_t code) {
    if (code < 128) {
        Glyph g;
        std::memcpy(g.data(), hw::kFont8x8[code], 8);
        return g;
    }
    if (code >= 0xB3 && code <= 0xDA) return BoxGlyph(kBoxArms[code - 0xB3]);
    switch (code) {
    case 0xB0: return Glyph{0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88};
    case 0xB1: return Glyph{0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
    case 0xB2: return Glyph{0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77};
    case 0xDB: return Glyph{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    case 0xDC: return Glyph{0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    case 0xDD: return Glyph{0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0};
    case 0xDE: return Glyph{0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F};
    case 0xDF: return Glyph{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
    case 0xFA: return Glyph{0, 0, 0, 0x18, 0x18, 0, 0, 0};  // the middle dot
    default: return std::nullopt;
    }
}

// The one code point of a cell's UTF-8 text (0 for an empty cell).
char32_t CodePoint(const std::string& text) {
    if (text.empty()) return 0;
    const auto b = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    if (b(0) < 0x80) return b(0);
    if (b(0) < 0xE0 && text.size() >= 2) return char32_t((b(0) & 0x1F) << 6 | (b(1) & 0x3F));
    if (b(0) < 0xF0 && text.size() >= 3)
        return char32_t((b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F));
    return '?';
}

// A screen as palette indices, kCols x kCellWidth by kRows x kCellHeight. The screen holds
// the PC glyphs as Unicode (the sysop's terminal is sent them so; the caller's CP437 is
// replayed so: CallerScreen).
std::vector<uint8_t> Draw(const Screen& screen, std::set<char32_t>& undrawn) {
    std::vector<uint8_t> pixels(size_t{kRows} * kCellHeight * kCols * kCellWidth);
    for (int row = 1; row <= kRows; ++row) {
        for (int col = 1; col <= kCols; ++col) {
            const Screen::Cell cell = screen.At(row, col);
            int fg = cell.fg < 0 ? 7 : cell.fg;
            const int bg = cell.bg < 0 ? 0 : cell.bg & 7;
            if (cell.bold && fg < 8) fg += 8;  // bold is the bright half, as on a PC
            const char32_t cp = CodePoint(cell.text);
            const std::optional<uint8_t> code = cp == 0 ? uint8_t{' '} : hw::CodePointToCp437(cp);
            std::optional<Glyph> glyph = code ? GlyphOf(*code) : std::nullopt;
            if (!glyph) {
                undrawn.insert(cp);
                glyph = GlyphOf('?');
            }
            for (int y = 0; y < kCellHeight; ++y) {
                const uint8_t bits = (*glyph)[static_cast<size_t>(y / 2)];
                const size_t at = (size_t(row - 1) * kCellHeight + size_t(y)) * kCols * kCellWidth +
                                  size_t(col - 1) * kCellWidth;
                for (int x = 0; x < kCellWidth; ++x)
                    pixels[at + size_t(x)] = static_cast<uint8_t>(bits & (0x80 >> x) ? fg : bg);
            }
        }
    }
    return pixels;
}

// A palette PNG with nothing in it that changes from run to run (no time, no text chunks).
void WritePng(const fs::path& path, const std::vector<uint8_t>& pixels) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) throw std::runtime_error("cannot write " + path.string());
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(out);
        throw std::runtime_error("cannot write " + path.string());
    }
    png_init_io(png, out);
    png_set_compression_level(png, 9);
    const int width = kCols * kCellWidth, height = kRows * kCellHeight;
    png_set_IHDR(png, info, width, height, 4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[16];
    for (size_t i = 0; i < 16; ++i) palette[i] = {kPalette[i][0], kPalette[i][1], kPalette[i][2]};
    png_set_PLTE(png, info, palette, 16);
    png_write_info(png, info);
    std::vector<uint8_t> packed(size_t(width) / 2);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = &pixels[size_t(y) * size_t(width)];
        for (size_t x = 0; x < packed.size(); ++x)
            packed[x] = static_cast<uint8_t>(row[2 * x] << 4 | row[2 * x + 1]);
        png_write_row(png, packed.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    if (std::fclose(out) != 0) throw std::runtime_error("cannot write " + path.string());
}

struct Settings {
    fs::path out;
    std::string faketime;  // the library that fixes the clock
};

// Waits until texts are all on the screen, then until the door has written nothing more for
// a while, so that the picture is of a finished screen.
void WaitForQuiet(DoorRun& door, const Screen& screen, std::initializer_list<std::string_view> texts,
                  const char* what) {
    const bool shown = door.WaitFor([&] {
        for (std::string_view t : texts)
            if (!screen.Contains(t)) return false;
        return true;
    });
    if (!shown) throw std::runtime_error(std::string(what) + " did not appear:\n" + screen.Text());
    for (;;) {
        const size_t before = door.callerBytes().size() + door.localBytes().size();
        door.WaitFor([&] { return door.callerBytes().size() + door.localBytes().size() != before; },
                     std::chrono::milliseconds(500));
        if (door.callerBytes().size() + door.localBytes().size() == before) return;
    }
}

void Save(const Settings& s, const char* name, const Screen& screen) {
    std::set<char32_t> undrawn;
    WritePng(s.out / name, Draw(screen, undrawn));
    for (char32_t cp : undrawn) std::fprintf(stderr, "pictures: %s: no shape for U+%04X, drawn as ?\n", name, unsigned(cp));
    std::printf("%s\n", (s.out / name).c_str());
}

// The caller's screen as a PC terminal shows it: what the door sent, its CP437 letters and
// line drawing given to the terminal model as their Unicode glyphs (the harness's own caller
// screen is an 8-bit terminal, which keeps only 7 bits of them). Control sequences are ASCII
// and pass as they are.
std::unique_ptr<Screen> CallerScreen(const DoorRun& door) {
    std::string text;
    for (char c : door.callerBytes()) {
        const auto b = static_cast<uint8_t>(c);
        if (b < 0x80) text += c;
        else text += hw::Cp437ToUtf8(b);
    }
    auto screen = std::make_unique<Screen>(kRows, kCols, true);
    screen->Feed(text);
    return screen;
}

// A node directory of the shipped demo: the menu's files, the sample door's directory, and
// the harness's DOOR.SYS for Jane Roe, named by its full path.
void MakeNode(const hw::test::TempDir& dir) {
    const fs::path examples = HW_EXAMPLES_DIR;
    for (const char* name : {"LHALL.CFG", "LHALL.DAT", "show.sh"})
        fs::copy_file(examples / name, dir.path() / name);
    fs::create_directory(dir.path() / "sampledoor");
    for (const char* name : {"run.sh", "SAMPLE.TXT", "SAMPLE.ANS", "SAMPLE.BUL", "SAMPLE.TOP"})
        fs::copy_file(examples / "sampledoor" / name, dir.path() / "sampledoor" / name);
    hw::e2e::WriteDoorFiles(dir.path(), hw::e2e::DoorSysLines(), dir.File("DOOR.SYS"));
}

DoorOptions Options(const Settings& s, const hw::test::TempDir& dir, std::vector<std::string> args,
                    bool callerLine) {
    DoorOptions o;
    o.args = std::move(args);
    o.callerLine = callerLine;
    o.env = {{"HW_BIN_DIR", HW_SAMPLEDOOR_DIR},
             {"HNGWRK_RUN", (dir.path() / "run").string()},
             {"LD_PRELOAD", s.faketime},
             {"FAKETIME", kFixedClock},
             {"FAKETIME_DONT_FAKE_MONOTONIC", "1"},
             {"TZ", "UTC"}};
    return o;
}

void Run(const Settings& s) {
    hw::test::TempDir dir;
    MakeNode(dir);

    // The caller at the menu and the sysop's console beside it.
    DoorRun door(dir.path(), Options(s, dir, {"DOOR.CFG"}, true));
    WaitForQuiet(door, door.caller(), {"WHICH?(Q to quit)"}, "the caller's menu");
    WaitForQuiet(door, door.local(), {"WHICH?(Q to quit)", "HOME=Help"}, "the sysop's console");
    Save(s, "caller-menu.png", *CallerScreen(door));
    Save(s, "sysop-console.png", door.local());

    // The sample door from the menu, at its own menu: a second sysop attached from another
    // terminal to the same node sees it with the sample door's status lines (the door has the
    // node while it runs).
    door.TypeCaller("1\r");
    WaitForQuiet(door, door.caller(), {"Hello, Jane!", "Press <ENTER> to Continue"}, "the sample door");
    door.TypeCaller("\r");
    WaitForQuiet(door, door.caller(), {"Your choice?"}, "the sample door's menu");
    WaitForQuiet(door, door.local(), {"Your choice?", "Sample Door v1.0"}, "the sample door's console");
    {
        DoorRun attached(dir.path(), Options(s, dir, {"--attach", "1"}, false));
        WaitForQuiet(attached, attached.local(), {"Your choice?", "Sample Door v1.0"}, "the attached console");
        Save(s, "attached-console.png", attached.local());
    }

    // The sample door's title screen, an ANSI screen file.
    door.TypeCaller("2");
    WaitForQuiet(door, door.caller(), {"S A M P L E", "Press <ENTER> to Continue"}, "the title screen");
    Save(s, "sample-door.png", *CallerScreen(door));
}

}  // namespace

int main(int argc, char** argv) {
    Settings s;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--out") s.out = argv[i + 1];
        else if (a == "--faketime") s.faketime = argv[i + 1];
    }
    if (s.out.empty() || s.faketime.empty()) {
        std::fprintf(stderr, "usage: %s --out DIR --faketime LIBFAKETIME\n", argv[0]);
        return 2;
    }
    try {
        fs::create_directories(s.out);
        Run(s);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pictures: %s\n", e.what());
        return 1;
    }
    return 0;
}
