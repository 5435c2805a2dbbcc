// line_file — splitting, the table walk in both directions, and the shared codecs.
#include "kit/dropfiles/line_file.h"

#include <cstdio>
#include <type_traits>

#include "kit/core/errors.h"
#include "kit/core/files.h"
#include "kit/core/hngwrk.h"
#include "kit/core/numbers.h"
#include "kit/core/time_text.h"
#include "kit/dropfiles/open_drop_file.h"

namespace hw::lines {

SplitFile ReadLineFile(const std::string& path, std::size_t maxLines, Trimming trim,
                       int16_t location) {
    // Enough for maxLines lines of the longest length and their line ends: whatever lies
    // beyond is never read, so a runaway file cannot fill the memory.
    const std::size_t cap = maxLines * (kMaxLineBytes + 2) + 1;
    const std::string data = ReadFileHead(path, cap, location);
    return SplitLines(data, maxLines, trim, location);
}

void DecodeLines(Door& door, std::span<const LineRow> rows, const std::vector<std::string>& lines,
                 int16_t location) {
    for (std::size_t k = 0; k < rows.size(); ++k) {
        std::string_view line = k < lines.size() ? std::string_view(lines[k]) : std::string_view();
        std::visit([&](const auto& b) { b.codec.read(door, b.field, line, location); },
                   rows[k].bound);
    }
}

namespace {

// A plain text or number line whose value the door did not change goes back exactly as
// the BBS wrote it: "4294967295" held to 2147483647 for use, "-1" for "unlimited", or a
// line with blanks around it, is not rewritten.
template <class T>
std::optional<std::string> KeptLine(const Door& door, const detail::BoundLine<T>& b, std::size_t k,
                                    Trimming trim) {
    if (k >= door.drop.textLines.size()) return std::nullopt;
    const std::string& read = door.drop.textLines[k];
    const T& now = door.rec.*b.field;
    if constexpr (std::is_same_v<T, std::string>) {
        // Any reader: one that changed the text ("LOCAL" to "COM0:") left a value that
        // differs from the line, and that value is written.
        if (b.codec.write == Text.write && now == (trim == Trimming::Blanks ? Trim(read) : read))
            return read;
    } else if constexpr (std::is_same_v<T, int16_t>) {
        if (b.codec.write == Int16.write && now == ClampToInt16(read)) return read;
    } else {
        if (b.codec.write == Int32.write && now == ClampToInt32(read)) return read;
    }
    return std::nullopt;
}

}  // namespace

std::string EncodeLines(const Door& door, std::span<const LineRow> rows, std::string_view lineEnd,
                        Trimming trim) {
    std::string image;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        std::optional<std::string> text = std::visit(
            [&](const auto& b) {
                if (std::optional<std::string> kept = KeptLine(door, b, k, trim)) return kept;
                return b.codec.write(door, b.field);
            },
            rows[k].bound);
        if (!text) break;
        image += *text;
        image += lineEnd;
    }
    return image;
}

void ReadFormat(Door& door, const LineFormat& format, const std::string& path) {
    // The lines are kept as they stand, for the write-back; the codecs see them trimmed
    // when the format says so.
    SplitFile file = ReadLineFile(path, format.lines.size(), Trimming::Keep, format.readLocation);
    door.drop.openedPath = path;
    door.drop.lineEnd = file.lineEnd;
    door.drop.textLines = std::move(file.lines);
    if (format.trim == Trimming::Keep) {
        DecodeLines(door, format.lines, door.drop.textLines, format.readLocation);
        return;
    }
    std::vector<std::string> trimmed;
    trimmed.reserve(door.drop.textLines.size());
    for (const std::string& line : door.drop.textLines) trimmed.push_back(Trim(line));
    DecodeLines(door, format.lines, trimmed, format.readLocation);
}

void WriteFormat(Door& door, const LineFormat& format) {
    std::string image = EncodeLines(door, format.lines, door.drop.lineEnd, format.trim);
    // The file read at start-up; a door whose record was filled some other way writes to
    // the drop path, found the same way a reader finds it.
    std::string path = !door.drop.openedPath.empty() ? door.drop.openedPath
                                                     : ResolvePath(DropPathToOpen(door));
    ReplaceFile(path, image, format.writeLocation);
}

// ---- Codecs ------------------------------------------------------------------------------

namespace codec {

void ReadText(Door& door, TextField f, std::string_view line, int16_t) {
    door.rec.*f = std::string(line);
}
Written WriteText(const Door& door, TextField f) { return door.rec.*f; }

void ReadTrimmed(Door& door, TextField f, std::string_view line, int16_t) { door.rec.*f = Trim(line); }
Written WriteTrimmed(const Door& door, TextField f) { return Trim(door.rec.*f); }

void ReadIfNotEmpty(Door& door, TextField f, std::string_view line, int16_t) {
    if (!line.empty()) door.rec.*f = std::string(line);
}

Written WriteUnlessEmpty(const Door& door, TextField f) {
    if ((door.rec.*f).empty()) return std::nullopt;
    return door.rec.*f;
}

// Numbers are held to the field's range rather than refused: BBSes write 4294967295 or -1
// for "unlimited", and the door must run on the files they write.
void ReadInt16(Door& door, Int16Field f, std::string_view line, int16_t) {
    door.rec.*f = ClampToInt16(line);
}
Written WriteInt16(const Door& door, Int16Field f) { return Digits(door.rec.*f); }

void ReadInt32(Door& door, Int32Field f, std::string_view line, int16_t) {
    door.rec.*f = ClampToInt32(line);
}
Written WriteInt32(const Door& door, Int32Field f) { return Digits(door.rec.*f); }

void ReadYesNo(Door& door, Int16Field f, std::string_view line, int16_t) {
    door.rec.*f = Trim(line) == "Y" ? Flag{-1} : Flag{0};
}
Written WriteYesNo(const Door& door, Int16Field f) {
    return std::string(door.rec.*f == -1 ? "Y" : "N");
}

void ReadYesNoOne(Door& door, Int16Field f, std::string_view line, int16_t) {
    door.rec.*f = Trim(line) == "Y" ? Flag{1} : Flag{0};
}
Written WriteYesNoOne(const Door& door, Int16Field f) {
    return std::string(door.rec.*f == 1 ? "Y" : "N");
}

// The row names minutesLeft, the minutes at the start; the file gets the minutes left now.
Written WriteMinutesRemaining(const Door& door, Int16Field) {
    return Digits(door.rec.minutesRemaining);
}

void ReadLogonTimeLine(Door& door, TextField f, std::string_view line, int16_t) {
    CallerRecord& rec = door.rec;
    rec.*f = std::string(line);
    rec.logonTimeText = Trim(line.substr(0, 5));
    rec.logonMinute = MinuteOfDay(rec.logonTimeText);
}

}  // namespace codec

// ---- Helpers -----------------------------------------------------------------------------

namespace {
bool BareNumber(std::string_view text) {
    std::string t = Trim(text);
    return !t.empty() && t.find_first_not_of("0123456789") == std::string::npos;
}
}  // namespace

bool ApplyPortNumber(CallerRecord& rec, int16_t location) {
    // Some BBSes write the port as "1" where "COM1:" belongs: a bare number is that port.
    const std::string_view text = rec.comPortText;
    if (!BareNumber(text) && text.size() < 3)
        throw RuntimeError(err::kIllegalFunctionCall, location);
    int16_t port = ClampToInt16(BareNumber(text) ? text : text.substr(3));
    if (port < 1 || port > 15) {
        rec.comPort = 0;
        rec.localMode = 1;
        rec.baudText = "LOCAL";
        return false;
    }
    rec.comPort = port;
    return true;
}

void StampLogonNow(Door& door) {
    const LocalTime t = door.clock.Local();
    door.rec.logonTimeText = HourMinuteText(t);
    door.rec.logonMinute = MinuteOfDay(door.rec.logonTimeText);
}

std::string TodayMmDdYy(Door& door) {
    return ShortDateText(door.clock.Local());
}

}  // namespace hw::lines
