// caller_line — see the header.
#include "kit/serial/caller_line.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "kit/core/numbers.h"

namespace hw {
namespace {

// SO_TYPE can be read only from a socket, so a file or a terminal fails there. A listening or
// unconnected socket gets past that but has no peer, so getpeername turns it down.
bool ConnectedSocket(int fd) {
    int type = 0;
    socklen_t len = sizeof type;
    if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &len) != 0) return false;
    sockaddr_storage peer{};
    socklen_t peerLen = sizeof peer;
    return getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLen) == 0;
}

}  // namespace

bool InheritedCallerDescriptor(int fd) {
    // Descriptors 0 to 2 are left to the standard input/output rule in ChooseDoor32Line, and a
    // negative handle stops here too; F_GETFD fails when nothing is open under the number.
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

}  // namespace hw
