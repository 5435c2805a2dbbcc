// bbsdev_drp — BBSDEV.DRP 1.0, line by line: 1 version, 2 communications type, 3 its
// parameter, 4 alias, 5 user key, 6 width, 7 height, 8 ANSI, 9 RIP, 10 terminal program,
// 11 logoff time (UTC), 12 encoding, 13 language, 14 BBS software, 15 board name, 16 sysop
// alias, 17 access level, 18 node, 19 local display. CR LF ends (LF accepted); a newer minor
// version may append lines, which are not read. Text is turned into CP437 as a UTF-8
// caller's keys are: a character outside CP437, or one whose PC glyph is a control code,
// is `?`.
#include "kit/dropfiles/bbsdev_drp.h"

#include <ctime>
#include <limits>
#include <string_view>

#include "kit/core/cp437.h"
#include "kit/core/errors.h"
#include "kit/core/files.h"
#include "kit/core/numbers.h"
#include "kit/dropfiles/open_drop_file.h"
#include "kit/dropfiles/line_file.h"

namespace hw {
namespace {

// Passed to the open, to the line reader and to each refusal, so a fault in this file is reported
// under one code wherever it arises.
constexpr int16_t kReadLocation = 79;
constexpr std::size_t kLineCount = 19;
constexpr int kMajorVersion = 1;

// The caller's UTF-8 as CP437, or nullopt for bytes that are not UTF-8 (a stray or cut
// sequence, an overlong form, a surrogate, beyond U+10FFFF).
std::optional<std::string> Utf8Text(std::string_view in) {
    // Decodes one sequence per turn and gives one CP437 byte for it. The bytes C3 A9 make U+00E9:
    // C3 & 1F is 3, and 3 << 6 joined with 29 is E9.
    std::string out;
    for (std::size_t i = 0; i < in.size();) {
        const auto lead = static_cast<uint8_t>(in[i]);
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            ++i;
            continue;
        }
        // The number of continuation bytes the lead byte announces. -1 marks a byte that cannot
        // start a sequence, and it must be tested before the cast to size_t below.
        const int extra = (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2
                          : (lead & 0xF8) == 0xF0 ? 3 : -1;
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= in.size()) return std::nullopt;
        // The shifted mask keeps just the payload bits of the lead byte: 1F for one continuation
        // byte, 0F for two, 07 for three.
        char32_t cp = lead & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<uint8_t>(in[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80) return std::nullopt;
            cp = (cp << 6) | (next & 0x3F);
        }
        // Smallest code point that needs each length, indexed by extra. C0 80 decodes to 0, below
        // 0x80, and is refused as overlong.
        constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kLeast[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
        const std::optional<uint8_t> code = CodePointToCp437(cp);
        out += code && *code >= 0x20 && *code != 0x7f ? static_cast<char>(*code) : '?';
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

bool AllDigits(std::string_view s) {
    // Nine digits at most, so the largest value, 999999999, fits an int and std::stoi cannot throw
    // on a text that passed. Signs, blanks and an empty text fail.
    return !s.empty() && s.size() <= 9 && s.find_first_not_of("0123456789") == std::string_view::npos;
}

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// "YYYY-MM-DDTHH:MM:SSZ" as seconds since 1970 UTC.
std::optional<int64_t> UtcTime(std::string_view s) {
    // The length test comes first because the fixed positions after it index straight into the
    // text.
    if (s.size() != 20 || s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' ||
        s[16] != ':' || s[19] != 'Z')
        return std::nullopt;
    // Gives -1 for a field that is not all digits; the range tests below then reject it, so no
    // field needs a check of its own.
    auto number = [&](std::size_t at, std::size_t len) -> int {
        std::string_view d = s.substr(at, len);
        return AllDigits(d) ? std::stoi(std::string(d)) : -1;
    };
    const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
    const int hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
    if (year < 1970 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 ||
        minute < 0 || minute > 59 || second < 0 || second > 60)
        return std::nullopt;
    tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    // timegm reads the fields as UTC and normalises them in place: 31 February 2026 becomes 3
    // March, so tm_mday no longer matches the day given.
    const time_t t = timegm(&parts);
    if (parts.tm_mday != day) return std::nullopt;  // 31 February rolled over
    return static_cast<int64_t>(t);
}

// An offset where the Z belongs: "2026-12-22T11:00:00+02:00", "...-0500".
bool HasOffset(std::string_view s) {
    // Looked at before UtcTime, which would refuse such a text too, but without telling the sysop
    // that the offset is the trouble.
    return s.size() > 19 && s[10] == 'T' && (s[19] == '+' || s[19] == '-');
}

std::optional<bool> EncodingIsUtf8(std::string_view name) {
    // Letter case is ignored. An unknown name gives nullopt, which leaves the encoding undecided
    // instead of refusing the file.
    const std::string n = Upper(name);
    if (n == "UTF-8" || n == "UTF8") return true;
    if (n == "IBM437" || n == "CP437" || n == "IBM-437" || n == "437") return false;
    return std::nullopt;
}

// Reads one file's lines into the record, refusing at the first line that is not valid.
class Reader {
public:
    Reader(Door& door, const std::vector<std::string>& lines) : door_(door), lines_(lines) {}

    void Read() {
        // The version is judged before the line count, so a file of another major version is
        // reported as that and not as one with missing lines.
        Version();
        if (lines_.size() < kLineCount)
            Refuse(lines_.size() + 1, "missing (version 1.0 has 19 lines; the file has " +
                                          Digits(static_cast<int64_t>(lines_.size())) + ")");
        for (std::size_t n = 2; n <= kLineCount; ++n)
            if (!Utf8Text(Raw(n))) Refuse(n, "not UTF-8");
        CallerRecord& rec = door_.rec;
        // From here fields are stored as they are checked, so a refusal further down leaves the
        // record partly filled.
        Line();
        rec.aliasName = rec.userName = Text(4);
        if (rec.userName.empty()) Refuse(4, "the alias is empty");
        if (Raw(5).empty()) Refuse(5, "the user key is empty");
        door_.drop.terminal.columns = Number(6, "width");
        if (door_.drop.terminal.columns == 0) Refuse(6, "a width of 0");
        door_.drop.terminal.rows = Number(7, "height");
        rec.pageLength = door_.drop.terminal.rows;
        const bool ansi = YesNo(8), rip = YesNo(9);
        rec.ansiMode = ansi || rip ? Flag{-1} : Flag{0};
        rec.graphicsText = rip ? "RIP" : ansi ? "GR" : "NG";
        if (rip) rec.ripTerminal = 1;
        rec.terminalType = Text(10);
        LogoffTime();
        door_.drop.terminal.encoding = Text(12);
        door_.drop.terminal.utf8 = EncodingIsUtf8(Raw(12));
        rec.languageText = Text(13);
        rec.dropBbsName = Text(15);
        rec.dropSysopName = Text(16);
        AccessLevel();
        rec.nodeNumber = Number(18, "node");
        rec.localDisplay = YesNo(19) ? Flag{-1} : Flag{0};
    }

private:
    // n is the line number as the format counts it, from 1. It must not exceed the lines present,
    // which Read makes sure of before its first call.
    const std::string& Raw(std::size_t n) const { return lines_[n - 1]; }
    std::string Text(std::size_t n) const { return *Utf8Text(Raw(n)); }

    [[noreturn]] void Refuse(std::size_t n, const std::string& why) {
        throw RuntimeError(err::kIllegalFunctionCall, kReadLocation,
                           "BBSDEV.DRP line " + Digits(static_cast<int64_t>(n)) + ": " + why);
    }

    void Version() {
        const std::string v = lines_.empty() ? std::string() : lines_[0];
        // Both sides of the first dot must be digits: "1.7" passes, "1" and "1.0.1" do not. The
        // minor number is not compared, since newer ones may only append lines.
        const std::size_t dot = v.find('.');
        const std::string_view major = std::string_view(v).substr(0, dot);
        if (dot == std::string::npos || !AllDigits(major) || !AllDigits(std::string_view(v).substr(dot + 1)))
            Refuse(1, Quoted(v) + " is no version (1.0 expected)");
        if (std::stoi(std::string(major)) != kMajorVersion)
            Refuse(1, "version " + v + " is not one this door reads (1.x)");
    }

    void Line() {
        CallerRecord& rec = door_.rec;
        const std::string& type = Raw(2);
        // Set for every type, as the format names no port.
        rec.comPort = 1;
        rec.comPortText = "COM1:";
        if (type == "local") {
            rec.commType = 0;
            rec.baudText = rec.lockedRateText = "LOCAL";
            return;
        }
        // Known serial names are caught ahead of the general test to give the sysop a remedy
        // instead of "unknown".
        if (type == "serial" || type == "fossil" || type == "com")
            Refuse(2, "the serial type " + Quoted(type) +
                          " is not read; the host must run the door on stdio or a socket");
        // The format carries no speed: a network caller counts as a fast line.
        rec.baudText = rec.lockedRateText = "115200";
        rec.commType = 2;
        if (type == "stdio") {
            rec.commHandle = -1;
            return;
        }
        if (type != "socket")
            Refuse(2, "unknown communications type " + Quoted(type) + " (local, stdio or socket)");
        if (!AllDigits(Raw(3))) Refuse(3, Quoted(Raw(3)) + " is no descriptor number");
        rec.commHandle = ClampToInt32(Raw(3));
    }

    int16_t Number(std::size_t n, const char* what) {
        // Lines are kept untrimmed, so " 80" is refused as well as "-1".
        if (!AllDigits(Raw(n))) Refuse(n, std::string("the ") + what + " " + Quoted(Raw(n)) + " is not a number");
        return ClampToInt16(Raw(n));
    }

    bool YesNo(std::size_t n) {
        if (Raw(n) != "Y" && Raw(n) != "N") Refuse(n, Quoted(Raw(n)) + " is not Y or N");
        return Raw(n) == "Y";
    }

    // Minutes left: whole minutes to the logoff time, rounded down; none given is the most
    // the record holds.
    void LogoffTime() {
        const std::string& s = Raw(11);
        int16_t& minutes = door_.rec.minutesLeft;
        if (s.empty()) {
            minutes = std::numeric_limits<int16_t>::max();
            return;
        }
        if (HasOffset(s)) Refuse(11, Quoted(s) + " has an offset; the time must be UTC, ending in Z");
        const std::optional<int64_t> at = UtcTime(s);
        if (!at) Refuse(11, Quoted(s) + " is no time of the form YYYY-MM-DDTHH:MM:SSZ");
        // With 90 seconds left the result is 1 minute. With 59 it is 0, and the file is still
        // accepted; only a time at or before now is refused.
        const int64_t left = *at - door_.clock.UnixSeconds();
        if (left <= 0) Refuse(11, "the logoff time " + s + " has passed");
        minutes = ClampedInt16(static_cast<double>(left / 60));
    }

    void AccessLevel() {
        const std::string& s = Raw(17);
        if (s == "sysop") {
            door_.rec.securityLevel = std::numeric_limits<int32_t>::max();
            return;
        }
        if (!AllDigits(s)) Refuse(17, Quoted(s) + " is no access level (a number, or sysop)");
        door_.rec.securityLevel = ClampToInt32(s);
    }

    Door& door_;
    // Refers to the caller's vector without copying it, so that vector must outlive the Reader and
    // stay unchanged while it reads.
    const std::vector<std::string>& lines_;
};

// The lines as read, less a byte-order mark a host put before the first (tolerated,
// though the format has none).
lines::SplitFile ReadLines(const std::string& path) {
    lines::SplitFile file = lines::ReadLineFile(path, kLineCount, Trimming::Keep, kReadLocation);
    // Left in place, the mark would become part of the major number and Version would refuse the
    // file.
    if (!file.lines.empty() && file.lines[0].starts_with("\xEF\xBB\xBF")) file.lines[0].erase(0, 3);
    return file;
}

}  // namespace

void ReadBbsdevDrp(Door& door) {
    std::string path = OpenDropFile(door, DropPathToOpen(door), kReadLocation);
    lines::SplitFile file = ReadLines(path);
    door.drop.openedPath = path;
    door.drop.lineEnd = file.lineEnd;
    // The lines move to their lasting place before the Reader is built on them. The path is stored
    // by then too, so it stays known if the reading is refused.
    door.drop.textLines = std::move(file.lines);
    Reader(door, door.drop.textLines).Read();
    CallerRecord& rec = door.rec;
    rec.timesOn = 1;
    rec.lastCallDate = lines::TodayMmDdYy(door);
    lines::StampLogonNow(door);
}

std::optional<BbsdevLine> PeekBbsdevLine(const std::string& path) {
    std::optional<std::string> found = FindFile(path);
    if (!found) return std::nullopt;
    try {
        lines::SplitFile file = ReadLines(*found);
        if (file.lines.size() < 3) return std::nullopt;
        BbsdevLine line;
        const std::string& type = file.lines[1];
        if (type == "local") return line;
        if (type == "stdio") {
            line.type = BbsdevLine::Type::Stdio;
            return line;
        }
        if (type != "socket" || !AllDigits(file.lines[2])) return std::nullopt;
        line.type = BbsdevLine::Type::Socket;
        line.handle = ClampToInt32(file.lines[2]);
        return line;
    } catch (const RuntimeError&) {
        return std::nullopt;
    }
}

}  // namespace hw
