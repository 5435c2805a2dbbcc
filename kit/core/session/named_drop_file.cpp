// named_drop_file — see the header.
#include "kit/core/session/named_drop_file.h"

#include "kit/core/cp437.h"
#include "kit/core/numbers.h"
#include "kit/dropfiles/getsys.h"

namespace hw {
namespace {

// The environment holds UTF-8 on Linux; the record holds CP437.
std::string FromEnvironment(const EnvLookup& env, std::string_view name) {
    // A variable that holds only blanks comes out empty here, so it falls through to the next
    // source just as an empty one does.
    return Trim(Utf8ToCp437(env(name)));
}

std::string DropFileBbsName(const CallerRecord& rec) {
    switch (static_cast<DropFileKind>(rec.dropFileKind)) {
        case DropFileKind::DorinfoDef:
        case DropFileKind::TribbsSys:
        case DropFileKind::Door32Sys:
        case DropFileKind::ChainTxt:
        case DropFileKind::BbsdevDrp: return Trim(rec.dropBbsName);
        default: return "";
    }
}

// Other kinds give "", which makes ApplyHostNames fall back to "Sysop".
std::string DropFileSysopName(const CallerRecord& rec) {
    switch (static_cast<DropFileKind>(rec.dropFileKind)) {
        // The outer Trim removes the joining blank when a part is missing; with both missing the
        // result is empty and the default applies.
        case DropFileKind::DorinfoDef: return Trim(Trim(rec.dropSysopFirst) + " " + Trim(rec.dropSysopLast));
        // This is the field ApplyHostNames overwrites at its end, so it has to be read before
        // that.
        case DropFileKind::TribbsSys: return Trim(rec.sysopName);
        case DropFileKind::ChainTxt:
        case DropFileKind::BbsdevDrp: return Trim(rec.dropSysopName);
        default: return "";
    }
}

}  // namespace

void ApplyHostNames(Door& door) {
    CallerRecord& rec = door.rec;
    std::string bbs = FromEnvironment(door.env, "HNGWRK_BBS_NAME");
    if (bbs.empty()) bbs = DropFileBbsName(rec);
    rec.bbsName = bbs.empty() ? "BBS" : bbs;
    std::string sysop = FromEnvironment(door.env, "HNGWRK_SYSOP");
    if (sysop.empty()) sysop = DropFileSysopName(rec);
    if (sysop.empty()) sysop = "Sysop";
    const size_t blank = sysop.find(' ');
    // "Night Owl Two" splits into "Night" and "Owl Two"; without a blank, npos makes substr take
    // the whole name.
    rec.sysopFirstName = sysop.substr(0, blank);
    rec.sysopLastName = blank == std::string::npos ? "" : Trim(sysop.substr(blank + 1));
    rec.sysopName = rec.sysopLastName.empty() ? rec.sysopFirstName
                                              : rec.sysopFirstName + " " + rec.sysopLastName;
}

bool ReadNamedDropFile(Door& door, const NamedDropFile& named) {
    return Guard(door, [&] {
        CallerRecord& rec = door.rec;
        rec.dropFilePath = Upper(named.path);
        door.drop.dropFilePathAsGiven = named.path;
        const DropFormat* format = DropFormatForNamedFile(named);
        // The paths are already recorded at this point, but the kind and names are untouched;
        // StartDoor answers false with UnknownDropFile.
        if (!format) return false;
        // The kind and the fields the reader fills must both be in place before ApplyHostNames,
        // whose fallbacks switch on the kind and read those fields.
        rec.dropFileKind = static_cast<int16_t>(format->kind);
        format->read(door);
        ApplyHostNames(door);
        return true;
    });
}

}  // namespace hw
