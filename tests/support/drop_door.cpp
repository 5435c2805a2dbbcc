// drop_door — see the header.
#include "tests/support/drop_door.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "kit/dropfiles/getsys.h"
#include "kit/dropfiles/putsys.h"

namespace hw::test {

// Runs drop-file tests on fresh doors: a case's bytes are built by line edits, put in the door's
// directory, read through GetSys and, where that returns, written back through PutSys and
// compared. Run turns the end of a kit call into an Outcome, so the tables can compare results by
// value. The door's record carries the state from Read to Write, so the table checks call them in
// that order on one door.
std::vector<std::string> SplitText(std::string_view text) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t j = text.find('\n', i);
        if (j == std::string_view::npos) j = text.size();
        std::string_view line = text.substr(i, j - i);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        out.emplace_back(line);
        i = j + 1;
    }
    return out;
}

// The last line gets an end too, so a text that lacked one gains it: "a\nb" split and joined
// becomes "a\r\nb\r\n".
std::string JoinText(const std::vector<std::string>& lines, std::string_view eol) {
    std::string out;
    for (const std::string& l : lines) out += l + std::string(eol);
    return out;
}

std::string WithLine(std::string_view text, std::size_t n, std::string_view line,
                     std::string_view eol) {
    std::vector<std::string> lines = SplitText(text);
    // With n = 5 and two lines, lines three to five are added empty before the fifth is set; n
    // must be at least 1.
    if (lines.size() < n) lines.resize(n);
    lines[n - 1] = std::string(line);
    return JoinText(lines, eol);
}

std::string WithLines(std::string_view text, const LineEdits& edits) {
    std::string out(text);
    // Each edit works on the result of the one before, so a later edit of the same line wins; with
    // no edits the text keeps its own line ends.
    for (const auto& [n, line] : edits) out = WithLine(out, n, line);
    return out;
}

Outcome Returned() { return {}; }
Outcome Trapped(int number, int location) { return {true, number, location}; }
void PrintTo(const Outcome& o, std::ostream* os) {
    if (!o.trapped)
        *os << "returned";
    else
        *os << "trapped " << o.number << " at " << o.location;
}

Outcome DropDoor::Run(const std::function<void()>& f) {
    // A log left by an earlier call would otherwise be read as the result of this one.
    std::filesystem::remove(door.errorLogPath);
    try {
        f();
        return Returned();
    } catch (const DoorEnded&) {
        std::ifstream in(door.errorLogPath);
        std::string log;
        std::getline(in, log);
        Outcome o{true, -1, -1};
        if (std::sscanf(log.c_str(), "Hingework: ERROR # %d in Line %d", &o.number, &o.location) != 2)
            o.number = o.location = -1;  // ended without a log line
        return o;
    }
}

Outcome DropDoor::Read() {
    return Run([&] {
        // This exception is no DoorEnded, so it passes through Run and fails the test instead of
        // counting as a trap.
        if (!GetSys(door)) throw std::runtime_error("no reader for " + door.rec.dropFilePath);
    });
}

Outcome DropDoor::Write() {
    return Run([&] { PutSys(door); });
}

WriteBackCase::WriteBackCase(std::string_view name, LineEdits in, LineEdits out,
                             std::function<void(CallerRecord&)> check)
    : name(name), in(std::move(in)), out(std::move(out)), check(std::move(check)) {}

WriteBackCase::WriteBackCase(std::string_view name, LineEdits in, LineEdits out,
                             std::size_t outLines, std::function<void(CallerRecord&)> check)
    : name(name), in(std::move(in)), out(std::move(out)), outLines(outLines),
      check(std::move(check)) {}

void ExpectEachReadsAndWritesBack(std::string_view name, std::string_view fixture,
                                  std::span<const WriteBackCase> cases,
                                  const std::function<void(DropDoor&)>& setup) {
    for (const WriteBackCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string in = WithLines(fixture, c.in);
        // The expected bytes start from the edited input, so `out` names only the lines the
        // write-back changes.
        std::string want = WithLines(in, c.out);
        if (c.outLines) {
            std::vector<std::string> wantLines = SplitText(want);
            wantLines.resize(*c.outLines);
            want = JoinText(wantLines);
        }
        DropDoor d;
        if (setup) setup(d);
        d.Put(name, in);
        ASSERT_EQ(d.Read(), Returned());
        if (c.check) c.check(d.door.rec);
        // Set after check, so a change it makes to minutesLeft is carried over before the write.
        d.door.rec.minutesRemaining = d.door.rec.minutesLeft;
        ASSERT_EQ(d.Write(), Returned());
        EXPECT_EQ(d.dir.Read(name), want);
    }
}

void ExpectEachTrapsAndStays(std::string_view name, int location,
                             std::span<const MalformedCase> cases) {
    for (const MalformedCase& c : cases) {
        SCOPED_TRACE(c.name);
        DropDoor d;
        d.Put(name, c.bytes);
        EXPECT_EQ(d.Read(), Trapped(c.number, location));
        EXPECT_EQ(d.dir.Read(name), c.bytes);
    }
}

void ExpectEveryCutReadsOrTraps(std::string_view name, std::string_view bytes,
                                const std::function<Outcome(std::string_view prefix)>& expected,
                                const std::function<void(DropDoor&)>& setup) {
    // The bound is inclusive: three bytes give four prefixes, from the empty file to the whole
    // one.
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
        std::string_view prefix = bytes.substr(0, cut);
        SCOPED_TRACE("cut at " + std::to_string(cut));
        std::string once;
        {
            DropDoor d;
            if (setup) setup(d);
            d.Put(name, prefix);
            Outcome read = d.Read();
            ASSERT_EQ(read, expected(prefix));
            if (read.trapped) {
                EXPECT_EQ(d.dir.Read(name), prefix) << "the file must stay as the BBS wrote it";
                continue;
            }
            d.door.rec.minutesRemaining = d.door.rec.minutesLeft;
            ASSERT_EQ(d.Write(), Returned());
            once = d.dir.Read(name);
        }
        // The second door starts from the first write-back and its output is compared with that,
        // not with the prefix: the first write may fill out a cut file, but the next must change
        // nothing.
        DropDoor again;
        if (setup) setup(again);
        again.Put(name, once);
        ASSERT_EQ(again.Read(), Returned());
        again.door.rec.minutesRemaining = again.door.rec.minutesLeft;
        ASSERT_EQ(again.Write(), Returned());
        ASSERT_EQ(again.dir.Read(name), once);
    }
}

}  // namespace hw::test
