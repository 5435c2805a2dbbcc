// pcboard_sys — PCBOARD.SYS: its table of fields, the kind 1 reader and writer.
#include "kit/dropfiles/pcboard_sys.h"

#include "kit/core/numbers.h"
#include "kit/dropfiles/binary_locations.h"
#include "kit/dropfiles/caller_log.h"
#include "kit/dropfiles/open_drop_file.h"
#include "kit/dropfiles/pcboard_dat.h"
#include "kit/dropfiles/pcboard_user_file.h"
#include "kit/dropfiles/record_table.h"

namespace hw {
namespace {

using namespace records;
using namespace records::codec;

// The uses of the record: reading (the connect step first, then the rest) and writing (the
// normal exit under either format, or the hang-up record).
constexpr Uses kConnect = 1;      // read first: whether there is a caller at all
constexpr Uses kAsDropFile = 2;   // PCBOARD.SYS as the drop file
constexpr Uses kBesideUsers = 4;  // PCBOARD.SYS under USERS.SYS
constexpr Uses kHangUp = 8;       // the hang-up record, written over the whole record
constexpr Uses kBoth = kAsDropFile | kBesideUsers;

Uses UsesOf(PcboardFields which) {
    return which == PcboardFields::All ? kAsDropFile : kBesideUsers;
}

// 9: the flag text, 1 for yes (not -1). Kept on writing.
void ReadFlagTextOne(CallerRecord& rec, Int16Member m, const RecordBuffer& b, Field f, int16_t) {
    rec.*m = b.GetFlagText(f) ? Flag{1} : Flag{0};
}

// 11: "Y" is colour (graphicsText "Y", ansiMode on); anything else none ("N", off).
void ReadGraphics(CallerRecord& rec, TextMember m, const RecordBuffer& b, Field f, int16_t) {
    bool colour = b.GetText(f) == "Y";
    rec.*m = colour ? "Y" : "N";
    rec.ansiMode = colour ? Flag{-1} : Flag{0};
}

// 18: the connect speed, trimmed and upper-cased. Kept on writing.
void ReadConnectSpeed(CallerRecord& rec, TextMember m, const RecordBuffer& b, Field f, int16_t) {
    rec.*m = Upper(b.GetTrimmed(f));
}

// 63: kilobytes in the file, bytes in the record.
void ReadKBytes(CallerRecord& rec, Int32Member m, const RecordBuffer& b, Field f, int16_t) {
    rec.*m = static_cast<int32_t>(b.GetLe16(f)) * 1024;
}
void WriteKBytes(const WriteContext& c, Int32Member m, RecordBuffer& b, Field f) {
    b.PutLe16(f, ToInt16(c.rec.*m / 1024, c.location));
}

// 80: read as it stands, written trimmed and padded.
void WriteTrimmedText(const WriteContext& c, TextMember m, RecordBuffer& b, Field f) {
    b.PutText(f, Trim(c.rec.*m));
}

// 109: the row names minutesLeft, the minutes at the start; the file gets the minutes left now.
void WriteMinutesRemaining(const WriteContext& c, Int16Member, RecordBuffer& b, Field f) {
    b.PutLe16(f, c.rec.minutesRemaining);
}

// 125: the port as one digit. Kept on writing.
void ReadDigit(CallerRecord& rec, Int16Member m, const RecordBuffer& b, Field f, int16_t location) {
    rec.*m = TextToInt16(b.GetText(f), location);
}

constexpr FieldCodec<int16_t> FlagTextOne{ReadFlagTextOne, nullptr};
constexpr FieldCodec<std::string> Graphics{ReadGraphics, WriteText};
constexpr FieldCodec<std::string> ConnectSpeed{ReadConnectSpeed, nullptr};
constexpr FieldCodec<int32_t> KBytes{ReadKBytes, WriteKBytes};
constexpr FieldCodec<std::string> TextWrittenTrimmed{ReadText, WriteTrimmedText};
constexpr FieldCodec<int16_t> MinutesLeft{ReadLe16, WriteMinutesRemaining};
constexpr FieldCodec<int16_t> Digit{ReadDigit, nullptr};

using R = CallerRecord;
constexpr Uses kNone = 0;
constexpr RecordRow kRows[] = {
    // offset, width  codec               member                read         written
    {{0, 2},    FlagText,           &R::localDisplay,     kBoth,       kBoth | kHangUp},
    {{2, 2},    FlagText,           &R::printerOn,        kBoth,       kBoth | kHangUp},
    {{4, 2},    FlagText,           &R::pageBell,         kBoth,       kBoth | kHangUp},
    {{6, 2},    FlagText,           &R::callerAlarm,      kBoth,       kBoth | kHangUp},
    {{8, 1},    TrimmedText,        &R::sysopNextFlag,    kBoth,       kBoth | kHangUp},
    // The hang-up record: everything after the sysop-next character blank.
    {{9, 119},  Blanks,             nullptr,              kNone,       kHangUp},
    {{9, 2},    FlagTextOne,        &R::errorCorrected,   kBoth,       kNone},
    {{11, 1},   Graphics,           &R::graphicsText,     kBoth,       kBoth},
    {{12, 1},   Text,               &R::nodeChatFlag,     kBoth,       kBoth},
    {{13, 5},   TrimmedText,        &R::lockedRateText,   kConnect,    kNone},
    {{18, 5},   ConnectSpeed,       &R::baudText,         kConnect,    kNone},
    {{23, 2},   Le16,               &R::userRecordNumber, kBoth,       kNone},
    {{25, 15},  TrimmedText,        &R::firstName,        kBoth,       kNone},
    {{40, 12},  TrimmedText,        &R::password,         kAsDropFile, kNone},
    {{52, 2},   Le16,               &R::logonMinute,      kBoth,       kNone},
    {{54, 2},   Le16,               &R::minutesUsed,      kAsDropFile, kBoth},
    {{56, 5},   Text,               &R::logonTimeText,    kBoth,       kNone},
    {{61, 2},   Le16,               &R::timeAllowed,      kBoth,       kNone},
    {{63, 2},   KBytes,             &R::allowedBytes,     kBoth,       kBoth},
    {{65, 1},   Text,               &R::conferenceText,   kBoth,       kNone},
    // 66-79: not used
    {{80, 4},   TextWrittenTrimmed, &R::languageText,     kAsDropFile, kAsDropFile},
    {{84, 25},  TrimmedText,        &R::userName,         kAsDropFile, kNone},
    {{109, 2},  MinutesLeft,        &R::minutesLeft,      kBoth,       kBoth},
    {{111, 1},  Byte,               &R::nodeNumber,       kBoth,       kNone},
    // 112-124: not used
    {{125, 1},  Digit,              &R::comPort,          kBoth,       kNone},
    // 126-127: not used
};
static_assert(TableFits(kRows, kPcboardSysLength));

}  // namespace

void EndWithoutCaller() { throw DoorEnded{0}; }

bool TakeConnectSpeed(CallerRecord& rec, RecordBuffer& pcb) {
    DecodeRecord(rec, kRows, pcb, kConnect, loc::kPcboardSysRead);
    return !rec.baudText.empty();
}

void TakePcboardFields(CallerRecord& rec, RecordBuffer& pcb, PcboardFields which) {
    DecodeRecord(rec, kRows, pcb, UsesOf(which), loc::kPcboardSysRead);
}

std::vector<uint8_t> BuildPcboardExitRecord(const Door& door, PcboardFields which) {
    return EncodeRecord(door.drop.pcboardSys, kPcboardSysLength, kRows,
                        {door.rec, LocalTime{}, loc::kPcboardSysWrite}, UsesOf(which));
}

std::vector<uint8_t> BuildPcboardHangUpRecord(const Door& door) {
    return EncodeRecord({}, kPcboardSysLength, kRows,
                        {door.rec, LocalTime{}, loc::kPcboardSysWrite}, kHangUp);
}

void ReadPcboardSys(Door& door) {
    CallerRecord& rec = door.rec;
    rec.dropFileKind = static_cast<int16_t>(DropFileKind::PcboardSys);
    std::string onDisk = OpenDropFile(door, DropPathToOpen(door), loc::kPcboardSysRead);
    RecordRead r = ReadRecord(onDisk, kPcboardSysLength, 1, loc::kPcboardSysRead);
    door.drop.openedPath = onDisk;
    door.drop.pcboardSysPath = onDisk;
    door.drop.pcboardSys = std::move(r.bytes);
    RecordBuffer pcb(door.drop.pcboardSys);
    if (!TakeConnectSpeed(rec, pcb)) EndWithoutCaller();
    TakePcboardFields(rec, pcb, PcboardFields::All);
    ReadPcboardDat(door, onDisk);
    ReadUserRecord(door, UserFields::All);
}

void WritePcboardSys(Door& door) {
    const CallerRecord& rec = door.rec;
    const bool hangUp = rec.hangUpAfterExit != 0;
    std::vector<RecordWrite> writes;
    writes.push_back({door.drop.userFilePath, BuildUserRecord(door), door.drop.userRecordOffset, 0,
                      loc::kUserFileWrite});
    writes.push_back({door.drop.pcboardSysPath,
                      hangUp ? BuildPcboardHangUpRecord(door)
                             : BuildPcboardExitRecord(door, PcboardFields::All),
                      0, 0, loc::kPcboardSysWrite});
    if (hangUp) writes.push_back(CallerLogWrite(rec, door.clock.Local(), door.env));
    WriteRecords(writes);
    door.drop.userRecord = writes[0].bytes;
    door.drop.pcboardSys = writes[1].bytes;
}

}  // namespace hw
