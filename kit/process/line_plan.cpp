// line_plan — see the header.
#include "kit/process/line_plan.h"

#include "kit/core/command_line.h"
#include "kit/core/config_file.h"
#include "kit/core/errors.h"
#include "kit/dropfiles/door32_sys.h"
#include "kit/dropfiles/getsys.h"
#include "kit/serial/caller_line.h"

namespace hw {
namespace {

// Descriptor 0 or 1 is standard input or output under another name, so it counts the same; a
// descriptor of 5, say, does not.
bool OnStandardIo(const LineAddress& a) {
    return a.kind == LineAddress::Kind::StandardIo ||
           (a.kind == LineAddress::Kind::Descriptor && (a.fd == 0 || a.fd == 1));
}

}  // namespace

LinePlan PlanCallerLine(const std::vector<std::string>& args, const EnvLookup& env) {
    LinePlan plan;
    CommandLine cl;
    try {
        cl = ParseCommandLine(JoinArguments(args), [](std::string_view) { return std::string(); }, 0);
    } catch (const RuntimeError&) {
        // Arguments that do not parse give the default plan instead of an exception.
        return plan;
    }
    // Set before the early returns below, so this answer stands unless a DOOR32.SYS replaces it at
    // the end.
    plan.callerOnStandardIo = LineUsesStandardIo(args, env);
    if (cl.local || cl.configPath.empty()) return plan;
    std::vector<std::string> config;
    try {
        config = ReadConfigLines(cl.configPathAsGiven);
    } catch (const RuntimeError&) {
        return plan;
    }
    if (config.empty()) return plan;
    DropPath drop = MakeDropPath(config[0], env);
    const DropFormat* format = DropFormatForPath(drop.upper);
    if (!format || format->kind != DropFileKind::Door32Sys) return plan;
    // With nothing to peek at, the handle passed on is -1 and a line is still chosen.
    std::optional<Door32Line> seen = PeekDoor32Line(drop.asGiven);
    CallerLineChoice choice = ChooseDoor32Line(seen ? seen->handle : -1, env);
    // A non-empty HNGWRK_COM1 leaves portOne at its default.
    if (env("HNGWRK_COM1").empty()) plan.portOne = choice.address;
    plan.callerOnStandardIo = OnStandardIo(choice.address);
    return plan;
}

}  // namespace hw
