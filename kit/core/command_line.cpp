// command_line — the switches of the command line and the drop-file path of the door
// configuration file.
#include "kit/core/command_line.h"

#include <cstdlib>

#include "kit/core/numbers.h"

namespace hw {

std::string JoinArguments(const std::vector<std::string>& args) {
    std::string line;
    for (size_t i = 0; i < args.size(); ++i) {
        if (i) line += ' ';
        line += args[i];
    }
    return line;
}

CommandLine ParseCommandLine(std::string_view raw, const EnvLookup& env, int16_t location) {
    CommandLine cl;
    size_t start = raw.find_first_not_of(' ');
    const std::string_view given =
        start == std::string_view::npos ? std::string_view{} : raw.substr(start);
    cl.line = Upper(given);
    const std::string& s = cl.line;
    // Slashes inside the first word are the directories of the configuration path, so the
    // "/" switches are looked for only after it.
    const size_t wordEnd = s.find(' ');
    const std::string switches = wordEnd == std::string::npos ? "" : s.substr(wordEnd);

    const size_t slash = switches.find('/');
    if (slash != std::string::npos || s.find('*') != std::string::npos) {
        if (s.find("%IRQ%") != std::string::npos)
            cl.irq = TextToInt16(env("IRQ"), location);
        else if (slash != std::string::npos)
            cl.irq = TextToInt16(switches.substr(slash + 1, 2), location);
        else
            cl.irq = TextToInt16(s.substr(0, 2), location);
    }
    cl.fossil = switches.find("/FD") != std::string::npos;
    cl.local = s.find("LOCAL") != std::string::npos;
    cl.configPath = Trim(s.substr(0, s.find(' ')));
    cl.configPathAsGiven = Trim(given.substr(0, given.find(' ')));
    return cl;
}

DropPath MakeDropPath(std::string_view line1, const EnvLookup& env) {
    DropPath p;
    p.asGiven = Trim(line1);
    p.upper = Upper(p.asGiven);
    // Both texts have the same length throughout, so a marker found in the upper-cased one
    // sits at the same place in the other.
    for (std::string_view marker : {"%PCBDRIVE%", "%PCBDIR%", "%PCBNODE%", "%WCNODEID%"}) {
        size_t at = p.upper.find(marker);
        if (at == std::string::npos) continue;
        std::string value = env(marker.substr(1, marker.size() - 2));
        p.upper.replace(at, marker.size(), value);
        p.asGiven.replace(at, marker.size(), value);
    }
    return p;
}

}  // namespace hw
