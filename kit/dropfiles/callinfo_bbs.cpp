// callinfo_bbs — CALLINFO.BBS, a text file of up to 36 lines read trimmed. The connect
// speed is a one-digit code, the port is named on line 29, lines 31-36 may be missing.
// Written back with all 36 lines.
#include "kit/dropfiles/callinfo_bbs.h"

#include <array>

#include "kit/core/numbers.h"
#include "kit/dropfiles/open_drop_file.h"
#include "kit/dropfiles/line_file.h"

namespace hw {
namespace {

using namespace lines;
using namespace lines::codec;

constexpr int16_t kReadLocation = 20;
constexpr int16_t kWriteLocation = 21;

struct SpeedCode {
    std::string_view code;
    std::string_view speed;
};
constexpr std::array<SpeedCode, 6> kSpeedCodes{{
    {"0", "2400"},
    {"1", "300"},
    {"2", "1200"},
    {"3", "9600"},
    {"4", "19200"},
    {"5", "LOCAL"},
}};

// 2: the speed code; a text that is no code is kept as the speed itself.
void ReadSpeed(Door& door, TextField f, std::string_view line, int16_t) {
    door.rec.*f = std::string(line);
    for (const SpeedCode& c : kSpeedCodes)
        if (line == c.code) door.rec.*f = std::string(c.speed);
    if (door.rec.*f == "LOCAL") door.rec.localMode = 1;
}
Written WriteSpeed(const Door& door, TextField f) {
    for (const SpeedCode& c : kSpeedCodes)
        if (door.rec.*f == c.speed) return std::string(c.code);
    return door.rec.*f;
}

// 6: COLOR means colour graphics.
void ReadGraphics(Door& door, TextField f, std::string_view line, int16_t) {
    door.rec.*f = std::string(line);
    door.rec.ansiMode = line == "COLOR" ? Flag{-1} : Flag{0};
}

// 18: the whole date line is kept; its date part becomes lastCallDate as MM-DD-YY.
void ReadCallDateLine(Door& door, TextField f, std::string_view line, int16_t) {
    door.rec.*f = std::string(line);
    std::string date(line.substr(0, 8));
    for (char& c : date)
        if (c == '/') c = '-';
    door.rec.lastCallDate = date;
}

// 28: a LOCAL here makes the door local whatever line 2 said.
void ReadLocalMarker(Door& door, TextField f, std::string_view line, int16_t) {
    door.rec.*f = std::string(line);
    if (Upper(line) == "LOCAL") {
        door.rec.baudText = "LOCAL";
        door.rec.localMode = 1;
    }
}

// 29: the port, tested for range after the speed of line 2 has been set.
void ReadPort(Door& door, TextField f, std::string_view line, int16_t location) {
    door.rec.*f = std::string(line);
    ApplyPortNumber(door.rec, location);
}

// 33: the connection type; MNP in it means an error-correcting connection.
void ReadConnectType(Door& door, TextField f, std::string_view line, int16_t) {
    if (line.empty()) return;
    door.rec.*f = std::string(line);
    if (line.find("MNP") != std::string_view::npos) door.rec.errorCorrected = -1;
}

// 35: the node; node 1 when the line is missing, empty or below 1.
void ReadNode(Door& door, Int16Field f, std::string_view line, int16_t) {
    int16_t node = line.empty() ? int16_t{1} : ClampToInt16(line);
    door.rec.*f = node < 1 ? int16_t{1} : node;
}

constexpr LineCodec<std::string> Speed{ReadSpeed, WriteSpeed};
constexpr LineCodec<std::string> Graphics{ReadGraphics, WriteText};
constexpr LineCodec<std::string> CallDateLine{ReadCallDateLine, WriteText};
constexpr LineCodec<std::string> LocalMarker{ReadLocalMarker, WriteText};
constexpr LineCodec<std::string> Port{ReadPort, WriteText};
constexpr LineCodec<std::string> ConnectType{ReadConnectType, WriteText};
constexpr LineCodec<int16_t> Node{ReadNode, WriteInt16};

using R = CallerRecord;
constexpr LineRow kLines[] = {
    {Text, &R::userName},                 // 1: caller's name
    {Speed, &R::baudText},                // 2: speed code 0-5
    {Text, &R::city},                     // 3: city
    {Int32, &R::securityLevel},           // 4: security level
    {MinutesLeft, &R::minutesLeft},       // 5: minutes left
    {Graphics, &R::graphicsText},         // 6: COLOR or MONO
    {Text, &R::password},                 // 7: password
    {Int16, &R::userRecordNumber},        // 8: user record number
    {Int16, &R::minutesUsed},             // 9: minutes used this call
    {Text, &R::extraText9},               // 10: (kept)
    {LogonTimeLine, &R::logonTimeLine},   // 11: time of this call
    {Text, &R::conferencesText},          // 12: conferences
    {Int32, &R::filesDownloadedToday},    // 13: files downloaded today
    {Int32, &R::maxDailyDownloadK},       // 14: daily K limit
    {Int32, &R::dailyDownloadK},          // 15: K downloaded today
    {Int32, &R::extraNumber9},            // 16: (kept)
    {Text, &R::homePhone},                // 17: home phone
    {CallDateLine, &R::extraText14},      // 18: last call date and time
    {Text, &R::expertModeText},           // 19: expert mode
    {Text, &R::defaultProtocol},          // 20: default protocol
    {Text, &R::lastScanDate},             // 21: last new-files scan
    {Int16, &R::timesOn},                 // 22: times on
    {Int16, &R::pageLength},              // 23: page length
    {Text, &R::extraText13},              // 24: (kept)
    {Int32, &R::uploadCount},             // 25: uploads
    {Int32, &R::downloadCount},           // 26: downloads
    {Text, &R::extraText5},               // 27: (kept)
    {LocalMarker, &R::extraText4},        // 28: LOCAL for a local caller
    {Port, &R::comPortText},              // 29: COM1 ... COM15
    {Text, &R::birthDate},                // 30: birth date
    {OptionalText, &R::lockedRateText},   // 31: port (DTE) rate
    {OptionalText, &R::extraText1},       // 32: (kept)
    {ConnectType, &R::connectTypeText},   // 33: connection type
    {OptionalText, &R::extraText20},      // 34: (kept)
    {Node, &R::nodeNumber},               // 35: node number
    {OptionalText, &R::extraText7},       // 36: (kept)
};
static_assert(std::size(kLines) == 36);

constexpr LineFormat kFormat{kLines, Trimming::Blanks, kReadLocation, kWriteLocation};

}  // namespace

void ReadCallinfoBbs(Door& door) {
    std::string path = OpenDropFile(door, DropPathToOpen(door), kReadLocation);
    ReadFormat(door, kFormat, path);
    door.rec.localDisplay = -1;
}

void WriteCallinfoBbs(Door& door) { WriteFormat(door, kFormat); }

}  // namespace hw
