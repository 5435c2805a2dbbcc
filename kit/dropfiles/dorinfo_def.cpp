// dorinfo_def — DORINFOx.DEF, a text file of 13 lines read trimmed. The node is the x of
// the file name; the level and minutes are written with a blank before a non-negative
// number, as BASIC-era BBSes print them; line 13 is written only when set.
#include "kit/dropfiles/dorinfo_def.h"

#include "kit/core/numbers.h"
#include "kit/dropfiles/open_drop_file.h"
#include "kit/dropfiles/line_file.h"

namespace hw {
namespace {

using namespace lines;
using namespace lines::codec;

constexpr int16_t kReadLocation = 40;
constexpr int16_t kWriteLocation = 41;

// 4: the port; a door that is local now (also after a carrier loss) writes COM0.
Written WritePort(const Door& door, TextField f) {
    return door.rec.localMode == 1 ? std::string("COM0") : door.rec.*f;
}

// 5: "2400 BAUD,N,8,1": the speed is the text before the first blank; without a blank the
// speed is left as it was. Then the port test of line 4, which may make the door local.
void ReadRate(Door& door, TextField f, std::string_view line, int16_t location) {
    CallerRecord& rec = door.rec;
    rec.*f = std::string(line);
    std::size_t blank = line.find(' ');
    if (blank != std::string_view::npos) rec.baudText = std::string(line.substr(0, blank));
    if (ApplyPortNumber(rec, location)) rec.localMode = 0;
}

// 8: the last name, which completes the caller's full name.
void ReadLastName(Door& door, TextField f, std::string_view line, int16_t) {
    door.rec.*f = std::string(line);
    door.rec.userName = door.rec.firstName + " " + door.rec.*f;
}

// 10: 0 is no colour; anything else, an empty line too, is colour.
void ReadGraphics(Door& door, TextField f, std::string_view line, int16_t) {
    door.rec.*f = std::string(line);
    door.rec.ansiMode = line == "0" ? Flag{0} : Flag{-1};
}

// 11 and 12: a blank before a number that is not negative.
// A level held to the field's range (4294967295 read as 2147483647) and left so goes back
// as the BBS wrote it, not as the value the door used.
constexpr std::size_t kLevelLine = 11;
std::string Blanked(int64_t n) { return n < 0 ? Digits(n) : " " + Digits(n); }
Written WriteBlankedInt32(const Door& door, Int32Field f) {
    const std::vector<std::string>& read = door.drop.textLines;
    if (read.size() >= kLevelLine) {
        const std::string& line = read[kLevelLine - 1];
        const bool heldToRange = RoundHalfEven(NumericValue(line)) != ClampToInt32(line);
        if (heldToRange && ClampToInt32(line) == door.rec.*f) return line;
    }
    return Blanked(door.rec.*f);
}
Written WriteBlankedMinutes(const Door& door, Int16Field) {
    return Blanked(door.rec.minutesRemaining);
}

constexpr LineCodec<std::string> Port{ReadText, WritePort};
constexpr LineCodec<std::string> Rate{ReadRate, WriteText};
constexpr LineCodec<std::string> LastName{ReadLastName, WriteText};
constexpr LineCodec<std::string> Graphics{ReadGraphics, WriteText};
constexpr LineCodec<int32_t> BlankedInt32{ReadInt32, WriteBlankedInt32};
constexpr LineCodec<int16_t> BlankedMinutesLeft{ReadInt16, WriteBlankedMinutes};

using R = CallerRecord;
constexpr LineRow kLines[] = {
    {TrimmedText, &R::dropBbsName},           // 1: BBS name
    {Text, &R::dropSysopFirst},               // 2: sysop's first name
    {Text, &R::dropSysopLast},                // 3: sysop's last name
    {Port, &R::comPortText},                  // 4: COM1 ... COM15, COM0 local
    {Rate, &R::dorinfoRateText},              // 5: speed and line settings
    {Text, &R::recordLockingText},            // 6: (kept)
    {Text, &R::firstName},                    // 7: caller's first name
    {LastName, &R::lastName},                 // 8: caller's last name
    {Text, &R::city},                         // 9: city
    {Graphics, &R::graphicsText},             // 10: graphics, 0 none
    {BlankedInt32, &R::securityLevel},        // 11: security level
    {BlankedMinutesLeft, &R::minutesLeft},    // 12: minutes left
    {TextEndIfEmpty, &R::extraText8},         // 13: (kept; only when set)
};
static_assert(std::size(kLines) == 13);

constexpr LineFormat kFormat{kLines, Trimming::Blanks, kReadLocation, kWriteLocation};

// The x of DORINFOx.DEF: the 8th of the last 12 characters; a letter, 0 or nothing is node 1.
int16_t NodeOfName(std::string_view path, int16_t location) {
    if (path.size() > 12) path = path.substr(path.size() - 12);
    int16_t node = path.size() >= 8 ? TextToInt16(path.substr(7, 1), location) : int16_t{0};
    return node < 1 ? int16_t{1} : node;
}

}  // namespace

void ReadDorinfoDef(Door& door) {
    std::string path = OpenDropFile(door, DropPathToOpen(door), kReadLocation);
    ReadFormat(door, kFormat, path);
    CallerRecord& rec = door.rec;
    rec.nodeNumber = NodeOfName(DropPathToOpen(door), kReadLocation);
    rec.localDisplay = -1;
    rec.lockedRateText = rec.baudText;
    StampLogonNow(door);
    rec.timesOn = 1;
    rec.lastCallDate = "01-01-80";
}

void WriteDorinfoDef(Door& door) { WriteFormat(door, kFormat); }

}  // namespace hw
