// caller_line — see the header.
#include "kit/serial/caller_line.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "kit/core/config_file.h"
#include "kit/core/errors.h"
#include "kit/core/numbers.h"
#include "kit/dropfiles/door32_sys.h"
#include "kit/dropfiles/getsys.h"

namespace hw {
namespace {

bool ConnectedSocket(int fd) {
    int type = 0;
    socklen_t len = sizeof type;
    if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &len) != 0) return false;
    sockaddr_storage peer{};
    socklen_t peerLen = sizeof peer;
    return getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLen) == 0;
}

bool OnStandardIo(const LineAddress& a) {
    return a.kind == LineAddress::Kind::StandardIo ||
           (a.kind == LineAddress::Kind::Descriptor && (a.fd == 0 || a.fd == 1));
}

}  // namespace

bool InheritedCallerDescriptor(int fd) {
    if (fd <= 2 || fcntl(fd, F_GETFD) < 0) return false;
    return ConnectedSocket(fd) || isatty(fd);
}

CallerLineChoice ChooseDoor32Line(int32_t handle, const EnvLookup& env) {
    CallerLineChoice c;
    if (std::string named = env("HNGWRK_COM1"); !named.empty()) {
        c.address = ParseLineName(named);
        c.why = "HNGWRK_COM1 names it";
        return c;
    }
    if (InheritedCallerDescriptor(handle)) {
        c.address.kind = LineAddress::Kind::Descriptor;
        c.address.fd = handle;
        c.why = "handle " + Digits(handle) + " is an inherited connected descriptor";
        return c;
    }
    c.address.kind = LineAddress::Kind::StandardIo;
    c.why = "handle " + Digits(handle) + " is no inherited line: standard input/output";
    return c;
}

LinePlan PlanCallerLine(const std::vector<std::string>& args, const EnvLookup& env) {
    LinePlan plan;
    CommandLine cl;
    try {
        cl = ParseCommandLine(JoinArguments(args), [](std::string_view) { return std::string(); }, 0);
    } catch (const RuntimeError&) {
        return plan;
    }
    plan.callerOnStandardIo = LineUsesStandardIo(args);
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
    std::optional<Door32Line> seen = PeekDoor32Line(drop.asGiven);
    CallerLineChoice choice = ChooseDoor32Line(seen ? seen->handle : -1, env);
    if (env("HNGWRK_COM1").empty()) plan.portOne = choice.address;
    plan.callerOnStandardIo = OnStandardIo(choice.address);
    return plan;
}

}  // namespace hw
