// pcboard_dat — the PCBOARD.DAT lookup.
#include "kit/dropfiles/pcboard_dat.h"

#include <cstdlib>

#include "kit/core/files.h"
#include "kit/core/numbers.h"
#include "kit/dropfiles/binary_locations.h"
#include "kit/dropfiles/dos_path.h"
#include "kit/dropfiles/line_file.h"

namespace hw {
namespace {

// The file beside the drop file by the rule of its kind; path is either the record's
// upper-cased path or the name on disk.
std::string BesideDropFile(std::string_view path, int16_t kind) {
    std::string p(path);
    if (kind == static_cast<int16_t>(DropFileKind::UsersSys))
        return p.substr(0, p.size() >= 9 ? p.size() - 9 : 0) + "PCBOARD.DAT";
    return p.substr(0, p.size() >= 3 ? p.size() - 3 : 0) + "DAT";
}

}  // namespace

void ReadPcboardDat(Door& door, std::string_view dropOnDisk) {
    CallerRecord& rec = door.rec;
    const std::string env = door.env("PCBDAT");
    std::string onDisk;
    if (!env.empty()) {
        rec.pcbDatPath = env;
        onDisk = LinuxPath(rec.pcbDatPath, door.env);
    } else {
        rec.pcbDatPath = BesideDropFile(rec.dropFilePath, rec.dropFileKind);
        onDisk = ResolvePath(BesideDropFile(dropOnDisk, rec.dropFileKind));
    }
    std::vector<std::string> dat =
        lines::ReadLineFile(onDisk, kPcboardDatLines, lines::Trimming::Keep, loc::kPcboardDat).lines;
    if (dat.size() < kPcboardDatLines) throw RuntimeError(err::kInputPastEnd, loc::kPcboardDat);
    rec.usersFilePath = Trim(dat[28]);
    rec.callerLogPath = Trim(dat[29]);
    // A -1 on line 78 is not turned into a sysop-next "X": the board applies its own
    // settings itself, and the door writes back only what the BBS, the caller or the sysop
    // set, so sysopNextFlag stays as PCBOARD.SYS gave it.
}

}  // namespace hw
