// line_file — the engine shared by the line-oriented drop files: splits a file into at most
// N lines, decodes them into the caller record through a table of line descriptions, and
// encodes the record back into one whole file image that replaces the file in one step.
// It knows no format; each format file holds its own table and its own special codecs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "kit/core/caller_record.h"
#include "kit/core/door.h"
#include "kit/core/errors.h"

namespace hw::lines {

/// The longest line a drop file may hold; a longer one is error 14 (Out of String Space),
/// the limit of a text in the kit.
inline constexpr std::size_t kMaxLineBytes = 32767;
/// Error number for a line longer than kMaxLineBytes.
inline constexpr int16_t kLineTooLong = err::kOutOfStringSpace;

enum class Trimming : uint8_t { Keep = 0, Blanks };

/// The lines of a text file and the line end it was written with.
struct SplitFile {
    std::vector<std::string> lines;
    std::string lineEnd{"\r\n"};
};

/// Splits bytes into at most maxLines lines. A line ends at CR (an LF right after it belongs
/// to the same line end) or at a lone LF; a Ctrl-Z ends the text as it does on DOS; a last
/// line without a line end counts when it is not empty. The line end of the file is "\n"
/// when its first line ends in a lone LF, "\r\n" otherwise. With Trimming::Blanks each
/// line loses its leading and trailing blanks. RuntimeError 14 at location for a line
/// longer than kMaxLineBytes.
SplitFile SplitLines(std::string_view bytes, std::size_t maxLines, Trimming trim, int16_t location);

/// Reads the file at path (reading at most what maxLines lines can hold) and splits it;
/// open and read faults raise the mapped errno number at location.
SplitFile ReadLineFile(const std::string& path, std::size_t maxLines, Trimming trim,
                       int16_t location);

/// How one line turns into fields and back. read gets the stored line; write returns the
/// text of the line, or nullopt when the file ends before this line.
template <class T>
struct LineCodec {
    void (*read)(Door& door, T CallerRecord::*field, std::string_view line, int16_t location);
    std::optional<std::string> (*write)(const Door& door, T CallerRecord::*field);
};

namespace detail {
template <class T>
struct BoundLine {
    LineCodec<T> codec;
    T CallerRecord::*field;
};
}  // namespace detail

/// One row of a format table: `{ Text, &CallerRecord::userName },  // 10: caller's name`.
/// The codec and the field must agree on the field's type, or the table does not compile.
struct LineRow {
    template <class T>
    constexpr LineRow(LineCodec<T> codec, T CallerRecord::*field)
        : bound(detail::BoundLine<T>{codec, field}) {}
    std::variant<detail::BoundLine<std::string>, detail::BoundLine<int16_t>,
                 detail::BoundLine<int32_t>>
        bound;
};

/// A line-oriented format: its table (line n is row n - 1), whether its lines are trimmed,
/// and the error locations of its reader and writer.
struct LineFormat {
    std::span<const LineRow> lines;
    Trimming trim;
    int16_t readLocation;
    int16_t writeLocation;
};

/// Runs every row's reader over the lines in line order; a line the file lacks is empty.
void DecodeLines(Door& door, std::span<const LineRow> rows, const std::vector<std::string>& lines,
                 int16_t location);

/// The whole file image: each row's text followed by lineEnd, up to the first row that
/// ends the file. A line written as it stands (WriteText) or as a plain number (Int16,
/// Int32) whose value is still what its line in door.drop.textLines gave (trimmed as trim
/// says) is written as it was read.
std::string EncodeLines(const Door& door, std::span<const LineRow> rows, std::string_view lineEnd,
                        Trimming trim = Trimming::Keep);

/// Reads the file at path (already found by OpenDropFile) into the record: remembers its real
/// name, its line end and its lines as they stand in door.drop, then decodes them (trimmed
/// when the format is).
void ReadFormat(Door& door, const LineFormat& format, const std::string& path);

/// Replaces the drop file read at start-up with the encoded record, in the line end it was
/// read with. The old file stays whole when anything fails.
void WriteFormat(Door& door, const LineFormat& format);

// ---- Codecs shared by the formats --------------------------------------------------------

namespace codec {
// Each codec's two halves; the tables use the named pairs below.
using TextField = std::string CallerRecord::*;
using Int16Field = int16_t CallerRecord::*;
using Int32Field = int32_t CallerRecord::*;
using Written = std::optional<std::string>;
void ReadText(Door&, TextField, std::string_view, int16_t);
Written WriteText(const Door&, TextField);
void ReadTrimmed(Door&, TextField, std::string_view, int16_t);
Written WriteTrimmed(const Door&, TextField);
void ReadIfNotEmpty(Door&, TextField, std::string_view, int16_t);
Written WriteUnlessEmpty(const Door&, TextField);
void ReadInt16(Door&, Int16Field, std::string_view, int16_t);
Written WriteInt16(const Door&, Int16Field);
void ReadInt32(Door&, Int32Field, std::string_view, int16_t);
Written WriteInt32(const Door&, Int32Field);
void ReadYesNo(Door&, Int16Field, std::string_view, int16_t);
Written WriteYesNo(const Door&, Int16Field);
void ReadYesNoOne(Door&, Int16Field, std::string_view, int16_t);
Written WriteYesNoOne(const Door&, Int16Field);
Written WriteMinutesRemaining(const Door&, Int16Field);
void ReadLogonTimeLine(Door&, TextField, std::string_view, int16_t);
}  // namespace codec

/// The line as it stands / written as it stands.
inline constexpr LineCodec<std::string> Text{codec::ReadText, codec::WriteText};
/// Blanks removed at both ends, read and written.
inline constexpr LineCodec<std::string> TrimmedText{codec::ReadTrimmed, codec::WriteTrimmed};
/// Set only from a line that is not empty; written as it stands.
inline constexpr LineCodec<std::string> OptionalText{codec::ReadIfNotEmpty, codec::WriteText};
/// As Text, but an empty field ends the file when written: neither it nor a later line is.
inline constexpr LineCodec<std::string> TextEndIfEmpty{codec::ReadText, codec::WriteUnlessEmpty};
/// Decimal numbers, held to the field's range; a value the door left unchanged is written
/// back as it was read.
inline constexpr LineCodec<int16_t> Int16{codec::ReadInt16, codec::WriteInt16};
inline constexpr LineCodec<int32_t> Int32{codec::ReadInt32, codec::WriteInt32};
/// "Y" (blanks aside) is true (-1), anything else false; written "Y" when -1, else "N".
inline constexpr LineCodec<int16_t> YesNo{codec::ReadYesNo, codec::WriteYesNo};
/// As YesNo for the flags that hold 1 for true.
inline constexpr LineCodec<int16_t> YesNoOne{codec::ReadYesNoOne, codec::WriteYesNoOne};
/// minutesLeft on reading; the minutes left now (minutesRemaining) on writing.
inline constexpr LineCodec<int16_t> MinutesLeft{codec::ReadInt16, codec::WriteMinutesRemaining};
/// A logon-time line: logonTimeLine is the line, logonTimeText its first five characters
/// trimmed and logonMinute their minute of day; written back as the whole line.
inline constexpr LineCodec<std::string> LogonTimeLine{codec::ReadLogonTimeLine, codec::WriteText};

// ---- Helpers shared by the formats -------------------------------------------------------

/// comPort from the number after the first three characters of comPortText (COM2: and COM2
/// give 2), or from comPortText itself when it is a bare number ("2"). Outside 1-15 the
/// door is local: comPort 0, localMode 1, baudText "LOCAL". Returns whether the port was
/// in range. Any other text shorter than three characters is error 5.
bool ApplyPortNumber(CallerRecord& rec, int16_t location);

/// logonTimeText = the time of day now as HH:MM, logonMinute its minute of day.
void StampLogonNow(Door& door);

/// Today's date as MM-DD-YY.
std::string TodayMmDdYy(Door& door);

}  // namespace hw::lines
