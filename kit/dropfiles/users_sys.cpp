// users_sys — USERS.SYS: its table of fields, day numbers, the kind 2 reader and writer.
#include "kit/dropfiles/users_sys.h"

#include "kit/core/files.h"
#include "kit/core/hngwrk.h"
#include "kit/core/numbers.h"
#include "kit/core/time_text.h"
#include "kit/dropfiles/binary_locations.h"
#include "kit/dropfiles/caller_log.h"
#include "kit/dropfiles/open_drop_file.h"
#include "kit/dropfiles/pcboard_dat.h"
#include "kit/dropfiles/pcboard_sys.h"
#include "kit/dropfiles/pcboard_user_file.h"
#include "kit/dropfiles/record_table.h"

namespace hw {
namespace {

using namespace records;
using namespace records::codec;

// The uses of the block: every version's fields, the alias of the longer block, and the
// field only the exit that hangs up writes.
constexpr Uses kBlock = 1;
constexpr Uses kAlias = 2;   // version 1500 and later
constexpr Uses kHangUp = 4;  // written only when the door hangs up
constexpr Uses kNone = 0;

constexpr int32_t kDaysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

bool HasAlias(int16_t version) { return version >= kUsersSysAliasVersion; }

// The block of a version: 258 bytes, 285 with the alias.
size_t BlockLength(int16_t version) {
    return HasAlias(version) ? kUsersSysLongBlock : kUsersSysShortBlock;
}

Uses BlockUses(int16_t version) { return HasAlias(version) ? kBlock | kAlias : kBlock; }

// 39: the byte 1, whatever was there (no member).
void WriteOne(const WriteContext&, Int16Member, RecordBuffer& b, Field f) { b.PutByte(f, 1); }

// 132: today's day number (no member).
void WriteToday(const WriteContext& c, Int16Member, RecordBuffer& b, Field f) {
    b.PutLe16(f, DayNumber(c.now.year, c.now.month, c.now.day));
}

// 134: the time of the write-back as HH:MM, blank-padded (no member).
void WriteTimeNow(const WriteContext& c, TextMember, RecordBuffer& b, Field f) {
    b.PutText(f, HourMinuteText(c.now));
}

// 140: the byte 1 is expert mode "Y", anything else "N". Kept on writing.
void ReadExpertByte(CallerRecord& rec, TextMember m, const RecordBuffer& b, Field f, int16_t) {
    rec.*m = b.GetByte(f) == 1 ? "Y" : "N";
}

// 220: the minutes used today before the call, the sysop's adjustment, and with a hang-up
// the minutes of this call; error 6 when the sum does not fit.
void WriteMinutesUsedToday(const WriteContext& c, Int16Member m, RecordBuffer& b, Field f) {
    const CallerRecord& rec = c.rec;
    int32_t used = rec.sysopTimeAdjust + rec.*m + (rec.hangUpAfterExit != 0 ? rec.minutesUsed : 0);
    b.PutLe16(f, ToInt16(used, c.location));
}

// 222: the day number of the expiration date (YYMMDD). Not read.
void WriteExpirationDay(const WriteContext& c, TextMember m, RecordBuffer& b, Field f) {
    b.PutLe16(f, YymmddDayNumber(c.rec.*m));
}

// 258-284: the marker, then the alias. A marker "0" means no alias.
constexpr Field AliasText(Field f) { return {f.offset + 1, f.size - 1}; }
void ReadAlias(CallerRecord& rec, TextMember m, const RecordBuffer& b, Field f, int16_t) {
    rec.*m = b.GetText({f.offset, 1}) != "0" ? b.GetZeroPadded(AliasText(f)) : std::string();
}
void WriteAlias(const WriteContext& c, TextMember m, RecordBuffer& b, Field f) {
    b.PutText(AliasText(f), c.rec.*m);
}

constexpr FieldCodec<int16_t> One{nullptr, WriteOne};
constexpr FieldCodec<int16_t> Today{nullptr, WriteToday};
constexpr FieldCodec<std::string> TimeNow{nullptr, WriteTimeNow};
constexpr FieldCodec<std::string> ExpertByte{ReadExpertByte, nullptr};
constexpr FieldCodec<int16_t> MinutesUsedToday{ReadLe16, WriteMinutesUsedToday};
constexpr FieldCodec<std::string> ExpirationDay{nullptr, WriteExpirationDay};
constexpr FieldCodec<std::string> Alias{ReadAlias, WriteAlias};

constexpr Field kVersion{0, 2};

using R = CallerRecord;
constexpr RecordRow kRows[] = {
    // offset, width  codec             member                     read     written
    {kVersion,  Le16,             &R::usersSysVersion,       kBlock,  kNone},
    {{39, 1},   One,              nullptr,                   kNone,   kBlock},   // updated mark
    {{40, 26},  ZeroPaddedText,   &R::userName,              kBlock,  kNone},
    {{66, 25},  ZeroPaddedText,   &R::city,                  kBlock,  kNone},
    {{91, 13},  ZeroPaddedText,   &R::password,              kBlock,  kNone},
    {{104, 14}, TrimmedText,      &R::dataPhone,             kBlock,  kNone},
    {{118, 14}, TrimmedText,      &R::homePhone,             kBlock,  kNone},
    {{132, 2},  Today,            nullptr,                   kNone,   kHangUp},  // last call day
    {{134, 6},  TimeNow,          nullptr,                   kNone,   kBlock},   // last call time
    {{140, 1},  ExpertByte,       &R::expertModeText,        kBlock,  kNone},
    {{141, 1},  Text,             &R::defaultProtocol,       kBlock,  kBlock},
    {{145, 2},  Le16Low,          &R::securityLevel,         kBlock,  kBlock},
    {{147, 2},  Le16,             &R::timesOn,               kBlock,  kNone},
    {{149, 1},  Byte,             &R::pageLength,            kBlock,  kBlock},
    {{150, 2},  Le16Low,          &R::uploadCount,           kBlock,  kBlock},
    {{152, 2},  Le16Low,          &R::downloadCount,         kBlock,  kBlock},
    {{154, 4},  Le32,             &R::bytesDownloadedToday,  kBlock,  kBlock},
    {{158, 31}, ZeroPaddedText,   &R::userComment,           kBlock,  kNone},
    {{220, 2},  MinutesUsedToday, &R::minutesUsedToday,      kBlock,  kBlock},
    {{222, 2},  ExpirationDay,    &R::expirationDate,        kNone,   kBlock},
    // 224-225: not used
    {{226, 2},  Le16,             &R::extraNumber7,          kBlock,  kBlock},
    {{228, 4},  Le32,             &R::extraNumber10,         kBlock,  kBlock},
    {{232, 4},  Le32,             &R::extraNumber11,         kBlock,  kBlock},
    {{236, 1},  Byte,             &R::extraNumber3,          kBlock,  kBlock},
    // 250-253: not used
    {{254, 4},  Le32,             &R::messagesLeft,          kBlock,  kNone},
    {{258, 27}, Alias,            &R::aliasName,             kAlias,  kAlias},
};
static_assert(TableFits(kRows, kUsersSysLongBlock));

// The path with its last nine characters (USERS.SYS) replaced by name.
std::string Beside(std::string_view usersSys, std::string_view name) {
    std::string p(usersSys.substr(0, usersSys.size() >= 9 ? usersSys.size() - 9 : 0));
    return p + std::string(name);
}

// Bell, the message where the kit shows its drop-file messages, four seconds, and the end.
[[noreturn]] void ShortPcboardSys(Door& door) {
    door.console.Bell();
    door.console.SetAttr(PcAttr(12, 0));
    door.console.SetCursor(19, 20);
    door.console.Write("Error reading PCBOARD.SYS");
    door.console.Present();
    WaitSeconds(door, 4);
    throw DoorEnded{0};
}

}  // namespace

int16_t DayNumber(int32_t year, int32_t month, int32_t day) {
    int32_t p = year * 36525;
    if (p % 100 == 0 && month < 3) p -= 1;
    p = (p - 69397500) / 100;
    p += day;
    if (month >= 1 && month <= 12) p += kDaysBeforeMonth[month - 1];
    return static_cast<int16_t>(p);  // low 16 bits
}

int16_t YymmddDayNumber(std::string_view t) {
    auto part = [&](size_t at) {
        return at < t.size() ? static_cast<int32_t>(RoundHalfEven(NumericValue(t.substr(at, 2))))
                             : 0;
    };
    int32_t yy = part(0), mm = part(2), dd = part(4);
    // Six-digit dates carry no century; dates of this century must not be counted as the
    // last one's (an expiration in 2025 is not one in 1925).
    bool realDate = mm >= 1 && mm <= 12 && dd >= 1 && dd <= 31;
    int32_t year = (realDate && yy < 80 ? 2000 : 1900) + yy;
    return DayNumber(year, mm, dd);
}

std::vector<uint8_t> BuildUsersSysBlock(const Door& door, const LocalTime& now) {
    const CallerRecord& rec = door.rec;
    const Uses uses = BlockUses(rec.usersSysVersion) | (rec.hangUpAfterExit != 0 ? kHangUp : kNone);
    return EncodeRecord(door.drop.usersSys, BlockLength(rec.usersSysVersion), kRows,
                        {rec, now, loc::kUsersSysWrite}, uses);
}

void ReadUsersSys(Door& door) {
    CallerRecord& rec = door.rec;
    rec.dropFileKind = static_cast<int16_t>(DropFileKind::UsersSys);
    std::string usersOnDisk = ResolvePath(DropPathToOpen(door));
    std::string pcbOnDisk = ResolvePath(Beside(usersOnDisk, "PCBOARD.SYS"));

    RecordRead pcb = ReadRecord(pcbOnDisk, kPcboardSysLength, 1, loc::kPcboardSysBesideUsers);
    if (pcb.fileLength < static_cast<int64_t>(kPcboardSysLength)) ShortPcboardSys(door);
    door.drop.pcboardSysPath = pcbOnDisk;
    door.drop.pcboardSys = std::move(pcb.bytes);
    RecordBuffer p(door.drop.pcboardSys);
    if (!TakeConnectSpeed(rec, p)) EndWithoutCaller();
    TakePcboardFields(rec, p, PcboardFields::BesideUsers);

    ReadPcboardDat(door, usersOnDisk);
    ReadUserRecord(door, UserFields::Dates);

    // One read of the longer block; a version below 1500 keeps only its 258 bytes, so the
    // write-back never touches what follows them.
    RecordRead u = ReadRecord(usersOnDisk, kUsersSysLongBlock, 1, loc::kUsersSysRead);
    door.drop.openedPath = usersOnDisk;
    door.drop.usersSys = std::move(u.bytes);
    const int16_t version = RecordBuffer(door.drop.usersSys).GetLe16(kVersion);
    door.drop.usersSys.resize(BlockLength(version));
    DecodeRecord(rec, kRows, RecordBuffer(door.drop.usersSys), BlockUses(version),
                 loc::kUsersSysRead);
}

void WriteUsersSys(Door& door) {
    const CallerRecord& rec = door.rec;
    const bool hangUp = rec.hangUpAfterExit != 0;
    LocalTime now = door.clock.Local();
    std::vector<RecordWrite> writes;
    writes.push_back({door.drop.userFilePath, BuildUserRecord(door), door.drop.userRecordOffset, 0,
                      loc::kUserFileWrite});
    writes.push_back({door.drop.pcboardSysPath,
                      hangUp ? BuildPcboardHangUpRecord(door)
                             : BuildPcboardExitRecord(door, PcboardFields::BesideUsers),
                      0, 0, loc::kPcboardSysWrite});
    if (hangUp && rec.localMode == 0) writes.push_back(CallerLogWrite(rec, now, door.env));
    writes.push_back({door.drop.openedPath, BuildUsersSysBlock(door, now), 0, 0,
                      loc::kUsersSysWrite});
    WriteRecords(writes);
    door.drop.userRecord = writes[0].bytes;
    door.drop.pcboardSys = writes[1].bytes;
    door.drop.usersSys = writes.back().bytes;
}

}  // namespace hw
