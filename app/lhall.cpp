// lhall — the Lanternhall door menu: the sysop's own commands, else the process wiring
// around the menu.
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "app/menu.h"
#include "app/sysop_command.h"
#include "kit/process/door_process.h"

namespace {

// Standard output for the sysop's commands, as a stream made only when one runs. The door
// itself never writes to standard output through a stream, and the standard streams'
// start-up (which <iostream> brings into every run) would cost a waiting door a good part
// of its memory.
class StandardOutput final : public std::streambuf {
protected:
    int_type overflow(int_type ch) override {
        if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
        const char c = traits_type::to_char_type(ch);
        return xsputn(&c, 1) == 1 ? ch : traits_type::eof();
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        std::streamsize done = 0;
        while (done < n) {
            const ssize_t w = ::write(STDOUT_FILENO, s + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) break;
            done += w;
        }
        return done;
    }
};

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (lhall::IsSysopCommand(args)) {
        StandardOutput buffer;
        std::ostream out(&buffer);
        return lhall::RunSysopCommand(args, out, hw::ProcessEnv).value_or(2);
    }
    return hw::RunDoorProcess(argc, argv, lhall::RunMenu);
}
