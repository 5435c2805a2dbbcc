// getsys — the table of drop-file formats and the choice of reader. The formats themselves
// live one per file beside this one (opening the file is open_drop_file's); this file never
// parses one and no format includes it.
#include "kit/dropfiles/getsys.h"

#include "kit/core/hngwrk.h"
#include "kit/core/numbers.h"
#include "kit/dropfiles/bbsdev_drp.h"
#include "kit/dropfiles/callinfo_bbs.h"
#include "kit/dropfiles/chain_txt.h"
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
    {EndsWith("CHAIN.TXT"), DropFileKind::ChainTxt, ReadChainTxt, nullptr},
    {EndsWith("BBSDEV.DRP"), DropFileKind::BbsdevDrp, ReadBbsdevDrp, nullptr},
    {NoName(), DropFileKind::Unused5, nullptr, nullptr},
};

}  // namespace

// The compare is exact, so the caller upper-cases the path first, as GetSys does; a lower-case
// door.sys would match no row.
bool NameTest::Matches(std::string_view upperPath) const {
    // Without this test an empty text would match every path, since any string ends with the empty
    // one.
    if (text.empty()) return false;
    if (window == 0) return upperPath.ends_with(text);
    // Only the last window characters are searched, so a directory further up cannot match: with
    // window 12, C:\DORINFO\DOOR.SYS leaves NFO\DOOR.SYS, which lacks DORINFO, while
    // C:\BBS\DORINFO2.DEF leaves DORINFO2.DEF. A shorter path is searched whole.
    std::string_view tail = upperPath.size() > window ? upperPath.substr(upperPath.size() - window)
                                                      : upperPath;
    return tail.find(text) != std::string_view::npos;
}

// The result points into the constant table, not into the path, so it outlives a temporary string
// passed in.
const DropFormat* DropFormatForPath(std::string_view upperPath) {
    for (const DropFormat& f : kFormats)
        if (f.read && f.name.Matches(upperPath)) return &f;
    return nullptr;
}

// When bbsdevFromEnvironment is set the kind is fixed and the path's name is not consulted.
const DropFormat* DropFormatForNamedFile(const NamedDropFile& named) {
    const DropFormat* format = named.bbsdevFromEnvironment
                                   ? DropFormatOfKind(static_cast<int16_t>(DropFileKind::BbsdevDrp))
                                   : DropFormatForPath(Upper(named.path));
    // The lookup by kind can return a row that has no reader; here that counts as no format.
    return format && format->read ? format : nullptr;
}

// Rows are returned whatever functions they hold, so a caller must test read and write for null
// before calling them: CHAIN.TXT, for one, has no writer.
const DropFormat* DropFormatOfKind(int16_t kind) {
    for (const DropFormat& f : kFormats)
        if (static_cast<int16_t>(f.kind) == kind) return &f;
    return nullptr;
}

bool GetSys(Door& door) {
    return Guard(door, [&] {
        const DropFormat* format = DropFormatForPath(Upper(door.rec.dropFilePath));
        if (!format) return false;
        // Stored before the reader runs, so the kind stays set even if the reader throws.
        door.rec.dropFileKind = static_cast<int16_t>(format->kind);
        format->read(door);
        // Reached only once the reader has returned; a refused file throws past it.
        TakeDropFileAsOwn(door);
        return true;
    });
}

}  // namespace hw
