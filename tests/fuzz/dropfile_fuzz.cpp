// dropfile_fuzz — arbitrary bytes as a text drop file. Whatever the file holds, GetSys reads
// it or ends in the error trap and leaves it as it was; a file that read is written back by
// PutSys without a fault, and the file written reads again and writes back to the same bytes.
//
// Input: byte 0 picks the format (unless the target is built for one, HW_FUZZ_FORMAT), byte 1
// the time of day and whether the door ends with a hang-up, the rest is the file. For
// USERINFO.DAT the bytes before the first "\0\0\0" are the DOOR.SYS beside it, for GTUSER.BBS
// the door configuration file's lines 5 and on.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "kit/core/hngwrk.h"
#include "kit/core/numbers.h"
#include "kit/dropfiles/getsys.h"
#include "kit/dropfiles/putsys.h"
#include "tests/fuzz/fuzz_door.h"

namespace {

using namespace hw;

struct Format {
    std::string_view name;
    DropFileKind kind;
};
constexpr Format kFormats[] = {
    {"DOOR.SYS", DropFileKind::DoorSys},       {"CALLINFO.BBS", DropFileKind::CallinfoBbs},
    {"DORINFO1.DEF", DropFileKind::DorinfoDef}, {"SFDOORS.DAT", DropFileKind::SfdoorsDat},
    {"USERINFO.DAT", DropFileKind::UserinfoDat}, {"GTUSER.BBS", DropFileKind::GtuserBbs},
    {"TRIBBS.SYS", DropFileKind::TribbsSys},   {"DOOR32.SYS", DropFileKind::Door32Sys},
    {"CHAIN.TXT", DropFileKind::ChainTxt},     {"BBSDEV.DRP", DropFileKind::BbsdevDrp},
};
[[maybe_unused]] constexpr std::size_t kFormatCount = std::size(kFormats);

// The DOOR.SYS beside a USERINFO.DAT when the input brings none.
constexpr std::string_view kDoorSys =
    "COM1:\r\n2400\r\n8\r\n1\r\n2400\r\nY\r\nN\r\nY\r\nN\r\nJOHN CALLER\r\nTOWN\r\n"
    "555\r\n555\r\nPW\r\n50\r\n3\r\n01-02-95\r\n3600\r\n60\r\nGR\r\n24\r\nN\r\n1\r\n1\r\n"
    "12-31-99\r\n7\r\nZ\r\n1\r\n2\r\n3\r\n4\r\n01-01-70\r\n";

std::vector<std::string> ConfigLines(std::string_view rest) {
    std::vector<std::string> lines{"GTUSER.BBS", "BBS", "SAM", "SYSOP"};
    std::string current;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == '\r' || rest[i] == '\n') {
            lines.push_back(current);
            current.clear();
            if (rest[i] == '\r' && i + 1 < rest.size() && rest[i + 1] == '\n') ++i;
        } else {
            current += rest[i];
        }
    }
    if (!current.empty()) lines.push_back(current);
    return lines;
}

struct Input {
    const Format* format;
    int minuteOfDay;
    bool hangUp;
    std::string companion;  // DOOR.SYS beside USERINFO.DAT, or configuration lines 5 on
    std::string file;
};

// Puts the files in place and runs GetSys as start-up does, then start-up's completion.
bool ReadAsStartUp(fuzz::FuzzDoor& d, const Input& in, std::string_view bytes) {
    fuzz::Reset();
    const std::string path = fuzz::Scratch().Write(in.format->name, bytes);
    if (in.format->kind == DropFileKind::UserinfoDat) fuzz::Scratch().Write("DOOR.SYS", in.companion);
    CallerRecord& rec = d.door.rec;
    d.clock.SetTime(in.minuteOfDay / 60, in.minuteOfDay % 60, 0);
    rec.doorStartMinute = static_cast<int16_t>(in.minuteOfDay);
    rec.dropFilePath = Upper(path);
    d.door.drop.dropFilePathAsGiven = path;
    if (in.format->kind == DropFileKind::GtuserBbs) d.door.drop.configLines = ConfigLines(in.companion);
    bool read = fuzz::Returns([&] {
        if (!GetSys(d.door)) fuzz::Fail("a drop-file name found no reader");
    });
    if (!read) return false;
    if (rec.dropFileKind != static_cast<int16_t>(in.format->kind)) fuzz::Fail("wrong dropFileKind");
    if (rec.firstName.empty()) {
        std::size_t blank = rec.userName.find(' ');
        if (blank != std::string::npos) rec.firstName = rec.userName.substr(0, blank);
    }
    rec.localMode = rec.baudText == "LOCAL" ? 1 : 0;
    return true;
}

// The door ran and ends: the time refresh, then the write-back.
void WriteAsShutDown(fuzz::FuzzDoor& d, const Input& in) {
    RefreshTimes(d.door);
    if (in.hangUp) d.door.rec.hangUpAfterExit = 1;
    if (!fuzz::Returns([&] { PutSys(d.door); })) fuzz::Fail("the write-back of a file that read ended the door");
}

// With HW_FUZZ_SHOW set in the environment, a broken invariant first shows the files.
void Show(std::string_view label, std::string_view bytes) {
    if (!std::getenv("HW_FUZZ_SHOW")) return;
    std::fprintf(stderr, "--- %.*s (%zu bytes)\n", static_cast<int>(label.size()), label.data(),
                 bytes.size());
    for (unsigned char c : bytes) {
        if (c == '\n')
            std::fputs("\\n\n", stderr);
        else if (c >= 32 && c < 127)
            std::fputc(c, stderr);
        else
            std::fprintf(stderr, "\\x%02x", c);
    }
    std::fputs("\n", stderr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
#ifdef HW_FUZZ_FORMAT
    const std::size_t formatIndex = HW_FUZZ_FORMAT;
#else
    if (bytes.empty()) return 0;
    const std::size_t formatIndex = static_cast<unsigned char>(bytes[0]) % kFormatCount;
    bytes.remove_prefix(1);
#endif
    if (bytes.empty()) return 0;
    Input in;
    in.format = &kFormats[formatIndex];
    const unsigned char setting = static_cast<unsigned char>(bytes[0]);
    bytes.remove_prefix(1);
    in.minuteOfDay = (setting >> 1) * 1439 / 127;
    in.hangUp = (setting & 1) != 0;
    if (in.format->kind == DropFileKind::UserinfoDat || in.format->kind == DropFileKind::GtuserBbs) {
        fuzz::Parts parts = fuzz::SplitAt(bytes, std::string_view("\0\0\0", 3));
        in.companion = parts.found ? std::string(parts.before)
                                   : in.format->kind == DropFileKind::UserinfoDat ? std::string(kDoorSys)
                                                                                  : std::string("2\r\n3\r\n");
        bytes = parts.after;
    }
    in.file.assign(bytes);

    std::string once;
    // TRIBBS.SYS writes a port rate of LOCAL as 0, which reads back as the connect speed: under
    // a line 13 speed, such a file settles only after one more write-back.
    bool settlesLater = false;
    {
        fuzz::FuzzDoor d;
        if (!ReadAsStartUp(d, in, in.file)) {
            if (fuzz::Scratch().Read(in.format->name) != in.file) fuzz::Fail("a read that failed changed the file");
            return 0;
        }
        const CallerRecord& rec = d.door.rec;
        settlesLater = in.format->kind == DropFileKind::TribbsSys && rec.lockedRateText == "LOCAL" &&
                       rec.baudText != "LOCAL";
        WriteAsShutDown(d, in);
        once = fuzz::Scratch().Read(in.format->name);
        if (in.format->kind == DropFileKind::GtuserBbs && once != in.file) fuzz::Fail("GTUSER.BBS was written");
        if (in.format->kind == DropFileKind::UserinfoDat &&
            fuzz::Scratch().Read("DOOR.SYS") != in.companion)
            fuzz::Fail("the DOOR.SYS beside USERINFO.DAT was written");
    }
    // What the kit wrote is a drop file like any other: it reads, and is written back as is.
    std::string previous = once;
    for (int pass = 0; pass < (settlesLater ? 2 : 1); ++pass) {
        fuzz::FuzzDoor again;
        if (!ReadAsStartUp(again, in, previous)) fuzz::Fail("the file written back does not read");
        WriteAsShutDown(again, in);
        const std::string next = fuzz::Scratch().Read(in.format->name);
        if (next == previous) break;
        if (pass + 1 == (settlesLater ? 2 : 1)) {
            Show("read", in.file);
            Show("written", previous);
            Show("written again", next);
            fuzz::Fail("a second write-back changed the file");
        }
        previous = next;
    }
    return 0;
}
