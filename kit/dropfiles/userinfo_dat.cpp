// userinfo_dat — USERINFO.DAT, a text file of up to 19 lines read trimmed, that comes with a
// DOOR.SYS in the same directory. Written back whole, 19 lines.
#include "kit/dropfiles/userinfo_dat.h"

#include "kit/dropfiles/door_sys.h"
#include "kit/dropfiles/open_drop_file.h"
#include "kit/dropfiles/line_file.h"

namespace hw {
namespace {

using namespace lines;

constexpr int16_t kReadLocation = 75;
constexpr int16_t kWriteLocation = 76;

using R = CallerRecord;
constexpr LineRow kLines[] = {
    {Text, &R::userName},               // 1: caller's name
    {Text, &R::baudText},               // 2: connect speed, LOCAL for a local caller
    {Text, &R::extraText5},             // 3: (kept)
    {Text, &R::ansiSupportedText},      // 4: ANSI supported
    {YesNoOne, &R::errorCorrected},     // 5: error-correcting connection
    {LogonTimeLine, &R::logonTimeLine}, // 6: time of this call
    {Text, &R::extraText9},             // 7: (kept)
    {MinutesLeft, &R::minutesLeft},     // 8: minutes left
    {Text, &R::extraText3},             // 9: (kept)
    {Int16, &R::extraNumber7},          // 10: (kept)
    {Int16, &R::extraNumber1},          // 11: (kept)
    {Text, &R::extraText18},            // 12: (kept)
    {Int16, &R::extraNumber2},          // 13: (kept)
    {Text, &R::extraText7},             // 14: (kept)
    {Text, &R::aliasName},              // 15: caller's alias
    {Text, &R::extraText6},             // 16: hung up, Y or N
    {Int32, &R::extraNumber5},          // 17: (kept)
    {Int32, &R::extraNumber6},          // 18: (kept)
    {TrimmedText, &R::lastScanDate},    // 19: last new-files scan
};
static_assert(std::size(kLines) == 19);

constexpr LineFormat kFormat{kLines, Trimming::Blanks, kReadLocation, kWriteLocation};

constexpr std::string_view kName = "USERINFO.DAT";

// The same path with DOOR.SYS in place of its last 12 characters.
std::string BesideDoorSys(const std::string& path) {
    std::size_t keep = path.size() >= kName.size() ? path.size() - kName.size() : 0;
    return path.substr(0, keep) + "DOOR.SYS";
}

}  // namespace

void ReadUserinfoDat(Door& door) {
    CallerRecord& rec = door.rec;
    // DOOR.SYS first, read through the drop path as if it had named that file.
    rec.savedDropPath = rec.dropFilePath;
    const std::string asGiven = door.drop.dropFilePathAsGiven;
    rec.dropFilePath = BesideDoorSys(rec.savedDropPath);
    if (!asGiven.empty()) door.drop.dropFilePathAsGiven = BesideDoorSys(asGiven);
    ReadDoorSys(door);
    rec.dropFilePath = rec.savedDropPath;
    door.drop.dropFilePathAsGiven = asGiven;

    rec.dropFileKind = static_cast<int16_t>(DropFileKind::UserinfoDat);
    std::string path = OpenDropFile(door, DropPathToOpen(door), kReadLocation);
    ReadFormat(door, kFormat, path);
}

void WriteUserinfoDat(Door& door) {
    if (door.rec.hangUpAfterExit) door.rec.extraText6 = "Y";
    WriteFormat(door, kFormat);
}

}  // namespace hw
