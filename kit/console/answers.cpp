// answers — GetAnswer is InputLine of one character without echo, taken again until the
// key is one of the set; HotKeyMenu writes its menu in pieces and looks at both keyboards
// between them, as the raw file sender does, then asks with GetAnswer.
#include "kit/console/answers.h"

#include <string>
#include <vector>

#include "kit/console/hot_keys.h"
#include "kit/console/input_line.h"
#include "kit/core/files.h"
#include "kit/core/hngwrk.h"
#include "kit/display/display.h"
#include "kit/display/display_file.h"
#include "kit/serial/serial.h"

namespace hw {
namespace {

constexpr int16_t kLocHotKeyMenu = 340;
constexpr size_t kBlock = 256;  // a menu file goes out in blocks, as the raw sender's

char Fold(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The key of the set that c is, or '\0'.
char InSet(std::string_view keys, char c) {
    if (c == '\0') return '\0';
    for (char k : keys)
        if (Fold(k) == Fold(c)) return k;
    return '\0';
}

// The answer, as InputLine of length 1 leaves it: the key echoed and the line ended.
char Take(Door& door, char key, int16_t echo, int16_t fg, int16_t bg) {
    door.rec.inputText = std::string(1, key);
    if (echo == 1) {
        DisplayText(door, std::string_view(&key, 1), {.fg = fg, .bg = bg});
        NewLines(door, 1);
    }
    return key;
}

// A key of the set typed while the menu is drawn; the caller's other bytes are dropped,
// the sysop's function keys act as at any prompt.
char KeyBetweenWrites(Door& door, std::string_view keys) {
    CallerRecord& rec = door.rec;
    if (rec.localMode == 0) {
        const char c = static_cast<char>(SerialReadByte(door) & 0xFF);
        if (c != '\0') {
            rec.lastKeyTime = SecondsOfDay(door);
            if (const char k = InSet(keys, c)) return k;
        }
    }
    const std::string key = door.console.ReadKey();
    if (key.empty()) return '\0';
    rec.lastKeyTime = SecondsOfDay(door);
    if (key.size() == 1) return InSet(keys, key[0]);
    KeyCode(door, key);
    DispatchHotKey(door);
    return '\0';
}

// The menu's pieces: a display file in blocks, or the text's lines.
char DrawFile(Door& door, const std::string& name, std::string_view keys) {
    const std::string bytes = ReadWholeFile(name, kLocHotKeyMenu);
    // Pre-made screens may draw on all 25 rows, as with SendRawFile.
    door.console.SetWindow(1, 25);
    char key = '\0';
    for (size_t sent = 0; sent < bytes.size() && key == '\0'; sent += kBlock) {
        if ((key = KeyBetweenWrites(door, keys)) != '\0') break;
        const std::string_view block = std::string_view(bytes).substr(sent, kBlock);
        if (door.rec.localDisplay != 0) door.console.Write(block);
        if (door.rec.localMode == 0) SerialWrite(door, block);
    }
    door.console.SetWindow(1, 23);
    return key;
}

char DrawText(Door& door, std::string_view text, int16_t fg, std::string_view keys) {
    while (!text.empty()) {
        if (const char key = KeyBetweenWrites(door, keys)) return key;
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        DisplayText(door, line, {.fg = fg, .newline = 1, .codes = 1});
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return '\0';
}

}  // namespace

char GetAnswer(Door& door, const GetAnswerOptions& o) {
    return Guard(door, [&]() -> char {
        CallerRecord& rec = door.rec;
        const int64_t start = door.clock.NowMs();
        std::string_view prompt = o.prompt;
        int16_t promptRow = o.promptRow, promptCol = o.promptCol;
        for (;;) {
            int32_t timeout = 0;
            if (o.timeoutSecs > 0) {
                const int64_t left = o.timeoutSecs - (door.clock.NowMs() - start) / 1000;
                if (left <= 0) {
                    rec.inputText = "-1";
                    return '\0';
                }
                timeout = static_cast<int32_t>(left);
            }
            // One character, no echo and no line end of its own: a key outside the set
            // leaves no trace on either screen.
            rec.skipNewLine = 1;
            InputLine(door, {.maxLen = 1, .timeoutSecs = timeout, .echoFg = o.echoFg,
                             .echoBg = o.echoBg, .autoEnter = 1, .prompt = prompt,
                             .promptFg = o.promptFg, .promptBg = o.promptBg,
                             .promptRow = promptRow, .promptCol = promptCol, .echo = 0});
            rec.skipNewLine = 0;
            prompt = "";
            promptRow = promptCol = 0;
            if (rec.inputText == "-1") {
                if (o.timeoutSecs > 0 && (door.clock.NowMs() - start) / 1000 >= o.timeoutSecs)
                    return '\0';
                continue;
            }
            if (rec.inputText.empty() && rec.carrierLost != 0 && rec.endOnCarrierLoss == 0)
                return '\0';
            if (rec.inputText.size() != 1) continue;
            if (const char key = InSet(o.keys, rec.inputText[0]))
                return Take(door, key, o.echo, o.echoFg, o.echoBg);
        }
    });
}

char HotKeyMenu(Door& door, const HotKeyMenuOptions& o) {
    return Guard(door, [&]() -> char {
        if (o.clear == 1) {
            int16_t bg = 0;
            ClearScreen(door, bg);
        }
        char key = '\0';
        if (!o.file.empty()) {
            const std::string name = DisplayFileName(door, o.file);
            if (!name.empty()) key = DrawFile(door, name, o.keys);
        } else {
            key = DrawText(door, o.text, o.fg, o.keys);
        }
        if (key != '\0') return Take(door, key, 1, o.promptFg, 0);
        return GetAnswer(door, {.keys = o.keys, .timeoutSecs = o.timeoutSecs,
                                .echoFg = o.promptFg, .prompt = o.prompt, .promptFg = o.promptFg});
    });
}

}  // namespace hw
