// drop_door — the drop-file tests' door (the rig, with a way to tell a return from the error
// trap), the fixture files and small line helpers the format tests share, and the tables
// of read, write-back and malformed cases they run.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/door_rig.h"
#include "tests/support/fixture_files.h"

namespace hw::test {

/// Lines of a text without their line ends (CR LF or LF), and back with eol after each.
std::vector<std::string> SplitText(std::string_view text);
std::string JoinText(const std::vector<std::string>& lines, std::string_view eol = "\r\n");
/// text with line n (1-based) replaced; lines are added as empty when the text is shorter.
std::string WithLine(std::string_view text, std::size_t n, std::string_view line,
                     std::string_view eol = "\r\n");
/// Lines to change in a text: the line's number (1-based) and its new text.
using LineEdits = std::vector<std::pair<std::size_t, std::string>>;
/// text with each of edits made in turn, as WithLine makes them.
std::string WithLines(std::string_view text, const LineEdits& edits);

/// How a kit call ended: normally, or in the error trap with the number and location it
/// logged.
struct Outcome {
    bool trapped{false};
    int number{0};
    int location{0};
    bool operator==(const Outcome&) const = default;
};
Outcome Returned();
Outcome Trapped(int number, int location);
void PrintTo(const Outcome& o, std::ostream* os);

/// A door for the drop-file tests: the rig at 10:00 with the drop file in its directory.
struct DropDoor : DoorRig<> {
    /// Runs f and reports whether it returned or ended in the error trap.
    Outcome Run(const std::function<void()>& f);
    /// GetSys, expected to find a reader.
    Outcome Read();
    /// PutSys.
    Outcome Write();
};

/// A row of a read-and-write-back table: the fixture with the lines `in` changed is read,
/// `check` looks at the record (and may change it before the write-back), and the file
/// written back is what was read with the lines `out` changed, cut or padded to `outLines`
/// lines when that is given.
struct WriteBackCase {
    WriteBackCase(std::string_view name, LineEdits in, LineEdits out,
                  std::function<void(CallerRecord&)> check);
    WriteBackCase(std::string_view name, LineEdits in, LineEdits out, std::size_t outLines,
                  std::function<void(CallerRecord&)> check);

    std::string_view name;
    LineEdits in, out;
    std::optional<std::size_t> outLines;
    std::function<void(CallerRecord&)> check;  ///< may be empty
};

/// Every row of cases, written as name, reads; with the minutes left as read it writes back
/// to exactly the expected bytes. setup runs on each fresh door before its drop file is put
/// in place.
void ExpectEachReadsAndWritesBack(std::string_view name, std::string_view fixture,
                                  std::span<const WriteBackCase> cases,
                                  const std::function<void(DropDoor&)>& setup = {});

/// A row of a malformed-file table: the file's bytes and the error number it ends with.
struct MalformedCase {
    std::string_view name;
    std::string bytes;
    int number;
};

/// Every row of cases, written as name, ends in the error trap with its number at location,
/// and the file stays as the BBS wrote it.
void ExpectEachTrapsAndStays(std::string_view name, int location,
                             std::span<const MalformedCase> cases);

/// For every prefix of bytes (the file cut at every length): written as name and read
/// through GetSys, it ends in the outcome `expected` gives for that prefix. A prefix that
/// reads is written back, and that file in turn reads and writes back to the same bytes.
/// setup runs on each fresh door before its drop file is put in place.
void ExpectEveryCutReadsOrTraps(std::string_view name, std::string_view bytes,
                                const std::function<Outcome(std::string_view prefix)>& expected,
                                const std::function<void(DropDoor&)>& setup = {});

}  // namespace hw::test
