// command_line — the switches of the command line and the drop-file path of the door
// configuration file.
#include "kit/core/command_line.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <utility>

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

namespace {

constexpr std::string_view kDropFileNames[] = {
    "DOOR.SYS",     "DOOR32.SYS", "CALLINFO.BBS", "SFDOORS.DAT", "USERINFO.DAT",
    "TRIBBS.SYS",   "PCBOARD.SYS", "USERS.SYS",   "CHAIN.TXT",   "BBSDEV.DRP",
};

bool IsLineOption(std::string_view word) {
    return word.size() >= kLineOptionPrefix.size() &&
           Lower(word.substr(0, kLineOptionPrefix.size())) == kLineOptionPrefix;
}

// The words of a line, split at blanks.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    for (size_t at = line.find_first_not_of(' '); at != std::string_view::npos;
         at = line.find_first_not_of(' ', at)) {
        const size_t end = std::min(line.find(' ', at), line.size());
        words.push_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

// The line without its "--line=" words (the first one's value kept in option). Untouched
// when it has none, so that the switches are read from exactly what was given.
std::string WithoutLineOption(std::string_view given, std::string& option) {
    std::vector<std::string_view> words = Words(given);
    if (std::none_of(words.begin(), words.end(), IsLineOption)) return std::string(given);
    std::string kept;
    for (std::string_view w : words) {
        if (IsLineOption(w)) {
            if (option.empty()) option = std::string(w.substr(kLineOptionPrefix.size()));
            continue;
        }
        if (!kept.empty()) kept += ' ';
        kept += w;
    }
    return kept;
}

}  // namespace

bool IsDropFileName(std::string_view path) {
    const size_t slash = path.find_last_of("/\\");
    const std::string name = Upper(slash == std::string_view::npos ? path : path.substr(slash + 1));
    for (std::string_view known : kDropFileNames)
        if (name == known) return true;
    // DORINFO<x>.DEF: one letter or digit for the node.
    return name.size() == 12 && name.starts_with("DORINFO") && name.ends_with(".DEF") &&
           std::isalnum(static_cast<unsigned char>(name[7]));
}

bool MentionsLocal(std::string_view upperLine) {
    bool first = true;  // the first word that is no "--line=" word: the path
    for (std::string_view word : Words(upperLine)) {
        if (IsLineOption(word)) continue;
        const bool path = std::exchange(first, false);
        if (path && IsDropFileName(word)) continue;
        if (word.find("LOCAL") != std::string_view::npos) return true;
    }
    return false;
}

std::optional<NamedDropFile> DropFileNamed(const CommandLine& cl, const EnvLookup& env) {
    if (cl.local) return std::nullopt;
    if (cl.dropFileNamed) return NamedDropFile{cl.configPathAsGiven, false};
    if (!cl.configPathAsGiven.empty()) return std::nullopt;
    if (std::string bbsdev = env("BBSDEV_DRP"); !bbsdev.empty()) return NamedDropFile{bbsdev, true};
    return std::nullopt;
}

CommandLine ParseCommandLine(std::string_view raw, const EnvLookup& env, int16_t location) {
    CommandLine cl;
    size_t start = raw.find_first_not_of(' ');
    const std::string_view whole =
        start == std::string_view::npos ? std::string_view{} : raw.substr(start);
    cl.line = Upper(whole);
    const std::string kept = WithoutLineOption(whole, cl.lineOption);
    const std::string_view given = kept;
    const std::string s = Upper(given);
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
    cl.configPath = Trim(s.substr(0, s.find(' ')));
    cl.configPathAsGiven = Trim(given.substr(0, given.find(' ')));
    cl.dropFileNamed = IsDropFileName(cl.configPathAsGiven);
    // A drop file's path is no test for LOCAL: /usr/local/bbs/DOOR.SYS is a caller.
    cl.local = MentionsLocal(s);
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
