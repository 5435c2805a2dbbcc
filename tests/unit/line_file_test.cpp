// line_file_test — splitting text files into lines, the table walk both ways, and each
// shared codec once.
#include "kit/dropfiles/line_file.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <utility>

#include "kit/core/errors.h"
#include "tests/support/drop_door.h"

namespace hw::lines {
namespace {

using test::DropDoor;
using R = CallerRecord;

TEST(SplitLines, LineEndsAndTheirStyle) {
    struct Case {
        std::string_view name;
        std::string bytes;
        // Upper bound on the lines returned. 9 is more than the inputs hold, so only the case with
        // 2 reaches it.
        std::size_t maxLines;
        std::vector<std::string> want;
        // The line end to use when the file is written back. The first one found decides; a bare
        // CR, or a text without any, gives CR LF.
        std::string_view wantEnd;
    };
    // The input with a zero byte is built with an explicit length, as a plain literal would stop
    // there. "A\x1a" "B" is split so that the B isn't read as a third hex digit. An empty line in
    // the middle is kept as an entry, but a final line end doesn't start another line.
    const Case cases[] = {
        {"CR LF", "A\r\nB\r\n", 9, {"A", "B"}, "\r\n"},
        {"LF only", "A\nB\n", 9, {"A", "B"}, "\n"},
        {"CR only is written back CR LF", "A\rB\r", 9, {"A", "B"}, "\r\n"},
        {"first line end decides", "A\nB\r\nC\r\n", 9, {"A", "B", "C"}, "\n"},
        {"empty lines count", "A\r\n\r\nB\r\n", 9, {"A", "", "B"}, "\r\n"},
        {"last line without line end", "A\r\nB", 9, {"A", "B"}, "\r\n"},
        {"Ctrl-Z ends the text", "A\r\n\x1a", 9, {"A"}, "\r\n"},
        {"Ctrl-Z inside a line", "A\x1a" "B\r\nC\r\n", 9, {"A"}, "\r\n"},
        {"empty file", "", 9, {}, "\r\n"},
        {"at most maxLines", "1\n2\n3\n", 2, {"1", "2"}, "\n"},
        {"blanks trimmed, tabs kept", "  A  \r\n\tB \r\n", 9, {"A", "\tB"}, "\r\n"},
        {"bytes of every value", std::string("\0\xff\x01", 3) + "\r\n", 9,
         {std::string("\0\xff\x01", 3)}, "\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last argument is the location that a RuntimeError would carry.
        SplitFile f = SplitLines(c.bytes, c.maxLines, Trimming::Blanks, 30);
        EXPECT_EQ(f.lines, c.want);
        EXPECT_EQ(f.lineEnd, c.wantEnd);
    }
    EXPECT_EQ(SplitLines("  A  \r\n", 9, Trimming::Keep, 30).lines,
              std::vector<std::string>{"  A  "});
}

TEST(SplitLines, ALineLongerThanATextCanHoldIsAnError) {
    // The limit is inclusive: a line of exactly kMaxLineBytes passes, and one more byte makes it
    // error 14. The line end isn't counted.
    std::string ok(kMaxLineBytes, 'x');
    EXPECT_EQ(SplitLines(ok + "\r\n", 2, Trimming::Blanks, 30).lines[0].size(), kMaxLineBytes);
    try {
        SplitLines("A\r\n" + ok + "x\r\n", 2, Trimming::Blanks, 30);
        // FAIL returns from the test, so a call that throws nothing can't pass by skipping the
        // checks in the catch block.
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number, 14);
        EXPECT_EQ(e.location, 30);
    }
    // A long line after the last one read is never looked at.
    EXPECT_EQ(SplitLines("A\r\n" + ok + "x", 1, Trimming::Blanks, 30).lines.size(), 1u);
}

TEST(ReadLineFile, ReadsOnlyWhatTheLinesNeed) {
    DropDoor d;
    // A gigabyte without a line end: the read stops at the bound and the endless line is
    // the error. A device that never ends is no regular file and is refused unread.
    const std::string huge = d.dir.Write("HUGE.SYS", "");
    // Growing the empty file with truncate writes no data; it reads back as zero bytes, so no CR,
    // LF or Ctrl-Z ever ends the line.
    ASSERT_EQ(::truncate(huge.c_str(), 1 << 30), 0);
    // Each path with the error number it must raise: 14 for a line that is too long, 75 for
    // something that isn't a regular file.
    const std::pair<std::string, int> kEndless[] = {{huge, 14}, {"/dev/zero", 75}};
    for (const auto& [path, number] : kEndless) {
        SCOPED_TRACE(path);
        try {
            ReadLineFile(path, 2, Trimming::Blanks, 73);
            FAIL() << "no error";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number, number);
        }
    }
    try {
        ReadLineFile(d.dir.File("none"), 2, Trimming::Blanks, 73);
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number, 53);
        // The location is the caller's own argument handed back, also when the file can't be
        // opened.
        EXPECT_EQ(e.location, 73);
    }
}

// One codec on one field: read a line, then write it back.
template <class T>
std::optional<std::string> Through(Door& door, LineCodec<T> codec, T R::*field,
                                   std::string_view line) {
    // The field lies in the door's record, so what write returns shows what read stored there. An
    // empty optional means there is no line to write.
    codec.read(door, field, line, 30);
    return codec.write(door, field);
}

TEST(LineCodecs, EachReadsAndWritesItsLine) {
    DropDoor d;
    Door& door = d.door;
    R& rec = door.rec;

    EXPECT_EQ(Through(door, Text, &R::city, " Here "), " Here ");
    EXPECT_EQ(Through(door, TrimmedText, &R::city, " Here "), "Here");
    EXPECT_EQ(rec.city, "Here");

    // An empty line leaves an OptionalText field as it was, so the earlier value is what gets
    // written back.
    rec.extraText1 = "kept";
    EXPECT_EQ(Through(door, OptionalText, &R::extraText1, ""), "kept");
    EXPECT_EQ(Through(door, OptionalText, &R::extraText1, "new"), "new");

    EXPECT_EQ(Through(door, TextEndIfEmpty, &R::mainDirPath, "C:\\BBS"), "C:\\BBS");
    // The missing value is the signal that ends the output of a whole table; an empty string would
    // still be written as an empty line.
    EXPECT_EQ(Through(door, TextEndIfEmpty, &R::mainDirPath, ""), std::nullopt);

    // Number codecs skip leading blanks and stop at the first character that doesn't belong to the
    // number. Text without a number reads as 0.
    EXPECT_EQ(Through(door, Int16, &R::timesOn, " 47 times"), "47");
    EXPECT_EQ(Through(door, Int16, &R::timesOn, "2.5"), "2");  // halves to even
    EXPECT_EQ(Through(door, Int16, &R::timesOn, "-3"), "-3");
    EXPECT_EQ(Through(door, Int16, &R::timesOn, "none"), "0");
    EXPECT_EQ(Through(door, Int32, &R::securityLevel, "100000"), "100000");

    EXPECT_EQ(Through(door, YesNo, &R::pageBell, "Y"), "Y");
    // Yes is stored as -1 here, while YesNoOne below stores 1. Blanks around the letter are
    // ignored but its case is not: a small y counts as no.
    EXPECT_EQ(rec.pageBell, -1);
    EXPECT_EQ(Through(door, YesNo, &R::pageBell, " Y "), "Y");
    EXPECT_EQ(Through(door, YesNo, &R::pageBell, "y"), "N");
    EXPECT_EQ(rec.pageBell, 0);
    rec.pageBell = 1;  // only -1 is written as yes
    // Write is called directly because Through would read a line first and overwrite the value set
    // above.
    EXPECT_EQ(YesNo.write(door, &R::pageBell), "N");

    EXPECT_EQ(Through(door, YesNoOne, &R::errorCorrected, "Y"), "Y");
    EXPECT_EQ(rec.errorCorrected, 1);
    rec.errorCorrected = -1;  // only 1 is written as yes
    EXPECT_EQ(YesNoOne.write(door, &R::errorCorrected), "N");

    // MinutesLeft reads into the field it is given but writes from minutesRemaining: 30 goes into
    // minutesLeft, and 18 comes out.
    rec.minutesRemaining = 18;
    EXPECT_EQ(Through(door, MinutesLeft, &R::minutesLeft, "30"), "18");
    EXPECT_EQ(rec.minutesLeft, 30);

    EXPECT_EQ(Through(door, LogonTimeLine, &R::logonTimeLine, "09:45 12-22-26"), "09:45 12-22-26");
    EXPECT_EQ(rec.logonTimeText, "09:45");
    // Reading the line also fills two derived fields: the time part as text, and the minute of the
    // day, 9 * 60 + 45 = 585.
    EXPECT_EQ(rec.logonMinute, 585);
}

// Values are clamped, not cut to their low bits: 4294967295 has the low 32 bits of -1, yet it must
// become 2147483647. The plain "-1" case shows that a real -1 still passes.
TEST(LineCodecs, NumbersOutOfTheirFieldsRangeAreHeldToIt) {
    DropDoor d;
    struct Case {
        std::string_view line;
        bool is32;
        int64_t want;
    };
    const Case cases[] = {
        {"32768", false, 32767},           {"-32769", false, -32768},
        {"4294967295", true, 2147483647},  {"-4294967295", true, -2147483648LL},
        {"", false, 0},                    {"lots", true, 0},
        {"-1", true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Each codec is tied to the integer type of its field, so the flag selects codec and field
        // together.
        if (c.is32) {
            Int32.read(d.door, &R::securityLevel, c.line, 30);
            EXPECT_EQ(d.door.rec.securityLevel, c.want);
        } else {
            Int16.read(d.door, &R::timesOn, c.line, 30);
            EXPECT_EQ(d.door.rec.timesOn, c.want);
        }
    }
}

TEST(ApplyPortNumber, PortsOneToFifteenElseLocal) {
    struct Case {
        std::string_view text;
        int16_t port;
        bool local;
    };
    // The number starts at the fourth character whatever the first three are, so "XYZ2" is port 2.
    // No digits, 0, or a number above 15 means local mode, with the port stored as 0.
    const Case cases[] = {
        {"COM1:", 1, false}, {"COM15", 15, false}, {"COM16:", 0, true},
        {"COM0:", 0, true},  {"COM", 0, true},     {"XYZ2", 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CallerRecord rec;
        rec.comPortText = c.text;
        // Set beforehand to show both outcomes: a real port leaves the baud text alone, local mode
        // replaces it with LOCAL.
        rec.baudText = "38400";
        EXPECT_EQ(ApplyPortNumber(rec, 30), !c.local);
        EXPECT_EQ(rec.comPort, c.port);
        EXPECT_EQ(rec.localMode, c.local ? 1 : 0);
        EXPECT_EQ(rec.baudText, c.local ? "LOCAL" : "38400");
    }
    CallerRecord rec;
    // Two characters are too short to have a number position and raise error 5, whereas "COM" with
    // nothing behind it is just local.
    rec.comPortText = "CO";
    try {
        ApplyPortNumber(rec, 30);
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number, 5);
    }
}

// A made-up three-line format: a text, a number, and a last line only written when set.
constexpr LineRow kTiny[] = {
    {Text, &R::userName},
    {Int16, &R::timesOn},
    {TextEndIfEmpty, &R::extraText8},
};

TEST(LineTable, DecodesMissingLinesAsEmptyAndEncodesUpToTheEnd) {
    DropDoor d;
    // Left over from an earlier caller, say. The table has three rows and the input one line, so
    // this must be overwritten with an empty text, not kept.
    d.door.rec.extraText8 = "stale";
    DecodeLines(d.door, kTiny, {"JOHN"}, 30);
    EXPECT_EQ(d.door.rec.userName, "JOHN");
    EXPECT_EQ(d.door.rec.timesOn, 0);
    EXPECT_EQ(d.door.rec.extraText8, "");
    // The third codec has nothing to write, so the output stops after two lines. Each line written
    // gets the line end passed in, the last one too.
    EXPECT_EQ(EncodeLines(d.door, kTiny, "\n"), "JOHN\n0\n");
    d.door.rec.extraText8 = "X";
    EXPECT_EQ(EncodeLines(d.door, kTiny, "\r\n"), "JOHN\r\n0\r\nX\r\n");
}

}  // namespace
}  // namespace hw::lines
