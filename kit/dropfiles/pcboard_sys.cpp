// pcboard_sys — PCBOARD.SYS: fields by offset, the kind 1 reader and writer.
#include "kit/dropfiles/pcboard_sys.h"

#include "kit/core/numbers.h"
#include "kit/dropfiles/binary_locations.h"
#include "kit/dropfiles/caller_log.h"
#include "kit/dropfiles/getsys.h"
#include "kit/dropfiles/pcboard_dat.h"
#include "kit/dropfiles/pcboard_user_file.h"

namespace hw {
namespace {

constexpr Field kLocalDisplay{0, 2};
constexpr Field kPrinterOn{2, 2};
constexpr Field kPageBell{4, 2};
constexpr Field kCallerAlarm{6, 2};
constexpr Field kSysopNext{8, 1};
constexpr Field kErrorCorrected{9, 2};
constexpr Field kGraphics{11, 1};
constexpr Field kNodeChat{12, 1};
constexpr Field kLockedRate{13, 5};
constexpr Field kConnectSpeed{18, 5};
constexpr Field kUserRecordNumber{23, 2};
constexpr Field kFirstName{25, 15};
constexpr Field kPassword{40, 12};
constexpr Field kLogonMinute{52, 2};
constexpr Field kMinutesUsed{54, 2};
constexpr Field kLogonTime{56, 5};
constexpr Field kTimeAllowed{61, 2};
constexpr Field kAllowedK{63, 2};
constexpr Field kConference{65, 1};
constexpr Field kLanguage{80, 4};
constexpr Field kUserName{84, 25};
constexpr Field kMinutesLeft{109, 2};
constexpr Field kNodeNumber{111, 1};
constexpr Field kComPort{125, 1};
// Everything after the sysop-next character, blanked in the hang-up record.
constexpr Field kAfterSysopNext{9, 119};

constexpr Field kAllFields[] = {kLocalDisplay, kPrinterOn,  kPageBell,     kCallerAlarm,
                                kSysopNext,    kErrorCorrected, kGraphics, kNodeChat,
                                kLockedRate,   kConnectSpeed, kUserRecordNumber, kFirstName,
                                kPassword,     kLogonMinute, kMinutesUsed, kLogonTime,
                                kTimeAllowed,  kAllowedK,   kConference,   kLanguage,
                                kUserName,     kMinutesLeft, kNodeNumber,  kComPort,
                                kAfterSysopNext};
static_assert(FieldsFit(kAllFields, kPcboardSysLength));

void PutSwitches(RecordBuffer& b, const CallerRecord& rec) {
    b.PutFlagText(kLocalDisplay, rec.localDisplay != 0);
    b.PutFlagText(kPrinterOn, rec.printerOn != 0);
    b.PutFlagText(kPageBell, rec.pageBell != 0);
    b.PutFlagText(kCallerAlarm, rec.callerAlarm != 0);
    b.PutText(kSysopNext, rec.sysopNextFlag);
}

}  // namespace

void EndWithoutCaller() { throw DoorEnded{0}; }

bool TakeConnectSpeed(CallerRecord& rec, RecordBuffer& pcb) {
    rec.baudText = Upper(pcb.GetTrimmed(kConnectSpeed));
    rec.lockedRateText = pcb.GetTrimmed(kLockedRate);
    return !rec.baudText.empty();
}

void TakePcboardFields(CallerRecord& rec, RecordBuffer& pcb, PcboardFields which) {
    const bool all = which == PcboardFields::All;
    rec.localDisplay = pcb.GetFlagText(kLocalDisplay) ? -1 : 0;
    rec.printerOn = pcb.GetFlagText(kPrinterOn) ? -1 : 0;
    rec.pageBell = pcb.GetFlagText(kPageBell) ? -1 : 0;
    rec.callerAlarm = pcb.GetFlagText(kCallerAlarm) ? -1 : 0;
    rec.sysopNextFlag = pcb.GetTrimmed(kSysopNext);
    rec.errorCorrected = pcb.GetFlagText(kErrorCorrected) ? 1 : 0;
    bool colour = pcb.GetText(kGraphics) == "Y";
    rec.graphicsText = colour ? "Y" : "N";
    rec.ansiMode = colour ? -1 : 0;
    rec.nodeChatFlag = pcb.GetText(kNodeChat);
    rec.userRecordNumber = pcb.GetLe16(kUserRecordNumber);
    rec.firstName = pcb.GetTrimmed(kFirstName);
    if (all) rec.password = pcb.GetTrimmed(kPassword);
    rec.logonMinute = pcb.GetLe16(kLogonMinute);
    if (all) rec.minutesUsed = pcb.GetLe16(kMinutesUsed);
    rec.logonTimeText = pcb.GetText(kLogonTime);
    rec.timeAllowed = pcb.GetLe16(kTimeAllowed);
    rec.allowedBytes = static_cast<int32_t>(pcb.GetLe16(kAllowedK)) * 1024;
    rec.conferenceText = pcb.GetText(kConference);
    if (all) rec.languageText = pcb.GetText(kLanguage);
    if (all) rec.userName = pcb.GetTrimmed(kUserName);
    rec.minutesLeft = pcb.GetLe16(kMinutesLeft);
    rec.nodeNumber = pcb.GetByte(kNodeNumber);
    rec.comPort = TextToInt16(pcb.GetText(kComPort), loc::kPcboardSysRead);
}

std::vector<uint8_t> BuildPcboardExitRecord(const Door& door, PcboardFields which) {
    const CallerRecord& rec = door.rec;
    std::vector<uint8_t> image = door.drop.pcboardSys;
    image.resize(kPcboardSysLength, 0);
    RecordBuffer b(image);
    PutSwitches(b, rec);
    b.PutText(kGraphics, rec.graphicsText);
    b.PutText(kNodeChat, rec.nodeChatFlag);
    b.PutLe16(kMinutesUsed, rec.minutesUsed);
    b.PutLe16(kAllowedK, ToInt16(rec.allowedBytes / 1024, loc::kPcboardSysWrite));
    if (which == PcboardFields::All) b.PutText(kLanguage, Trim(rec.languageText));
    b.PutLe16(kMinutesLeft, rec.minutesRemaining);
    return image;
}

std::vector<uint8_t> BuildPcboardHangUpRecord(const Door& door) {
    std::vector<uint8_t> image(kPcboardSysLength, 0);
    RecordBuffer b(image);
    PutSwitches(b, door.rec);
    b.Fill(kAfterSysopNext, ' ');
    return image;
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
