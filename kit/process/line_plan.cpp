// line_plan — see the header.
#include "kit/process/line_plan.h"

#include "kit/core/command_line.h"
#include "kit/core/config_file.h"
#include "kit/core/errors.h"
#include "kit/core/numbers.h"
#include "kit/dropfiles/bbsdev_drp.h"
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

// The formats that name the caller's descriptor rather than a port (DOOR32.SYS, and
// BBSDEV.DRP unless it is a local caller): the handle they give, -1 for none or standard
// input/output. nullopt for every other format, and for a local BBSDEV.DRP caller.
std::optional<int32_t> HandleTheDropFileNames(DropFileKind kind, const std::string& path) {
    if (kind == DropFileKind::Door32Sys) {
        std::optional<Door32Line> seen = PeekDoor32Line(path);
        return seen ? seen->handle : -1;
    }
    if (kind == DropFileKind::BbsdevDrp) {
        std::optional<BbsdevLine> seen = PeekBbsdevLine(path);
        if (seen && seen->type == BbsdevLine::Type::Local) return std::nullopt;
        return seen ? seen->handle : -1;
    }
    return std::nullopt;
}

}  // namespace

LinePlan PlanCallerLine(const std::vector<std::string>& args, const EnvLookup& env) {
    LinePlan plan;
    CommandLine cl;
    try {
        cl = ParseCommandLine(JoinArguments(args), [](std::string_view) { return std::string(); }, 0);
    } catch (const RuntimeError&) {
        return plan;
    }
    plan.callerOnStandardIo = LineUsesStandardIo(args, env);
    if (cl.local) return plan;
    // A line the command line names is the caller's, whatever the drop file says.
    if (!cl.lineOption.empty()) {
        plan.callerLine = ParseLineName(cl.lineOption);
        plan.callerOnStandardIo = OnStandardIo(*plan.callerLine);
        return plan;
    }
    DropPath drop;
    const DropFormat* format = nullptr;
    if (std::optional<NamedDropFile> named = DropFileNamed(cl, env)) {
        drop = {Upper(named->path), named->path};
        format = DropFormatForNamedFile(*named);
    } else {
        if (cl.configPath.empty()) return plan;
        std::vector<std::string> config;
        try {
            config = ReadConfigLines(cl.configPathAsGiven);
        } catch (const RuntimeError&) {
            return plan;
        }
        if (config.empty()) return plan;
        drop = MakeDropPath(config[0], env);
        format = DropFormatForPath(drop.upper);
    }
    std::optional<int32_t> handle = format ? HandleTheDropFileNames(format->kind, drop.asGiven)
                                           : std::nullopt;
    if (!handle) return plan;
    CallerLineChoice choice = ChooseDoor32Line(*handle, env);
    if (env("HNGWRK_COM1").empty()) plan.portOne = choice.address;
    plan.callerOnStandardIo = OnStandardIo(choice.address);
    return plan;
}

}  // namespace hw
