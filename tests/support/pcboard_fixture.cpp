// pcboard_fixture — see the header.
#include "tests/support/pcboard_fixture.h"

#include <cstdlib>

namespace hw::test {

// Builds byte images of PCBoard's system and user files and puts them in a test directory. The
// larger record builders first fill the whole record with a pattern and then lay known fields over
// it at fixed offsets, so bytes outside those fields have recognisable values. PcboardNode holds
// the images in memory and Rewrite copies them to disk, so a changed image reaches the files only
// after another Rewrite. ScopedEnv separately swaps one environment variable for the length of a
// scope.
void SetText(Bytes& b, size_t offset, std::string_view text) {
    // Neither pads nor terminates: a text shorter than its field leaves the old bytes behind it,
    // hence the trailing blanks in the builders' texts. at() throws when the text runs past the
    // end instead of growing the record.
    for (size_t i = 0; i < text.size(); ++i) b.at(offset + i) = static_cast<uint8_t>(text[i]);
}

void SetLe16(Bytes& b, size_t offset, int16_t value) {
    // The unsigned copy keeps the bit pattern of a negative value, so division yields plain bytes:
    // -2 becomes 65534 and is stored as 254, 255.
    auto u = static_cast<uint16_t>(value);
    b.at(offset) = static_cast<uint8_t>(u % 256);
    b.at(offset + 1) = static_cast<uint8_t>(u / 256);
}

void SetLe32(Bytes& b, size_t offset, int32_t value) {
    auto u = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) {
        b.at(offset + static_cast<size_t>(i)) = static_cast<uint8_t>(u % 256);
        u /= 256;
    }
}

int16_t Le16At(const Bytes& b, size_t offset) {
    return static_cast<int16_t>(static_cast<uint16_t>(b.at(offset) + 256 * b.at(offset + 1)));
}

int32_t Le32At(const Bytes& b, size_t offset) {
    uint32_t u = 0;
    // Starts at the highest byte: 159, 134, 1, 0 builds up as 0, 1, 390 and then 99999.
    for (int i = 3; i >= 0; --i) u = u * 256 + b.at(offset + static_cast<size_t>(i));
    return static_cast<int32_t>(u);
}

std::string TextAt(const Bytes& b, size_t offset, size_t size) {
    // Iterators are not checked as at() is, so offset + size must lie within b.
    return std::string(b.begin() + static_cast<ptrdiff_t>(offset),
                       b.begin() + static_cast<ptrdiff_t>(offset + size));
}

Bytes ToBytes(std::string_view s) { return Bytes(s.begin(), s.end()); }
std::string ToString(const Bytes& b) { return std::string(b.begin(), b.end()); }

Bytes PcboardSysBytes() {
    Bytes b(128);
    // The filler runs from 0xA0 to 0xDF and repeats every 64 bytes, so none of it is zero or
    // ASCII.
    for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(0xA0 + (i & 0x3F));
    SetText(b, 0, "-1 0-1 0");
    SetText(b, 8, "N");
    SetText(b, 9, "-1");
    SetText(b, 11, "Y");
    SetText(b, 12, "U");
    SetText(b, 13, "38400");
    SetText(b, 18, "14400");
    SetLe16(b, 23, 2);
    SetText(b, 25, "ALICE          ");
    SetText(b, 40, "SECRET      ");
    SetLe16(b, 52, 600);
    SetLe16(b, 54, 5);
    SetText(b, 56, "10:00");
    SetLe16(b, 61, 60);
    SetLe16(b, 63, 512);
    SetText(b, 65, "7");
    SetText(b, 80, "ENG ");
    SetText(b, 84, "ALICE WALKER             ");
    SetLe16(b, 109, 45);
    b[111] = 3;
    SetText(b, 125, "2");
    return b;
}

Bytes UserRecordBytes() {
    Bytes b(400);
    // The filler stays between 33 and 122, printable ASCII without the blank, so a field not set
    // below reads as text and not as empty.
    for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(0x21 + (i * 7) % 90);
    SetText(b, 25, "SPRINGFIELD             ");
    SetText(b, 61, "555-0100     ");
    SetText(b, 74, "555-0199     ");
    SetText(b, 87, "941231");
    SetText(b, 98, "Y");
    SetText(b, 99, "Z");
    SetText(b, 101, "950102");
    b[107] = 110;
    SetLe16(b, 108, 321);
    b[110] = 23;
    SetLe16(b, 111, 12);
    SetLe16(b, 113, 34);
    SetText(b, 123, "LIKES DOORS                   ");
    SetLe16(b, 183, 20);
    SetText(b, 185, "991231");
    return b;
}

// One value fills the record, 34 for record 1 and 68 for record 3, so neighbours can be told
// apart.
Bytes OtherUserRecord(int record) { return Bytes(400, static_cast<uint8_t>((record + 1) * 17)); }

std::string PcboardDatText(std::string_view usersFile, std::string_view callerLog, size_t lines) {
    std::string s;
    for (size_t n = 1; n <= lines; ++n) {
        // Lines other than these two carry their own number. With lines below 30 the caller log is
        // left out, and below 29 the users file too.
        if (n == 29)
            s += usersFile;
        else if (n == 30)
            s += callerLog;
        else
            s += "line " + std::to_string(n);
        s += "\r\n";
    }
    return s;
}

Bytes UsersSysBytes(int16_t version) {
    // From version 1500 the record is 27 bytes longer; the tail starting at 258 is set only then.
    Bytes b(version >= 1500 ? 285 : 258);
    for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(0xC0 + (i & 0x1F));
    SetLe16(b, 0, version);
    // This field is filled up with NULs, not blanks: 10 characters and 16 NULs cover offsets 40 to
    // 65.
    Bytes name(26, 0);
    SetText(name, 0, "MARY JONES");
    SetText(b, 40, ToString(name));
    SetText(b, 66, "OAKDALE                  ");
    SetText(b, 91, std::string("HUNTER2") + std::string(6, '\0'));
    SetText(b, 104, "555-0300      ");
    SetText(b, 118, "555-0399      ");
    b[140] = 1;
    SetText(b, 141, "X");
    SetLe16(b, 145, 250);
    SetLe16(b, 147, 77);
    b[149] = 24;
    SetLe16(b, 150, 5);
    SetLe16(b, 152, 6);
    SetLe32(b, 154, 123456);
    SetText(b, 158, "PLAYS CHESS                    ");
    SetLe16(b, 220, 20);
    SetLe16(b, 226, 1234);
    SetLe32(b, 228, 99999);
    SetLe32(b, 232, -5);
    b[236] = 200;
    SetLe32(b, 250, 7777);
    SetLe32(b, 254, 42);
    if (version >= 1500) {
        SetText(b, 258, "1");
        SetText(b, 259, "MJ                        ");
    }
    return b;
}

PcboardNode::PcboardNode(const TempDir& d, int16_t usersSysVersion) : dir(d) {
    pcboardSys = PcboardSysBytes();
    userRecord = UserRecordBytes();
    pcboardSysPath = dir.File("PCBOARD.SYS");
    pcboardDatPath = dir.File("PCBOARD.DAT");
    usersFilePath = dir.File("USERS");
    callerLogBase = dir.File("CALLER");
    // Needs the two paths above, because the text embeds them.
    pcboardDat = PcboardDatText(usersFilePath, callerLogBase);
    // Version 0 builds no image, and Rewrite skips USERS.SYS while usersSys is empty.
    if (usersSysVersion != 0) {
        usersSys = UsersSysBytes(usersSysVersion);
        usersSysPath = dir.File("USERS.SYS");
    }
    Rewrite();
}

std::string PcboardNode::UserFile() const {
    // The user under test is the second record, starting at byte 400, so reading the wrong record
    // yields filler.
    return ToString(OtherUserRecord(1)) + ToString(userRecord) + ToString(OtherUserRecord(3));
}

void PcboardNode::Rewrite() const {
    dir.Write("PCBOARD.SYS", ToString(pcboardSys));
    dir.Write("PCBOARD.DAT", pcboardDat);
    dir.Write("USERS", UserFile());
    // Emptying usersSys later only skips the write; a USERS.SYS already on disk stays.
    if (!usersSys.empty()) dir.Write("USERS.SYS", ToString(usersSys));
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
    // Saved before the change, since setenv may invalidate the pointer getenv returned.
    if (const char* v = std::getenv(name)) old_ = v;
    if (value)
        ::setenv(name, value, 1);
    else
        ::unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
    // A variable that was unset is removed again, not left empty. Nested scopes on one name must
    // end in reverse order to restore the first value.
    if (old_)
        ::setenv(name_.c_str(), old_->c_str(), 1);
    else
        ::unsetenv(name_.c_str());
}

}  // namespace hw::test
