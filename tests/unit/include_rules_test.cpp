// include_rules_test — keeps the ties between the folders as kit/dependencies.txt lists
// them: every #include "..." under kit/, app/ and the sample door must be allowed by a row.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Reads a list of permitted ties between folders, walks the source tree and reports each quoted
// include that no row permits. Rows become rules, malformed rows become problems, and the tree
// walk adds its findings to the same list, so one failure message shows everything at once. Paths
// are compared as text relative to the root, so rows and includes have to be spelled from there. A
// second test runs the walk over a small planted tree to show that it does report.
struct Rule {
    std::string from;
    std::vector<std::string> to;
};

std::string Trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t");
    // Text of blanks alone has no first character to keep, and substr would throw when given npos
    // as its start.
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

// The ending alone tells a file from a folder, both for paths in the list and for entries of the
// tree.
bool IsFile(const std::string& p) { return p.ends_with(".h") || p.ends_with(".cpp"); }

// A row's path against a file: the file itself, a folder's direct files, or everything
// below a folder ending in /**.
bool Matches(const std::string& pattern, const std::string& file) {
    if (IsFile(pattern)) return pattern == file;
    if (pattern.ends_with("/**")) return file.starts_with(pattern.substr(0, pattern.size() - 2));
    // The parent has to be equal, so kit/core covers kit/core/door.h but nothing in a folder below
    // it.
    return fs::path(file).parent_path().string() == pattern;
}

std::vector<Rule> ReadRules(const fs::path& listFile, std::vector<std::string>& problems) {
    std::vector<Rule> rules;
    std::ifstream in(listFile);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Counted before comments and empty lines are skipped, so a reported number is the line's
        // place in the file.
        ++number;
        // Without a # find gives npos, and substr then keeps the whole line.
        line = Trim(line.substr(0, line.find('#')));
        if (line.empty()) continue;
        const size_t arrow = line.find("->");
        const size_t bar = line.find('|');
        // The bar has to come after the arrow, because the length bar - arrow - 2 below is
        // unsigned and would wrap to a huge number otherwise.
        if (arrow == std::string::npos || bar == std::string::npos || bar < arrow) {
            problems.push_back(listFile.string() + ":" + std::to_string(number) +
                               ": a row reads <from> -> <to>[, <to>] | why");
            continue;
        }
        Rule rule{Trim(line.substr(0, arrow)), {}};
        // "a -> b, c | why" leaves " b, c " here, which is split at the commas and trimmed into
        // two targets.
        std::stringstream targets(line.substr(arrow + 2, bar - arrow - 2));
        for (std::string t; std::getline(targets, t, ',');) rule.to.push_back(Trim(t));
        rules.push_back(rule);
    }
    return rules;
}

// Every include under the given roots that no rule allows, as "file:line: includes x".
std::vector<std::string> Violations(const fs::path& root, const std::vector<Rule>& rules) {
    // The named delimiter is needed because the pattern itself contains )" and would end a plain
    // raw string early. Includes in angle brackets do not match.
    static const std::regex kInclude(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<std::string> found;
    for (const char* top : {"kit", "app", "examples/sampledoor", "include"}) {
        // The directory iterator throws on a missing folder, and the planted tree below has no
        // more than kit.
        if (!fs::exists(root / top)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
            const std::string file = fs::relative(entry.path(), root).string();
            if (!entry.is_regular_file() || !IsFile(file)) continue;
            std::ifstream in(entry.path());
            std::string line;
            int number = 0;
            while (std::getline(in, line)) {
                ++number;
                std::smatch m;
                if (!std::regex_search(line, m, kInclude)) continue;
                // Copied out as a string, because the match points into line, which the next
                // getline overwrites.
                const std::string header = m[1];
                const std::string where = file + ":" + std::to_string(number) + ": includes " + header;
                // Comes before the rules are looked at, so no row can permit it.
                if (file.starts_with("kit/") && header.starts_with("app/")) {
                    found.push_back(where + " (nothing in kit/ includes app/)");
                    continue;
                }
                // Files of one folder may include each other without a row.
                if (fs::path(header).parent_path() == fs::path(file).parent_path()) continue;
                bool allowed = false;
                for (const Rule& r : rules) {
                    if (!Matches(r.from, file)) continue;
                    // Several rows may apply to one file, and a match in any of them is enough;
                    // the or keeps an earlier match from being lost.
                    for (const std::string& t : r.to) allowed = allowed || Matches(t, header);
                }
                if (!allowed) found.push_back(where + " (no row of kit/dependencies.txt allows it)");
            }
        }
    }
    return found;
}

TEST(IncludeRules, EveryIncludeIsAllowedByTheList) {
    const fs::path root = HW_SOURCE_DIR;
    std::vector<std::string> problems;
    const std::vector<Rule> rules = ReadRules(root / "kit/dependencies.txt", problems);
    // A list that cannot be opened yields no lines and so no rules, which stops the test here with
    // one clear message instead of a long run of violations.
    ASSERT_FALSE(rules.empty()) << "kit/dependencies.txt has no rows";
    for (const std::string& v : Violations(root, rules)) problems.push_back(v);
    std::string all;
    for (const std::string& p : problems) all += p + "\n";
    EXPECT_TRUE(problems.empty()) << all;
}

// The check itself: a planted include the list does not allow is reported by file and line,
// and an include of app/ from the kit is reported whatever the list says.
TEST(IncludeRules, PlantedIncludesAreReported) {
    // The process id keeps test runs going on at the same time out of each other's tree.
    const fs::path root = fs::temp_directory_path() / ("hw-include-rules-" + std::to_string(::getpid()));
    fs::create_directories(root / "kit/core");
    fs::create_directories(root / "kit/display");
    std::ofstream(root / "kit/core/numbers.cpp") << "#include \"kit/core/numbers.h\"\n"
                                                  << "\n#include \"kit/display/display.h\"\n";
    std::ofstream(root / "kit/display/display.cpp") << "#include \"app/menu.h\"\n"
                                                     << "#include \"kit/core/door.h\"\n";
    // The rule names app/menu.h on purpose: the include must be reported all the same.
    std::vector<Rule> rules{{"kit/display", {"kit/core", "app/menu.h"}}};
    const std::vector<std::string> found = Violations(root, rules);
    // Removed before the checks, since a failing ASSERT leaves the test at once and the folder
    // would remain.
    fs::remove_all(root);
    // Exactly two: the include within kit/core and the permitted one from kit/display to kit/core
    // must not appear.
    ASSERT_EQ(found.size(), 2u);
    // Searched for instead of compared by position, because the order of a directory walk is
    // unspecified.
    EXPECT_NE(std::find(found.begin(), found.end(),
                        "kit/core/numbers.cpp:3: includes kit/display/display.h (no row of "
                        "kit/dependencies.txt allows it)"),
              found.end());
    EXPECT_NE(std::find(found.begin(), found.end(),
                        "kit/display/display.cpp:1: includes app/menu.h (nothing in kit/ includes app/)"),
              found.end());
}

}  // namespace
