// door_sys — DOOR.SYS, a text file of up to 52 lines, one value per line, read trimmed.
// "Y"/"N" lines are switches; numbers are decimal. Written back whole: lines 1-32 always,
// line 33 only when set and lines 34-52 only after it, line 34 likewise for 35-52.
#include "kit/dropfiles/door_sys.h"

#include "kit/core/hngwrk.h"
#include "kit/core/numbers.h"
#include "kit/dropfiles/open_drop_file.h"
#include "kit/dropfiles/line_file.h"

namespace hw {
namespace {

using namespace lines;
using namespace lines::codec;

constexpr int16_t kReadLocation = 30;
constexpr int16_t kWriteLocation = 31;

// 1: the port as the BBS names it; "LOCAL" in any case stands for no port.
void ReadPortLine(Door& door, TextField f, std::string_view line, int16_t) {
    door.rec.*f = Upper(line) == "LOCAL" ? std::string("COM0:") : std::string(line);
}

// 2: the connect rate, then the port test of line 1, which may make the door local.
void ReadConnectRate(Door& door, TextField f, std::string_view line, int16_t location) {
    door.rec.*f = std::string(line);
    door.rec.baudText = std::string(line);
    ApplyPortNumber(door.rec, location);
}

// 17: MM?DD?YY or MM?DD?YYYY becomes MM-DD-YY. A text too short to be such a date is kept
// as it stands, so that rewriting the file does not mangle it a little more each time.
void ReadCallDate(Door& door, TextField f, std::string_view line, int16_t) {
    if (line.size() < 8) {
        door.rec.*f = std::string(line);
        return;
    }
    door.rec.*f = std::string(line.substr(0, 2)) + "-" + std::string(line.substr(3, 2)) + "-" +
                  std::string(line.substr(line.size() - 2));
}

// 20: graphics mode, kept upper-cased; GR and RIP mean colour.
void ReadGraphics(Door& door, TextField f, std::string_view line, int16_t) {
    door.rec.*f = Upper(line);
    door.rec.ansiMode = (door.rec.*f == "GR" || door.rec.*f == "RIP") ? Flag{-1} : Flag{0};
}

// 24: written without leading blanks.
Written WriteLeftTrimmed(const Door& door, TextField f) {
    const std::string& s = door.rec.*f;
    std::size_t b = s.find_first_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b);
}

// 44: HH:MM of this call and its minute of day.
void ReadLogonTime(Door& door, TextField f, std::string_view line, int16_t) {
    door.rec.*f = std::string(line);
    door.rec.logonMinute = MinuteOfDay(line);
}

constexpr LineCodec<std::string> PortLine{ReadPortLine, WriteText};
constexpr LineCodec<std::string> ConnectRate{ReadConnectRate, WriteText};
constexpr LineCodec<std::string> CallDate{ReadCallDate, WriteText};
constexpr LineCodec<std::string> Graphics{ReadGraphics, WriteText};
constexpr LineCodec<std::string> LeftTrimmedText{ReadText, WriteLeftTrimmed};
constexpr LineCodec<std::string> LogonTime{ReadLogonTime, WriteText};

using R = CallerRecord;
constexpr LineRow kLines[] = {
    {PortLine, &R::comPortText},            // 1: COM1: ... COM15:, COM0: or LOCAL
    {ConnectRate, &R::connectRateLine},     // 2: connect rate; also baudText
    {Int16, &R::dataBits},                  // 3: data bits
    {Int16, &R::nodeNumber},                // 4: node number
    {Text, &R::lockedRateText},             // 5: port (DTE) rate
    {YesNo, &R::localDisplay},              // 6: screen display on
    {YesNo, &R::printerOn},                 // 7: printer on
    {YesNo, &R::pageBell},                  // 8: page bell
    {YesNo, &R::callerAlarm},               // 9: caller alarm
    {Text, &R::userName},                   // 10: caller's full name
    {Text, &R::city},                       // 11: city
    {Text, &R::homePhone},                  // 12: home phone
    {Text, &R::dataPhone},                  // 13: data phone
    {Text, &R::password},                   // 14: password
    {Int32, &R::securityLevel},             // 15: security level
    {Int16, &R::timesOn},                   // 16: times on
    {CallDate, &R::lastCallDate},           // 17: last call date
    {Text, &R::secondsLeftText},            // 18: seconds left
    {MinutesLeft, &R::minutesLeft},         // 19: minutes left
    {Graphics, &R::graphicsText},           // 20: GR, RIP, NG
    {Int16, &R::pageLength},                // 21: page length
    {Text, &R::expertModeText},             // 22: expert mode
    {Text, &R::conferencesText},            // 23: conferences registered in
    {LeftTrimmedText, &R::conferenceText},  // 24: conference entered from
    {Text, &R::expirationDate},             // 25: expiration date
    {Int16, &R::userRecordNumber},          // 26: user record number
    {Text, &R::defaultProtocol},            // 27: default protocol
    {Int32, &R::uploadCount},               // 28: uploads
    {Int32, &R::downloadCount},             // 29: downloads
    {Int32, &R::dailyDownloadK},            // 30: K downloaded today
    {Int32, &R::maxDailyDownloadK},         // 31: daily K limit
    {Text, &R::birthDate},                  // 32: birth date
    {TextEndIfEmpty, &R::mainDirPath},      // 33: main directory
    {TextEndIfEmpty, &R::genDirPath},       // 34: GEN directory
    {Text, &R::dropSysopName},              // 35: sysop's name
    {Text, &R::aliasName},                  // 36: caller's alias
    {Text, &R::eventTimeText},              // 37: event time
    {YesNoOne, &R::errorCorrected},         // 38: error-correcting connection
    {Text, &R::ansiSupportedText},          // 39: ANSI supported
    {Text, &R::recordLockingText},          // 40: record locking
    {Int16, &R::defaultColor},              // 41: default colour
    {Int16, &R::timeCreditMinutes},         // 42: time credit, minutes
    {Text, &R::lastScanDate},               // 43: last new-files scan
    {LogonTime, &R::logonTimeText},         // 44: time of this call
    {Text, &R::lastCallTimeText},           // 45: time of the last call
    {Int32, &R::maxDailyFiles},             // 46: daily file limit
    {Int32, &R::filesDownloadedToday},      // 47: files downloaded today
    {Int32, &R::uploadKTotal},              // 48: K uploaded
    {Int32, &R::downloadKTotal},            // 49: K downloaded
    {Text, &R::userComment},                // 50: user comment
    {Int16, &R::doorsOpened},               // 51: doors opened
    {Int32, &R::messagesLeft},              // 52: messages left
};
static_assert(std::size(kLines) == 52);

constexpr LineFormat kFormat{kLines, Trimming::Blanks, kReadLocation, kWriteLocation};

}  // namespace

void ReadDoorSys(Door& door) {
    std::string path = OpenDropFile(door, DropPathToOpen(door), kReadLocation);
    ReadFormat(door, kFormat, path);
    if (door.rec.logonTimeText.empty()) StampLogonNow(door);
}

void WriteDoorSys(Door& door) { WriteFormat(door, kFormat); }

std::string DoorSysText(const Door& door) { return EncodeLines(door, kLines, "\r\n", Trimming::Blanks); }

}  // namespace hw
