// pcboard_fixture — builds the binary files of a PCBoard node for tests: PCBOARD.SYS, the
// user file, PCBOARD.DAT and USERS.SYS, with a distinctive value at every offset the kit
// reads and a byte pattern everywhere else. Writes bytes by hand and needs nothing of the
// kit, so the end-to-end tests use it too.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/temp_dir.h"

namespace hw::test {

using Bytes = std::vector<uint8_t>;

void SetText(Bytes& b, size_t offset, std::string_view text);
void SetLe16(Bytes& b, size_t offset, int16_t value);
void SetLe32(Bytes& b, size_t offset, int32_t value);
int16_t Le16At(const Bytes& b, size_t offset);
int32_t Le32At(const Bytes& b, size_t offset);
std::string TextAt(const Bytes& b, size_t offset, size_t size);
Bytes ToBytes(std::string_view s);
std::string ToString(const Bytes& b);

/// 128 bytes: speeds 38400/14400, "-1"," 0","-1"," 0" switches, sysop next "N", error
/// corrected, colour, node chat "U", user record 2, first name ALICE, password SECRET, logon
/// 10:00 (minute 600), 5 minutes used, 60 allowed, 512 K, conference "7", language "ENG ",
/// name ALICE WALKER, 45 minutes left, node 3, port "2"; bytes nobody reads hold 0xA0 +
/// (offset & 0x3F).
Bytes PcboardSysBytes();

/// 400 bytes: city SPRINGFIELD, phones 555-0100 and 555-0199, last call 941231, expert "Y",
/// protocol "Z", last scan 950102, level 110, 321 calls, page length 23, 12 up, 34 down,
/// comment "LIKES DOORS", 20 minutes used today, expiration 991231; other bytes a pattern.
Bytes UserRecordBytes();

/// A record of the user file that is not the caller's: every byte (record + 1) x 17.
Bytes OtherUserRecord(int record);

/// PCBOARD.DAT of `lines` lines ending in CR LF, line 29 the user file, line 30 the caller log.
std::string PcboardDatText(std::string_view usersFile, std::string_view callerLog,
                           size_t lines = 119);

/// The USERS.SYS block of a version (258 bytes below 1500, 285 from 1500): name MARY
/// JONES zero-padded, city OAKDALE, password HUNTER2, phones, expert byte 1, protocol "X",
/// level 250, 77 calls, page length 24, 5 up, 6 down, 123456 bytes today, comment, 20
/// minutes used today, extras 7/10/11/3 = 1234, 99999, -5, 200, messages 42, alias marker
/// "1" and alias "MJ"; other bytes 0xC0 + (offset & 0x1F).
Bytes UsersSysBytes(int16_t version);

/// A node in a temporary directory: PCBOARD.SYS, PCBOARD.DAT naming USERS and CALLER, a
/// user file of three records with the caller as record 2, and (when usersSysVersion is
/// nonzero) USERS.SYS. Members hold what was written, to compare against.
struct PcboardNode {
    explicit PcboardNode(const TempDir& dir, int16_t usersSysVersion = 0);
    void Rewrite() const;  ///< writes the members' bytes to the files again

    const TempDir& dir;
    Bytes pcboardSys;
    Bytes userRecord;
    Bytes usersSys;
    std::string pcboardDat;
    std::string pcboardSysPath, pcboardDatPath, usersFilePath, callerLogBase, usersSysPath;

    /// The user file as written: records 1 and 3 other callers, record 2 userRecord.
    std::string UserFile() const;
};

/// Sets (or, with nullptr, removes) an environment variable until the end of the scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

}  // namespace hw::test
