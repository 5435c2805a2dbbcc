// door_rig — the pty line, the drop-path helper and the presets' set-up.
#include "tests/support/door_rig.h"

#include "kit/core/hngwrk.h"
#include "kit/core/numbers.h"
#include "kit/serial/device_line.h"

namespace hw::test {

// Builds the caller's port and the ready-made doors, whose constructors open the line through the
// base rig and then fill in the caller record. Port settings travel as environment lookups, which
// can be wrapped around one another. PtyLine takes an explicit com1 first, then the pty's path,
// then its descriptor number; com1 has to be initialised before port, because Env() copies it
// while port is being built.
PtyLine::PtyLine(Clock& clock, const RigOptions& options)
    : com1(!options.com1.empty() ? options.com1
           : options.ptyByPath   ? pty.slavePath()
                                 : "fd:" + std::to_string(pty.slave())),
      port(clock, Env()) {
    port.AcceptPtysMadeBefore(kAnyPtyAge);  // the rig makes the caller's pty after its start
}

// The lambda owns its copy of com1, so a later change to the member does not reach lookups already
// handed out.
EnvLookup PtyLine::Env() const {
    return [com1 = com1](std::string_view name) {
        return name == "HNGWRK_COM1" ? com1 : ProcessEnv(name);
    };
}

// The record gets the Upper() form while the drop state keeps the exact spelling, which matters
// where file names are case-sensitive.
std::string SetDropFile(Door& door, const std::string& path) {
    door.rec.dropFilePath = Upper(path);
    door.drop.dropFilePathAsGiven = path;
    return path;
}

// Overrides even a HNGWRK_OUTPUT that env itself would supply; other names pass through.
EnvLookup ExactOutput(EnvLookup env) {
    return [env = std::move(env)](std::string_view name) {
        return name == "HNGWRK_OUTPUT" ? std::string("exact") : env(name);
    };
}

std::string Trimmed(std::string s) {
    // For an all-blank string find_last_not_of gives npos, and npos + 1 wraps to 0, so everything
    // is erased.
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

ConsoleDoor::ConsoleDoor(int hour, int minute, int second)
    : DoorRig({.time = {hour, minute, second}, .openLine = true}) {
    CallerRecord& r = door.rec;
    r.userName = "JOHN DOE";
    r.baudText = "38400";
    r.localDisplay = -1;
    r.localMode = 0;
    r.endOnCarrierLoss = 1;
    r.inactivitySeconds = 3000;
    r.minutesLeft = 999;
    // Minutes since midnight, matching the rig's clock: 10:30 gives 630.
    r.doorStartMinute = static_cast<int16_t>(hour * 60 + minute);
    r.logonMinute = r.doorStartMinute;
    r.ansiTerminal = -1;
    r.ansiMode = -1;
    r.cursorRow = 1;
    r.cursorCol = 1;
    r.nodeNumber = 1;
    r.comPort = 1;
    r.commandLine = "LOCAL";  // ending the door writes no drop file back
    door.carrierNoticeEnabled = true;
    console.SetWindow(1, 23);
    RefreshTimes(door);
}

void ConsoleDoor::MakeLocal() {
    // Only the record changes; the line opened by the constructor stays open.
    door.rec.localMode = 1;
    door.rec.baudText = "LOCAL";
}

bool ConsoleDoor::Run(const std::function<void()>& body) {
    bool returned = false;
    exitCode = RunDoor(door, [&] {
        body();
        // Reached only if body comes back normally, so a door that ends inside body leaves the
        // result false. exitCode is set either way.
        returned = true;
    });
    return returned;
}

DisplayRig::DisplayRig() : DoorRig({.openLine = true}) {
    // The hook holds this, so the rig must stay at its address while the line can write.
    line.onWrite = [this](ScriptedLine&, std::string_view bytes) { callerScreen.Write(bytes); };
    console.SetWindow(1, 23);
    CallerRecord& r = door.rec;
    r.ansiTerminal = -1;
    r.ansiMode = -1;
    r.localDisplay = -1;
    r.localMode = 0;
    r.cursorRow = 1;
    r.cursorCol = 1;
    r.minutesLeft = 999;
    r.minutesRemaining = 999;
    r.doorStartMinute = 600;  // the clock starts at 10:00
    r.logonMinute = 600;
    r.inactivitySeconds = 240;
    r.bbsName = "Test";
}

std::string SessionDoor::WriteConfig(const std::vector<std::string>& lines, const char* end,
                                     const std::string& name) {
    std::string text;
    for (const std::string& l : lines) text += l + end;
    return dir.Write(name, text);
}

std::string SessionDoor::WriteDoorSys(const std::map<int, std::string>& lines,
                                      const std::string& name) {
    std::map<int, std::string> l = {
        {1, "COM1:"}, {2, "2400"},    {3, "8"},         {4, "1"},          {5, "19200"},
        {6, "Y"},     {7, "N"},       {8, "Y"},         {9, "Y"},          {10, "JOHN SMITH"},
        {11, "Town"}, {15, "100"},    {16, "5"},        {17, "12-20-26"},  {18, "3600"},
        {19, "60"},   {20, "GR"},     {21, "23"},       {33, "C:\\BBS"},   {34, "C:\\GEN"},
        {44, "09:55"}};
    // Overrides replace defaults by line number: {19, "30"} turns "60" into "30".
    for (const auto& [n, text] : lines) l[n] = text;
    std::string text;
    // Line positions carry the meaning, so a number without an entry, such as 12, still gets an
    // empty line. Entries above 52 are not written.
    for (int n = 1; n <= 52; ++n) text += (l.count(n) ? l[n] : std::string()) + "\r\n";
    return dir.Write(name, text);
}

}  // namespace hw::test
