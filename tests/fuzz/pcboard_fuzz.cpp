// pcboard_fuzz — libFuzzer target for the binary drop files: builds a PCBoard node from the
// input, reads it as PCBOARD.SYS or USERS.SYS, writes it back, and checks what must hold
// besides not crashing. Touches only its own scratch directory.
//
// Input: parts separated by "\n==\n" — control bytes, PCBOARD.SYS, PCBOARD.DAT, the user
// file, USERS.SYS. A part the input does not reach is a file that is not there.
// Control byte 0: bit 0 USERS.SYS (else PCBOARD.SYS), bit 1 hang up, bit 2 local session,
// bit 3 PCBDAT names PCBOARD.DAT, bit 4 the sysop's changes below, bit 5 the caller log
// C:\BOARD\CALLER<node> is a directory (so it cannot be opened); bytes 1-4 (when there):
// minutes in the door, sysop time adjustment, level change, page-length change (signed).
//
// What must hold: the reader either fills the record or ends the door; a write-back that
// ends in the error trap changes no file; after a normal exit the files read back to the
// same values; after a hang-up the node's PCBOARD.SYS ends the next door at once.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "kit/core/door.h"
#include "kit/core/hngwrk.h"
#include "kit/core/numbers.h"
#include "kit/dropfiles/dos_path.h"
#include "kit/dropfiles/getsys.h"
#include "kit/dropfiles/line_file.h"
#include "kit/dropfiles/putsys.h"
#include "tests/support/door_rig.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kMark = "\n==\n";

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "pcboard_fuzz: %s\n", what.c_str());
    std::abort();
}

// The scratch directory of the process: node/ holds the drop files and PCBOARD.DAT, board/
// whatever PCBOARD.DAT names. Every drive letter of a DOS path maps to it.
struct Scratch {
    fs::path root, node, board;
    Scratch() {
        std::string base = fs::exists("/dev/shm") ? "/dev/shm" : fs::temp_directory_path().string();
        std::string tmpl = base + "/pcbfuzz.XXXXXX";
        if (!::mkdtemp(tmpl.data())) Fail("mkdtemp");
        root = tmpl;
        node = root / "node";
        board = root / "board";
        for (char c = 'A'; c <= 'Z'; ++c)
            ::setenv((std::string("HNGWRK_DRIVE_") + c).c_str(), root.c_str(), 1);
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    void Reset() const {
        std::error_code ec;
        fs::remove_all(node, ec);
        fs::remove_all(board, ec);
        fs::create_directories(node);
        fs::create_directories(board);
    }
};

const Scratch& TheScratch() {
    static Scratch s;
    return s;
}

void WriteFile(const fs::path& p, std::string_view bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every regular file under root but the error logs, with its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file() || e.path().filename() == "HNGWRK.ERR") continue;
        files[e.path().string()] = ReadFile(e.path());
    }
    return files;
}

std::vector<std::string_view> SplitParts(std::string_view data) {
    std::vector<std::string_view> parts;
    while (true) {
        size_t at = data.find(kMark);
        if (at == std::string_view::npos) {
            parts.push_back(data);
            return parts;
        }
        parts.push_back(data.substr(0, at));
        data.remove_prefix(at + kMark.size());
    }
}

// A path from PCBOARD.DAT may only name a file in board/: the kit opens it for writing.
// (Relative paths would be relative to wherever the fuzzer runs, so they are replaced too.)
bool InsideBoard(const std::string& path) {
    if (path.find('\0') != std::string::npos) return false;
    std::string onDisk = hw::LinuxPath(path, hw::ProcessEnv);
    for (const auto& part : fs::path(onDisk))
        if (part == "..") return false;
    std::string prefix = TheScratch().board.string() + "/";
    return onDisk.size() > prefix.size() && onDisk.compare(0, prefix.size(), prefix) == 0;
}

// PCBOARD.DAT as given, unless line 29 or 30 names a file outside board/: then the lines
// with those two replaced.
std::string ConfinedPcboardDat(std::string_view dat) {
    hw::lines::SplitFile split;
    try {
        split = hw::lines::SplitLines(dat, 119, hw::lines::Trimming::Keep, 0);
    } catch (const hw::RuntimeError&) {
        return std::string(dat);  // the kit refuses it in the same way
    }
    std::vector<std::string>& l = split.lines;
    bool safe = true;
    if (l.size() >= 29 && !InsideBoard(hw::Trim(l[28]))) {
        l[28] = "C:\\BOARD\\USERS";
        safe = false;
    }
    if (l.size() >= 30) {
        std::string log = hw::Trim(l[29]);
        if (!InsideBoard(log) || !InsideBoard(log + "1")) {
            l[29] = "C:\\BOARD\\CALLER";
            safe = false;
        }
    }
    if (safe) return std::string(dat);
    std::string out;
    for (const std::string& line : l) out += line + "\r\n";
    return out;
}

// The rig working in the scratch tree, logging its errors to errorLog.
struct FuzzDoor : hw::test::DoorRig<> {
    explicit FuzzDoor(const std::string& dropFile, const std::string& errorLog)
        : DoorRig({.dir = fs::path(errorLog).parent_path()}) {
        door.errorLogPath = errorLog;
        hw::test::SetDropFile(door, dropFile);
        door.rec.doorTitle = "Fuzz";
        door.rec.doorStartMinute = 600;
    }
};

// Runs a kit call; false when it ended the door.
template <class F>
bool Returns(F&& f, int* code = nullptr) {
    try {
        f();
        return true;
    } catch (const hw::DoorEnded& e) {
        if (code) *code = e.code;
        return false;
    }
}

// The values a normal exit must give back unchanged when the door is started again.
struct Kept {
    std::vector<std::string> texts;
    std::vector<int64_t> numbers;
    bool operator==(const Kept&) const = default;
};

Kept KeptValues(const hw::CallerRecord& r) {
    Kept k;
    k.texts = {r.baudText,      r.lockedRateText, r.firstName,      r.logonTimeText,
               r.sysopNextFlag, r.graphicsText,  r.nodeChatFlag,   r.conferenceText,
               r.lastCallDate,  r.lastScanDate,  r.expirationDate, r.userName,
               r.password,      r.city,          r.dataPhone,      r.homePhone,
               r.expertModeText, r.defaultProtocol, r.userComment, r.aliasName,
               hw::Trim(r.languageText)};
    k.numbers = {r.localDisplay,   r.printerOn,   r.pageBell,       r.callerAlarm,
                 r.errorCorrected, r.ansiMode,    r.userRecordNumber, r.logonMinute,
                 r.timeAllowed,    r.allowedBytes, r.nodeNumber,    r.comPort,
                 r.securityLevel,  r.timesOn,     r.pageLength,     r.uploadCount,
                 r.downloadCount,  r.usersSysVersion, r.bytesDownloadedToday,
                 r.extraNumber3,   r.extraNumber7, r.extraNumber10, r.extraNumber11,
                 r.messagesLeft};
    if (r.dropFileKind == 1) k.numbers.push_back(r.minutesUsedToday);
    return k;
}

// What the record holds once written and read again: the writers store these in fewer bits.
void AsStored(hw::CallerRecord& r) {
    r.uploadCount = static_cast<int16_t>(r.uploadCount);
    r.downloadCount = static_cast<int16_t>(r.downloadCount);
    if (r.dropFileKind == 2) r.securityLevel = static_cast<int16_t>(r.securityLevel);
}

// What start-up does once the reader has returned.
void Complete(hw::CallerRecord& rec) {
    if (rec.firstName.empty() && rec.userName.find(' ') != std::string::npos)
        rec.firstName = rec.userName.substr(0, rec.userName.find(' '));
    rec.localMode = rec.baudText == "LOCAL" ? 1 : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Scratch& s = TheScratch();
    s.Reset();
    std::vector<std::string_view> parts =
        SplitParts(std::string_view(reinterpret_cast<const char*>(data), size));
    auto part = [&](size_t i) { return i < parts.size() ? parts[i] : std::string_view(); };
    std::string_view control = part(0);
    auto ctl = [&](size_t i) { return i < control.size() ? static_cast<uint8_t>(control[i]) : 0; };
    const bool usersSys = ctl(0) & 1, hangUp = ctl(0) & 2, local = ctl(0) & 4,
               pcbdat = ctl(0) & 8, sysopChanges = ctl(0) & 16, logIsDirectory = ctl(0) & 32;

    if (parts.size() > 1) WriteFile(s.node / "PCBOARD.SYS", part(1));
    if (parts.size() > 2) WriteFile(s.node / "PCBOARD.DAT", ConfinedPcboardDat(part(2)));
    if (parts.size() > 3) WriteFile(s.board / "USERS", part(3));
    if (parts.size() > 4) WriteFile(s.node / "USERS.SYS", part(4));
    if (logIsDirectory) {
        std::string_view sys = part(1);
        auto node = sys.size() > 111 ? static_cast<uint8_t>(sys[111]) : 0;
        fs::create_directories(s.board / ("CALLER" + (node > 0 ? std::to_string(node) : "")));
    }
    if (pcbdat)
        ::setenv("PCBDAT", "C:\\NODE\\PCBOARD.DAT", 1);
    else
        ::unsetenv("PCBDAT");

    const std::string drop = (s.node / (usersSys ? "USERS.SYS" : "PCBOARD.SYS")).string();
    const std::string errorLog = (s.root / "HNGWRK.ERR").string();
    FuzzDoor first(drop, errorLog);
    hw::CallerRecord& rec = first.door.rec;
    bool known = false;
    if (!Returns([&] { known = hw::GetSys(first.door); })) return 0;  // no caller, or trapped
    if (!known) Fail("a binary drop-file name was not recognised");

    // The rest of start-up, then the stay in the door.
    Complete(rec);
    if (local) rec.localMode = 1;
    if (sysopChanges) {
        first.clock.Advance(static_cast<int64_t>(ctl(1)) * 60 * 1000);
        rec.sysopTimeAdjust = static_cast<int8_t>(ctl(2));
        rec.securityLevel += static_cast<int8_t>(ctl(3));
        rec.pageLength = static_cast<int16_t>(rec.pageLength + static_cast<int8_t>(ctl(4)));
    }
    hw::RefreshTimes(first.door);
    if (hangUp) rec.hangUpAfterExit = 1;

    const auto before = Snapshot(s.root);
    if (!Returns([&] { hw::PutSys(first.door); })) {
        if (Snapshot(s.root) != before) Fail("a write-back that ended in the trap changed a file");
        return 0;
    }

    // Start the next door on what was written.
    const std::string secondLog = (s.root / "second.err").string();
    FuzzDoor second(drop, secondLog);
    int code = -1;
    bool read = Returns([&] { hw::GetSys(second.door); }, &code);
    if (hangUp) {
        if (read) Fail("the PCBOARD.SYS a hang-up left did not end the next door");
        if (code != 0 || fs::exists(secondLog)) Fail("the next door after a hang-up was trapped");
        return 0;
    }
    if (!read) Fail("the files a normal exit wrote could not be read again");
    const hw::CallerRecord& again = second.door.rec;
    Complete(second.door.rec);
    hw::CallerRecord want = rec;
    AsStored(want);
    if (!(KeptValues(again) == KeptValues(want))) Fail("a value did not survive the write-back");
    if (again.minutesLeft != rec.minutesRemaining) Fail("the minutes left were not written back");
    if (rec.dropFileKind == 1 && again.minutesUsed != rec.minutesUsed)
        Fail("the minutes used were not written back");
    if (rec.dropFileKind == 2 && again.minutesUsedToday != rec.sysopTimeAdjust + rec.minutesUsedToday)
        Fail("the minutes used today were not written back");
    return 0;
}
