/*
 * Checks access to fixed-position fields in a byte buffer, and reading and writing such records in
 * files. RecordBuffer works on bytes the caller owns, with each field given as offset and width.
 * ReadRecord fetches one numbered record, and WriteRecords carries out a list of writes, either in
 * place or as appends. Failures arrive as a RuntimeError with the location given for that read or
 * write, and the tests check that a failed list leaves the files as they were.
 */
#include "kit/dropfiles/record_buffer.h"

#include <gtest/gtest.h>

#include "kit/core/errors.h"
#include "tests/support/pcboard_fixture.h"
#include "tests/support/temp_dir.h"

namespace hw {
namespace {

using test::Bytes;
using test::ToBytes;
using test::ToString;

TEST(RecordBuffer, ReadsEveryEncoding) {
    // 0: FE FF   2: 00 80   4: 2E FB FF FF   8: FF   9: "-1"  11: " 0"  13: "1 "
    // 15: "  AB\0\0"   21: "C\0D\0 "
    Bytes b = {0xFE, 0xFF, 0x00, 0x80, 0x2E, 0xFB, 0xFF, 0xFF, 0xFF, '-', '1', ' ', '0', '1', ' ',
               ' ',  ' ',  'A',  'B',  0,    0,    'C',  0,    'D',  0,    ' '};
    RecordBuffer r(b);
    // The low byte comes first: FE FF is 0xFFFE, which is -2 as a signed 16-bit value.
    EXPECT_EQ(r.GetLe16({0, 2}), -2);
    EXPECT_EQ(r.GetLe16({2, 2}), -32768);
    EXPECT_EQ(r.GetLe32({4, 4}), -1234);
    // Single bytes are unsigned, so FF is 255 and not -1.
    EXPECT_EQ(r.GetByte({8, 1}), 255);
    EXPECT_TRUE(r.GetFlagText({9, 2}));
    EXPECT_FALSE(r.GetFlagText({11, 2}));
    // Only "-1" counts as true here; "1 " is false although it is not zero.
    EXPECT_FALSE(r.GetFlagText({13, 2}));
    // The length is given because a plain literal would end at the first zero byte. GetText
    // returns the padding as well.
    EXPECT_EQ(r.GetText({15, 6}), std::string("  AB\0\0", 6));
    EXPECT_EQ(r.GetTrimmed({15, 6}), "AB");
    // Trimming takes padding from the ends only; a zero byte inside stays unless the field
    // is a zero-padded one.
    EXPECT_EQ(r.GetTrimmed({21, 5}), std::string("C\0D", 3));
    // The zero byte inside becomes a blank, and the padding at the end is dropped.
    EXPECT_EQ(r.GetZeroPadded({21, 5}), "C D");
}

// The buffer starts as 0xEE, a value no case writes, so a byte changed outside the field shows up
// in the comparison.
TEST(RecordBuffer, EachPutChangesOnlyItsField) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*put)(RecordBuffer&);
        Bytes want;  // the 8-byte buffer afterwards; it starts as eight 0xEE
    };
    const Case cases[] = {
        {"le16 negative", [](RecordBuffer& r) { r.PutLe16({2, 2}, -2); },
         {0xEE, 0xEE, 0xFE, 0xFF, 0xEE, 0xEE, 0xEE, 0xEE}},
        {"le32", [](RecordBuffer& r) { r.PutLe32({1, 4}, 0x01020304); },
         {0xEE, 0x04, 0x03, 0x02, 0x01, 0xEE, 0xEE, 0xEE}},
        {"byte", [](RecordBuffer& r) { r.PutByte({7, 1}, 0); },
         {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0x00}},
        {"text padded with blanks", [](RecordBuffer& r) { r.PutText({1, 4}, "AB"); },
         {0xEE, 'A', 'B', ' ', ' ', 0xEE, 0xEE, 0xEE}},
        {"text cut to the width", [](RecordBuffer& r) { r.PutText({1, 2}, "ABCDEF"); },
         {0xEE, 'A', 'B', 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
        {"empty text is blanks", [](RecordBuffer& r) { r.PutText({6, 1}, ""); },
         {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, ' ', 0xEE}},
        {"flag on", [](RecordBuffer& r) { r.PutFlagText({0, 2}, true); },
         {'-', '1', 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
        {"flag off", [](RecordBuffer& r) { r.PutFlagText({0, 2}, false); },
         {' ', '0', 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
        {"fill", [](RecordBuffer& r) { r.Fill({3, 3}, ' '); },
         {0xEE, 0xEE, 0xEE, ' ', ' ', ' ', 0xEE, 0xEE}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes b(8, 0xEE);
        // The record writes straight into b, which is why b can be compared afterwards and must
        // outlive r.
        RecordBuffer r(b);
        c.put(r);
        EXPECT_EQ(b, c.want);
    }
}

TEST(ReadRecord, ReadsWhatIsThereAndZeroBytesPastTheEnd) {
    test::TempDir dir;
    std::string bytes;
    for (int i = 0; i < 130; ++i) bytes += static_cast<char>('A' + i % 26);
    std::string path = dir.Write("F", bytes);

    // Records are numbered from 1, so record 2 of 64 bytes starts at byte 64.
    RecordRead second = ReadRecord(path, 64, 2, 1);
    EXPECT_EQ(ToString(second.bytes), bytes.substr(64, 64));
    // This is the length of the whole file, not the number of bytes read.
    EXPECT_EQ(second.fileLength, 130);

    // Record 3 starts at byte 128 of 130; the other 62 bytes are filled with zeros.
    RecordRead third = ReadRecord(path, 64, 3, 1);  // two bytes of it are in the file
    ASSERT_EQ(third.bytes.size(), 64u);
    EXPECT_EQ(ToString(third.bytes), bytes.substr(128, 2) + std::string(62, '\0'));

    // Record 9 would start at byte 512. Reading past the end is no error, so only fileLength tells
    // a missing record from one that really holds zeros.
    RecordRead beyond = ReadRecord(path, 64, 9, 1);
    EXPECT_EQ(beyond.bytes, Bytes(64, 0));

    std::string empty = dir.Write("EMPTY", "");
    RecordRead none = ReadRecord(empty, 128, 1, 1);
    EXPECT_EQ(none.bytes, Bytes(128, 0));
    EXPECT_EQ(none.fileLength, 0);

    try {
        // An empty file reads as zeros, but a missing one throws, with the caller's location 50.
        ReadRecord(dir.File("MISSING"), 128, 1, 50);
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number, 53);
        EXPECT_EQ(e.location, 50);
    }
}

TEST(WriteRecords, ChangesTheRecordInPlaceAndKeepsEverythingElse) {
    test::TempDir dir;
    // A 144-byte drop file: the 16 bytes after the 128-byte record must survive.
    std::string drop(144, 'd');
    std::string dropPath = dir.Write("DROP", drop);
    // A user file of three 400-byte records; only the middle one is written.
    std::string users = std::string(400, '1') + std::string(400, '2') + std::string(400, '3');
    std::string usersPath = dir.Write("USERS", users);

    // The third value is the byte offset, so 400 picks the middle user record. A 0 in the fourth
    // place means writing in place, and the last value is the location to report on failure.
    std::vector<RecordWrite> writes = {
        {dropPath, Bytes(128, 'N'), 0, 0, 1},
        {usersPath, Bytes(400, 'U'), 400, 0, 2},
    };
    WriteRecords(writes);
    EXPECT_EQ(dir.Read("DROP"), std::string(128, 'N') + std::string(16, 'd'));
    EXPECT_EQ(dir.Read("USERS"), std::string(400, '1') + std::string(400, 'U') + std::string(400, '3'));
}

TEST(WriteRecords, AppendsAfterTheLastWholeRecord) {
    test::TempDir dir;
    // A log with a torn last record (130 bytes = two records and two stray bytes): the entry
    // starts at byte 128, over the stray bytes.
    std::string log = std::string(128, 'o') + "xx";
    std::string logPath = dir.Write("CALLER1", log);
    // The 64 in the fourth place makes this an append on 64-byte boundaries, and the offset is 0.
    // 130 bytes hold two whole records, so writing starts at 128.
    RecordWrite entry{logPath, ToBytes(std::string(64, 'e') + std::string(64, 'f')), 0, 64, 7};
    WriteRecords(std::span(&entry, 1));
    EXPECT_EQ(dir.Read("CALLER1"), std::string(128, 'o') + std::string(64, 'e') + std::string(64, 'f'));
    WriteRecords(std::span(&entry, 1));
    // The file was 256 bytes long after the first append, and the second adds another 128 at its
    // end.
    EXPECT_EQ(dir.Read("CALLER1").size(), 384u);

    // An append creates a log that does not exist yet.
    RecordWrite fresh{dir.File("CALLER2"), ToBytes(std::string(64, 'n')), 0, 64, 7};
    WriteRecords(std::span(&fresh, 1));
    EXPECT_EQ(dir.Read("CALLER2"), std::string(64, 'n'));
}

TEST(WriteRecords, AFileThatCannotBeOpenedStopsItBeforeAnyByteChanges) {
    test::TempDir dir;
    std::string firstPath = dir.Write("FIRST", std::string(128, 'a'));
    // The good file comes first on purpose: if files were opened and written one by one, it would
    // already be changed when the second one fails.
    std::vector<RecordWrite> writes = {
        {firstPath, Bytes(128, 'b'), 0, 0, 55},
        {dir.File("NO_SUCH_DIR/LOG"), Bytes(64, 'c'), 0, 64, 57},
    };
    try {
        WriteRecords(writes);
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number, 53);
        // The location is that of the write that failed, 57, not that of the first in the list.
        EXPECT_EQ(e.location, 57);
    }
    EXPECT_EQ(dir.Read("FIRST"), std::string(128, 'a'));
    // A drop file is not created when it has gone: only logs are.
    RecordWrite gone{dir.File("GONE"), Bytes(128, 'g'), 0, 0, 56};
    EXPECT_THROW(WriteRecords(std::span(&gone, 1)), RuntimeError);
    EXPECT_FALSE(std::filesystem::exists(dir.File("GONE")));
}

}  // namespace
}  // namespace hw
