// chain_txt — CHAIN.TXT, a text file of one value per line, read trimmed: user number, alias,
// real name, callsign, age, gender, gold, last on, screen columns and rows, security level,
// co-sysop, sysop, ANSI, remote, seconds left, text-files and data directories, log file,
// baud, com port, BBS name, sysop name, logon time, seconds on, upload and download figures,
// parity, com baud, network node; hosts write 30 to 37 lines, LF or CR LF. A line a host
// left out is empty, and numbers follow the kit's number rules (text where a number
// belongs reads as 0).
#include "kit/dropfiles/chain_txt.h"

#include <cmath>

#include "kit/core/numbers.h"
#include "kit/core/hngwrk.h"
#include "kit/core/time_text.h"
#include "kit/dropfiles/open_drop_file.h"
#include "kit/dropfiles/line_file.h"

namespace hw {
namespace {

using namespace lines;
using namespace lines::codec;

constexpr int16_t kReadLocation = 78;

// 14: 1 is ANSI colour; graphicsText keeps the DOOR.SYS words for what was chosen.
void ReadAnsi(Door& door, TextField f, std::string_view line, int16_t) {
    const bool colour = ClampToInt16(line) == 1;
    door.rec.*f = colour ? "GR" : "NG";
    door.rec.ansiMode = colour ? Flag{-1} : Flag{0};
}

// 16: seconds left, as whole minutes rounded down.
void ReadSecondsLeft(Door& door, Int16Field f, std::string_view line, int16_t) {
    door.rec.secondsLeftText = std::string(line);
    door.rec.*f = ClampedInt16(std::floor(NumericValue(line) / 60));
}

// 20: the caller's speed; 0 is a local caller.
void ReadBaud(Door& door, TextField f, std::string_view line, int16_t) {
    door.rec.*f = NumericValue(line) == 0 ? std::string("LOCAL") : std::string(line);
}

// 24: the logon time in seconds since midnight.
void ReadLogonSeconds(Door& door, Int32Field f, std::string_view line, int16_t) {
    CallerRecord& rec = door.rec;
    rec.*f = ClampToInt32(line);
    const int32_t seconds = rec.*f >= 0 && rec.*f < 86400 ? rec.*f : 0;
    LocalTime t;
    t.hour = seconds / 3600;
    t.minute = seconds / 60 % 60;
    rec.logonTimeText = HourMinuteText(t);
    rec.logonMinute = MinuteOfDay(rec.logonTimeText);
}

constexpr LineCodec<std::string> Ansi{ReadAnsi, WriteText};
constexpr LineCodec<int16_t> SecondsLeft{ReadSecondsLeft, WriteInt16};
constexpr LineCodec<std::string> Baud{ReadBaud, WriteText};
constexpr LineCodec<int32_t> LogonSeconds{ReadLogonSeconds, WriteInt32};

using R = CallerRecord;
constexpr LineRow kLines[] = {
    {Int16, &R::userRecordNumber},   // 1: user number
    {Text, &R::aliasName},           // 2: alias
    {Text, &R::userName},            // 3: real name
    {Text, &R::extraText1},          // 4: callsign (kept)
    {Text, &R::extraText2},          // 5: age (kept)
    {Text, &R::extraText3},          // 6: gender (kept)
    {Text, &R::extraText4},          // 7: gold (kept)
    {Text, &R::lastCallDate},        // 8: last on
    {Int16, &R::extraNumber1},       // 9: screen columns
    {Int16, &R::pageLength},         // 10: screen rows
    {Int32, &R::securityLevel},      // 11: security level
    {Text, &R::extraText5},          // 12: co-sysop, 1 or 0 (kept)
    {Text, &R::extraText6},          // 13: sysop, 1 or 0 (kept)
    {Ansi, &R::graphicsText},        // 14: ANSI, 1 or 0
    {Int16, &R::extraNumber2},       // 15: remote, 0 local
    {SecondsLeft, &R::minutesLeft},  // 16: seconds left
    {Text, &R::genDirPath},          // 17: text-files directory
    {Text, &R::mainDirPath},         // 18: data directory
    {Text, &R::extraText7},          // 19: log file (kept)
    {Baud, &R::baudText},            // 20: baud, 0 local
    {Int16, &R::comPort},            // 21: com port
    {Text, &R::dropBbsName},         // 22: BBS name
    {Text, &R::dropSysopName},       // 23: sysop name
    {LogonSeconds, &R::logonSeconds},  // 24: logon time, seconds since midnight
    {Text, &R::extraText8},          // 25: seconds on (kept)
    {Int32, &R::uploadKTotal},       // 26: upload KB
    {Int32, &R::uploadCount},        // 27: uploads
    {Int32, &R::downloadKTotal},     // 28: download KB
    {Int32, &R::downloadCount},      // 29: downloads
    {Text, &R::extraText9},          // 30: parity (kept)
    {Text, &R::lockedRateText},      // 31: com baud
    {Text, &R::extraText10},         // 32: network node (kept)
    {Text, &R::extraText11},         // 33-37: hosts' further flag lines (kept)
    {Text, &R::extraText12},
    {Text, &R::extraText13},
    {Text, &R::extraText14},
    {Text, &R::extraText15},
};
static_assert(std::size(kLines) == 37);

// Written by no one: the write location is never raised.
constexpr LineFormat kFormat{kLines, Trimming::Blanks, kReadLocation, 0};

}  // namespace

void ReadChainTxt(Door& door) {
    std::string path = OpenDropFile(door, DropPathToOpen(door), kReadLocation);
    ReadFormat(door, kFormat, path);
    CallerRecord& rec = door.rec;
    // The real name is the caller's name; a host that leaves it empty has only the alias.
    if (rec.userName.empty()) rec.userName = rec.aliasName;
    if (rec.extraNumber2 == 0) rec.baudText = "LOCAL";
    if (rec.lockedRateText.empty() || NumericValue(rec.lockedRateText) == 0)
        rec.lockedRateText = rec.baudText;
    // A host on a network line writes port 0 for its remote callers: the caller's line is
    // then port 1, named as for any door (HNGWRK_COM1, or standard input/output with /FD).
    if (rec.comPort < 1 || rec.comPort > 15) rec.comPort = 1;
    rec.comPortText = "COM" + Digits(rec.comPort) + ":";
    door.drop.terminal.columns = rec.extraNumber1 > 0 ? rec.extraNumber1 : int16_t{0};
    door.drop.terminal.rows = rec.pageLength > 0 ? rec.pageLength : int16_t{0};
    rec.nodeNumber = 1;  // CHAIN.TXT names no node
    rec.localDisplay = -1;
    rec.timesOn = 1;
}

}  // namespace hw
