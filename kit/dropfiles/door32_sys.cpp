// door32_sys — DOOR32.SYS, a text file of 11 lines, one value per line, read trimmed:
// comm type, handle, baud rate, BBS software, user record, real name, alias, security
// level, minutes left, emulation, node. Lines after the 11th are ignored; numbers that are
// blank or not numbers read as 0, and numbers out of a field's range are held to it.
#include "kit/dropfiles/door32_sys.h"

#include "kit/core/files.h"
#include "kit/core/numbers.h"
#include "kit/dropfiles/open_drop_file.h"
#include "kit/dropfiles/line_file.h"

namespace hw {
namespace {

using namespace lines;
using namespace lines::codec;

constexpr int16_t kReadLocation = 77;

// 3: the connect rate, which is also the port rate: the host has no other.
void ReadBaud(Door& door, TextField f, std::string_view line, int16_t) {
    door.rec.*f = std::string(line);
    door.rec.lockedRateText = std::string(line);
}

// 10: 0 ASCII, 1 ANSI, 2 AVATAR (shown as ANSI), 3 RIP, 4 the most the caller has (ANSI,
// RIP allowed). graphicsText keeps the DOOR.SYS words for what was chosen.
void ReadEmulation(Door& door, TextField f, std::string_view line, int16_t) {
    CallerRecord& rec = door.rec;
    int16_t emulation = ClampToInt16(line);
    const bool colour = emulation >= 1 && emulation <= 4;
    rec.*f = emulation == 3 || emulation == 4 ? "RIP" : colour ? "GR" : "NG";
    rec.ansiMode = colour ? Flag{-1} : Flag{0};
    if (emulation == 3) rec.ripTerminal = 1;
}

constexpr LineCodec<std::string> Baud{ReadBaud, WriteText};
constexpr LineCodec<std::string> Emulation{ReadEmulation, WriteText};

using R = CallerRecord;
constexpr LineRow kLines[] = {
    {Int16, &R::commType},          // 1: comm type: 0 local, 1 serial, 2 telnet
    {Int32, &R::commHandle},        // 2: the caller's descriptor (a port number on some hosts)
    {Baud, &R::baudText},           // 3: baud rate
    {Text, &R::dropBbsName},        // 4: BBS software and version
    {Int16, &R::userRecordNumber},  // 5: user record number
    {Text, &R::userName},           // 6: caller's real name
    {Text, &R::aliasName},          // 7: caller's alias
    {Int32, &R::securityLevel},     // 8: security level
    {Int16, &R::minutesLeft},       // 9: minutes left (some hosts write seconds or a constant)
    {Emulation, &R::graphicsText},  // 10: emulation
    {Int16, &R::nodeNumber},        // 11: node number
};
static_assert(std::size(kLines) == 11);

// Written by no one: the write location is never raised.
constexpr LineFormat kFormat{kLines, Trimming::Blanks, kReadLocation, 0};

}  // namespace

void ReadDoor32Sys(Door& door) {
    std::string path = OpenDropFile(door, DropPathToOpen(door), kReadLocation);
    ReadFormat(door, kFormat, path);
    CallerRecord& rec = door.rec;
    // DOOR32.SYS names no port: the caller's line is port 1, whatever it really is.
    rec.comPort = 1;
    rec.comPortText = "COM1:";
    rec.localDisplay = -1;
    rec.timesOn = 1;
    rec.lastCallDate = TodayMmDdYy(door);
    StampLogonNow(door);
}

std::optional<Door32Line> PeekDoor32Line(const std::string& path) {
    std::optional<std::string> found = FindFile(path);
    if (!found) return std::nullopt;
    try {
        SplitFile file = ReadLineFile(*found, 2, Trimming::Blanks, kReadLocation);
        Door32Line line;
        if (!file.lines.empty()) line.commType = ClampToInt16(file.lines[0]);
        if (file.lines.size() > 1) line.handle = ClampToInt32(file.lines[1]);
        return line;
    } catch (const RuntimeError&) {
        return std::nullopt;
    }
}

}  // namespace hw
