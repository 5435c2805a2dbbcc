// getsys — the table of drop-file formats, the choice of reader and the shared open step.
// The formats themselves live one per file beside this one; this file never parses one.
#include "kit/dropfiles/getsys.h"

#include "kit/core/files.h"
#include "kit/core/hngwrk.h"
#include "kit/core/numbers.h"
#include "kit/dropfiles/callinfo_bbs.h"
#include "kit/dropfiles/door32_sys.h"
#include "kit/dropfiles/door_sys.h"
#include "kit/dropfiles/dorinfo_def.h"
#include "kit/dropfiles/gtuser_bbs.h"
#include "kit/dropfiles/pcboard_sys.h"
#include "kit/dropfiles/putsys.h"
#include "kit/dropfiles/sfdoors_dat.h"
#include "kit/dropfiles/tribbs_sys.h"
#include "kit/dropfiles/userinfo_dat.h"
#include "kit/dropfiles/users_sys.h"

namespace hw {
namespace {

// Tried in order; the first name test that holds decides. A new format is its file and
// one row here.
constexpr DropFormat kFormats[] = {
    {EndsWith("PCBOARD.SYS"), DropFileKind::PcboardSys, ReadPcboardSys, WritePcboardSys},
    {EndsWith("USERS.SYS"), DropFileKind::UsersSys, ReadUsersSys, WriteUsersSys},
    {EndsWith("DOOR.SYS"), DropFileKind::DoorSys, ReadDoorSys, WriteDoorSys},
    {EndsWith("DOOR32.SYS"), DropFileKind::Door32Sys, ReadDoor32Sys, nullptr},
    {EndsWith("CALLINFO.BBS"), DropFileKind::CallinfoBbs, ReadCallinfoBbs, WriteCallinfoBbs},
    {TailContains("DORINFO", 12), DropFileKind::DorinfoDef, ReadDorinfoDef, WriteDorinfoDef},
    {EndsWith("SFDOORS.DAT"), DropFileKind::SfdoorsDat, ReadSfdoorsDat, WriteSfdoorsDat},
    {EndsWith("USERINFO.DAT"), DropFileKind::UserinfoDat, ReadUserinfoDat, WriteUserinfoDat},
    {EndsWith("GTUSER.BBS"), DropFileKind::GtuserBbs, ReadGtuserBbs, nullptr},
    {EndsWith("TRIBBS.SYS"), DropFileKind::TribbsSys, ReadTribbsSys, WriteTribbsSys},
    {NoName(), DropFileKind::Unused5, nullptr, nullptr},
};

}  // namespace

bool NameTest::Matches(std::string_view upperPath) const {
    if (text.empty()) return false;
    if (window == 0) return upperPath.ends_with(text);
    std::string_view tail = upperPath.size() > window ? upperPath.substr(upperPath.size() - window)
                                                      : upperPath;
    return tail.find(text) != std::string_view::npos;
}

const DropFormat* DropFormatForPath(std::string_view upperPath) {
    for (const DropFormat& f : kFormats)
        if (f.read && f.name.Matches(upperPath)) return &f;
    return nullptr;
}

const DropFormat* DropFormatOfKind(int16_t kind) {
    for (const DropFormat& f : kFormats)
        if (static_cast<int16_t>(f.kind) == kind) return &f;
    return nullptr;
}

std::string DropPathToOpen(const Door& door) {
    return door.drop.dropFilePathAsGiven.empty() ? door.rec.dropFilePath
                                                 : door.drop.dropFilePathAsGiven;
}

bool GetSys(Door& door) {
    return Guard(door, [&] {
        const DropFormat* format = DropFormatForPath(Upper(door.rec.dropFilePath));
        if (!format) return false;
        door.rec.dropFileKind = static_cast<int16_t>(format->kind);
        format->read(door);
        TakeDropFileAsOwn(door);
        return true;
    });
}

std::string OpenDropFile(Door& door, std::string_view path, int16_t location) {
    return Guard(door, [&] {
        if (std::optional<std::string> found = FindFile(path)) {
            // What a door killed in its write-back left beside this file goes now.
            RemoveStaleTemporaries(*found);
            return *found;
        }
        // Told on the local screen only; the caller sees nothing.
        LocalConsole& screen = door.console;
        screen.SetAttr(PcAttr(7, 0));
        screen.Bell();
        screen.SetAttr(PcAttr(12, 0));
        screen.SetCursor(19, 20);
        screen.Write("Error reading System File!!");
        screen.Notice("Error reading System File!! " + std::string(path));
        WaitSeconds(door, 4);
        throw RuntimeError(err::kFileNotFound, location);  // to the error trap
    });
}

}  // namespace hw
