// users_sys — USERS.SYS: fields by offset, day numbers, the kind 2 reader and writer.
#include "kit/dropfiles/users_sys.h"

#include <cstdio>

#include "kit/core/files.h"
#include "kit/core/hngwrk.h"
#include "kit/core/numbers.h"
#include "kit/core/time_text.h"
#include "kit/dropfiles/binary_locations.h"
#include "kit/dropfiles/caller_log.h"
#include "kit/dropfiles/getsys.h"
#include "kit/dropfiles/pcboard_dat.h"
#include "kit/dropfiles/pcboard_sys.h"
#include "kit/dropfiles/pcboard_user_file.h"
#include "kit/dropfiles/record_buffer.h"

namespace hw {
namespace {

constexpr Field kVersion{0, 2};
constexpr Field kUpdatedMark{39, 1};
constexpr Field kUserName{40, 26};
constexpr Field kCity{66, 25};
constexpr Field kPassword{91, 13};
constexpr Field kDataPhone{104, 14};
constexpr Field kHomePhone{118, 14};
constexpr Field kLastOnDay{132, 2};
constexpr Field kLastOnTime{134, 6};
constexpr Field kExpertMode{140, 1};
constexpr Field kDefaultProtocol{141, 1};
constexpr Field kSecurityLevel{145, 2};
constexpr Field kTimesOn{147, 2};
constexpr Field kPageLength{149, 1};
constexpr Field kUploadCount{150, 2};
constexpr Field kDownloadCount{152, 2};
constexpr Field kBytesDownloadedToday{154, 4};
constexpr Field kUserComment{158, 31};
constexpr Field kMinutesUsedToday{220, 2};
constexpr Field kExpirationDay{222, 2};
constexpr Field kExtraNumber7{226, 2};
constexpr Field kExtraNumber10{228, 4};
constexpr Field kExtraNumber11{232, 4};
constexpr Field kExtraNumber3{236, 1};
constexpr Field kMessagesLeft{254, 4};
// Version 1500 and later only.
constexpr Field kAliasMarker{258, 1};
constexpr Field kAlias{259, 26};

constexpr Field kShortBlockFields[] = {
    kVersion,         kUpdatedMark,   kUserName,      kCity,          kPassword,
    kDataPhone,       kHomePhone,     kLastOnDay,     kLastOnTime,    kExpertMode,
    kDefaultProtocol, kSecurityLevel, kTimesOn,       kPageLength,    kUploadCount,
    kDownloadCount,   kBytesDownloadedToday, kUserComment, kMinutesUsedToday, kExpirationDay,
    kExtraNumber7,    kExtraNumber10, kExtraNumber11, kExtraNumber3,  kMessagesLeft};
constexpr Field kLongBlockFields[] = {kAliasMarker, kAlias};
static_assert(FieldsFit(kShortBlockFields, kUsersSysShortBlock));
static_assert(FieldsFit(kLongBlockFields, kUsersSysLongBlock));

constexpr int32_t kDaysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

bool HasAlias(int16_t version) { return version >= kUsersSysAliasVersion; }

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

void TakeBlockFields(CallerRecord& rec, RecordBuffer& b) {
    rec.usersSysVersion = b.GetLe16(kVersion);
    rec.userName = b.GetZeroPadded(kUserName);
    rec.city = b.GetZeroPadded(kCity);
    rec.password = b.GetZeroPadded(kPassword);
    rec.dataPhone = b.GetTrimmed(kDataPhone);
    rec.homePhone = b.GetTrimmed(kHomePhone);
    rec.expertModeText = b.GetByte(kExpertMode) == 1 ? "Y" : "N";
    rec.defaultProtocol = b.GetText(kDefaultProtocol);
    rec.securityLevel = b.GetLe16(kSecurityLevel);
    rec.timesOn = b.GetLe16(kTimesOn);
    rec.pageLength = b.GetByte(kPageLength);
    rec.uploadCount = b.GetLe16(kUploadCount);
    rec.downloadCount = b.GetLe16(kDownloadCount);
    rec.bytesDownloadedToday = b.GetLe32(kBytesDownloadedToday);
    rec.userComment = b.GetZeroPadded(kUserComment);
    rec.minutesUsedToday = b.GetLe16(kMinutesUsedToday);
    rec.extraNumber7 = b.GetLe16(kExtraNumber7);
    rec.extraNumber10 = b.GetLe32(kExtraNumber10);
    rec.extraNumber11 = b.GetLe32(kExtraNumber11);
    rec.extraNumber3 = b.GetByte(kExtraNumber3);
    rec.messagesLeft = b.GetLe32(kMessagesLeft);
    if (HasAlias(rec.usersSysVersion))
        rec.aliasName = b.GetText(kAliasMarker) != "0" ? b.GetZeroPadded(kAlias) : std::string();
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
    const bool hangUp = rec.hangUpAfterExit != 0;
    std::vector<uint8_t> block = door.drop.usersSys;
    block.resize(HasAlias(rec.usersSysVersion) ? kUsersSysLongBlock : kUsersSysShortBlock, 0);
    RecordBuffer b(block);
    b.PutByte(kPageLength, ByteValue(rec.pageLength, loc::kUsersSysWrite));
    b.PutByte(kExtraNumber3, ByteValue(rec.extraNumber3, loc::kUsersSysWrite));
    int32_t usedToday = rec.sysopTimeAdjust + rec.minutesUsedToday + (hangUp ? rec.minutesUsed : 0);
    b.PutLe16(kMinutesUsedToday, ToInt16(usedToday, loc::kUsersSysWrite));

    b.PutByte(kUpdatedMark, 1);
    b.PutText(kLastOnTime, HourMinuteText(now));
    b.PutText(kDefaultProtocol, rec.defaultProtocol);
    b.PutLe16(kSecurityLevel, static_cast<int16_t>(rec.securityLevel));  // low 16 bits
    b.PutLe16(kUploadCount, static_cast<int16_t>(rec.uploadCount));
    b.PutLe16(kDownloadCount, static_cast<int16_t>(rec.downloadCount));
    b.PutLe32(kBytesDownloadedToday, rec.bytesDownloadedToday);
    if (HasAlias(rec.usersSysVersion)) b.PutText(kAlias, rec.aliasName);
    if (hangUp) b.PutLe16(kLastOnDay, DayNumber(now.year, now.month, now.day));
    b.PutLe16(kExpirationDay, YymmddDayNumber(rec.expirationDate));
    b.PutLe16(kExtraNumber7, rec.extraNumber7);
    b.PutLe32(kExtraNumber10, rec.extraNumber10);
    b.PutLe32(kExtraNumber11, rec.extraNumber11);
    return block;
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
    RecordBuffer versionOnly(door.drop.usersSys);
    if (!HasAlias(versionOnly.GetLe16(kVersion))) door.drop.usersSys.resize(kUsersSysShortBlock);
    RecordBuffer b(door.drop.usersSys);
    TakeBlockFields(rec, b);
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
