// tribbs_sys — TRIBBS.SYS, a text file of 18 lines kept exactly as read: text fields keep
// their blanks both ways, and only the lines that say so are trimmed when converted.
// Written back with all 18 lines.
#include "kit/dropfiles/tribbs_sys.h"

#include "kit/core/numbers.h"
#include "kit/dropfiles/open_drop_file.h"
#include "kit/dropfiles/line_file.h"

namespace hw {
namespace {

using namespace lines;
using namespace lines::codec;

constexpr int16_t kReadLocation = 73;
constexpr int16_t kWriteLocation = 74;

// 2: the caller's name; the first name is what stands before its first blank.
void ReadUserName(Door& door, TextField f, std::string_view line, int16_t) {
    door.rec.*f = std::string(line);
    std::size_t blank = line.find(' ');
    if (blank != std::string_view::npos) door.rec.firstName = std::string(line.substr(0, blank));
}

// 13: the connect speed; 0 is a local caller.
void ReadSpeed(Door& door, TextField f, std::string_view line, int16_t) {
    door.rec.*f = line == "0" ? std::string("LOCAL") : std::string(line);
}
// 14: the port rate; 0 is the speed of line 13.
void ReadLockedRate(Door& door, TextField f, std::string_view line, int16_t) {
    door.rec.*f = line == "0" ? door.rec.baudText : std::string(line);
}
Written WriteRate(const Door& door, TextField f) {
    return door.rec.*f == "LOCAL" ? std::string("0") : door.rec.*f;
}

// 18: the sysop's name, which replaces the names of the door configuration file.
void ReadSysopName(Door& door, TextField f, std::string_view line, int16_t) {
    CallerRecord& rec = door.rec;
    rec.*f = Trim(line);
    std::size_t blank = (rec.*f).find(' ');
    if (blank != std::string::npos) {
        rec.sysopFirstName = (rec.*f).substr(0, blank);
        rec.sysopLastName = (rec.*f).substr(blank + 1);
    }
}

constexpr LineCodec<std::string> UserName{ReadUserName, WriteText};
constexpr LineCodec<std::string> Speed{ReadSpeed, WriteRate};
constexpr LineCodec<std::string> LockedRate{ReadLockedRate, WriteRate};
constexpr LineCodec<std::string> SysopName{ReadSysopName, WriteText};

using R = CallerRecord;
constexpr LineRow kLines[] = {
    {Int16, &R::userRecordNumber},      // 1: user record number
    {UserName, &R::userName},           // 2: caller's name
    {Text, &R::password},               // 3: password
    {Int32, &R::securityLevel},         // 4: security level
    {TrimmedText, &R::expertModeText},  // 5: expert mode
    {YesNo, &R::ansiTerminal},          // 6: colour graphics, Y or N
    {MinutesLeft, &R::minutesLeft},     // 7: minutes left
    {Text, &R::homePhone},              // 8: phone
    {Text, &R::city},                   // 9: city
    {Text, &R::birthDate},              // 10: birth date
    {Int16, &R::nodeNumber},            // 11: node number
    {Int16, &R::comPort},               // 12: port number
    {Speed, &R::baudText},              // 13: connect speed, 0 local
    {LockedRate, &R::lockedRateText},   // 14: port rate, 0 as line 13
    {Text, &R::extraText17},            // 15: (kept)
    {YesNo, &R::errorCorrected},        // 16: error-correcting, Y or N
    {Text, &R::dropBbsName},            // 17: BBS name
    {SysopName, &R::sysopName},         // 18: sysop's name
};
static_assert(std::size(kLines) == 18);

constexpr LineFormat kFormat{kLines, Trimming::Keep, kReadLocation, kWriteLocation};

}  // namespace

void ReadTribbsSys(Door& door) {
    std::string path = OpenDropFile(door, DropPathToOpen(door), kReadLocation);
    ReadFormat(door, kFormat, path);
    CallerRecord& rec = door.rec;
    rec.localDisplay = -1;
    StampLogonNow(door);
    rec.timesOn = 1;
    rec.lastCallDate = "01-01-80";
}

void WriteTribbsSys(Door& door) { WriteFormat(door, kFormat); }

}  // namespace hw
