// recording_console — see the header.
#include "tests/support/recording_console.h"

#include <cstdio>

namespace hw::test {

// Turns each drawing call into one text entry, in call order. Cursor, window and attribute calls
// also store their arguments for the getters, while written text and new lines leave the stored
// cursor where it was. Keys go from the test's queue to ReadKey and are not logged.
void RecordingConsole::Write(std::string_view bytes) { log_.push_back("write " + std::string(bytes)); }
void RecordingConsole::NewLine() { log_.push_back("newline"); }
void RecordingConsole::SetCursor(int row, int col) {
    row_ = row;
    col_ = col;
    log_.push_back("cursor " + std::to_string(row) + "," + std::to_string(col));
}
void RecordingConsole::ShowCursor(bool visible) { log_.push_back(visible ? "show" : "hide"); }
void RecordingConsole::SetWindow(int top, int bottom) {
    top_ = top;
    bottom_ = bottom;
    log_.push_back("window " + std::to_string(top) + "-" + std::to_string(bottom));
}
void RecordingConsole::SetAttr(uint8_t attr) {
    attr_ = attr;
    char buf[16];
    // Two lower-case hex digits: 15 is logged as "attr 0f".
    std::snprintf(buf, sizeof buf, "attr %02x", attr);
    log_.push_back(buf);
}
void RecordingConsole::ClearWindow() { log_.push_back("clear"); }
void RecordingConsole::Bell() { log_.push_back("bell"); }
void RecordingConsole::PutCell(int row, int col, uint8_t ch, uint8_t attr) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "cell %d,%d %02x %02x", row, col, ch, attr);
    log_.push_back(buf);
}
uint16_t RecordingConsole::Cell(int) const { return 0x0720; }
std::string RecordingConsole::ReadKey() {
    if (keys_.empty()) return "";
    std::string k = std::move(keys_.front());
    keys_.pop_front();
    return k;
}

std::vector<std::string> RecordingConsole::writes() const {
    std::vector<std::string> out;
    for (const std::string& e : log_)
        if (e.rfind("write ", 0) == 0) out.push_back(e.substr(6));
    return out;
}

}  // namespace hw::test
