// code_map_test — keeps CODE-MAP.md true: every source file under kit/ and app/ is named by
// exactly one of its lines, and every file a line names is there. A missing file's message
// is the line to add, made from the file's own opening comment, so whoever merges a new
// file can paste it where the file comes in the map's order.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

bool IsSource(const std::string& file) {
    return file.ends_with(".h") || file.ends_with(".cpp") || file.ends_with(".h.in");
}

// The files a map line names: "- `kit/x/y.{h,cpp}` — ..." names kit/x/y.h and kit/x/y.cpp,
// "- `kit/x/z.h` — ..." names kit/x/z.h. Returns nothing for any other line.
std::vector<std::string> NamedBy(const std::string& line) {
    static const std::regex kEntry(R"(^- `([^`{]+)(?:\{([^}`]+)\})?`)");
    std::smatch m;
    if (!std::regex_search(line, m, kEntry)) return {};
    const std::string stem = m[1];
    if (!m[2].matched) return {stem};
    std::vector<std::string> files;
    std::stringstream endings(m[2].str());
    for (std::string e; std::getline(endings, e, ',');) files.push_back(stem + e);
    return files;
}

// What a file says it is for: its opening comment ("// name — what it owns. More."), its
// lines joined, up to the end of the first sentence.
std::string Purpose(const fs::path& file) {
    std::ifstream in(file);
    std::string comment;
    for (std::string line; std::getline(in, line) && line.starts_with("//");)
        comment += (comment.empty() ? "" : " ") + line.substr(line.find_first_not_of("/ "));
    static const std::regex kOpening(R"(^\S+\s+—\s+(.*)$)");
    std::smatch m;
    if (!std::regex_search(comment, m, kOpening)) return "what it is for";
    std::string text = m[1];
    if (const size_t stop = text.find(". "); stop != std::string::npos) text.resize(stop + 1);
    return text;
}

// Everything wrong with the map against the tree at root, one message each.
std::vector<std::string> Problems(const fs::path& root) {
    std::vector<std::string> problems;
    std::ifstream map(root / "CODE-MAP.md");
    if (!map) return {"CODE-MAP.md is missing at the top of the tree"};

    std::map<std::string, int> named;  // file -> line number of the map
    std::string line;
    for (int number = 1; std::getline(map, line); ++number) {
        for (const std::string& file : NamedBy(line)) {
            if (auto [it, fresh] = named.emplace(file, number); !fresh)
                problems.push_back("CODE-MAP.md lines " + std::to_string(it->second) + " and " +
                                   std::to_string(number) + " both name " + file + ": keep one");
            if (!fs::is_regular_file(root / file))
                problems.push_back("CODE-MAP.md line " + std::to_string(number) + " names " + file +
                                   ", which is not in the tree: remove or correct the line");
        }
    }

    std::set<std::string> sources;
    for (const char* top : {"kit", "app"}) {
        if (!fs::exists(root / top)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
            const std::string file = fs::relative(entry.path(), root).string();
            if (entry.is_regular_file() && IsSource(file)) sources.insert(file);
        }
    }
    std::set<std::string> told;  // a new header and its source get one message
    for (const std::string& file : sources) {
        if (named.contains(file)) continue;
        const std::string stem = file.substr(0, file.rfind(file.ends_with(".h.in") ? ".h.in" : "."));
        if (told.contains(stem)) continue;
        told.insert(stem);
        const bool pair = sources.contains(stem + ".h") && sources.contains(stem + ".cpp");
        const std::string entry = pair ? stem + ".{h,cpp}" : file;
        const fs::path described = root / (pair ? stem + ".h" : file);
        std::string message = "CODE-MAP.md has no line for " + file + ". Add this line in the section " +
                              "where the file comes in the order a key and a drop file travel";
        if (pair && (named.contains(stem + ".h") || named.contains(stem + ".cpp")))
            message += " (in place of the line naming its other half, line " +
                       std::to_string(named.contains(stem + ".h") ? named[stem + ".h"] : named[stem + ".cpp"]) +
                       ")";
        problems.push_back(message + ":\n- `" + entry + "` — " + Purpose(described));
    }
    return problems;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    return all;
}

TEST(CodeMap, NamesEverySourceFileUnderKitAndAppOnce) {
    const std::vector<std::string> problems = Problems(HW_SOURCE_DIR);
    EXPECT_TRUE(problems.empty()) << Joined(problems);
}

// The check itself, on a small planted tree: a new module, a new source beside a header the
// map names alone, a line for a file that has gone, a file named twice.
TEST(CodeMap, PlantedFaultsAreReportedWithTheLineToAdd) {
    const fs::path root = fs::temp_directory_path() / ("hw-code-map-" + std::to_string(::getpid()));
    fs::create_directories(root / "kit/dropfiles");
    fs::create_directories(root / "app");
    std::ofstream(root / "kit/dropfiles/chain_txt.h") << "// chain_txt — CHAIN.TXT: its reader over one\n"
                                                      << "// table of its lines. More.\n#pragma once\n";
    std::ofstream(root / "kit/dropfiles/chain_txt.cpp") << "// chain_txt — see the header.\n";
    std::ofstream(root / "kit/dropfiles/getsys.h") << "// getsys — the registry.\n";
    std::ofstream(root / "kit/dropfiles/getsys.cpp") << "// getsys — see the header.\n";
    std::ofstream(root / "app/lhall.cpp") << "// lhall — main.\n";
    std::ofstream(root / "CODE-MAP.md") << "# Code map\n"
                                        << "- `kit/dropfiles/getsys.h` — the registry.\n"
                                        << "- `kit/dropfiles/gone.{h,cpp}` — removed since.\n"
                                        << "- `app/lhall.cpp` — main.\n"
                                        << "- `app/lhall.cpp` — main again.\n";
    const std::vector<std::string> found = Problems(root);
    fs::remove_all(root);
    const std::vector<std::string> expected = {
        "CODE-MAP.md line 3 names kit/dropfiles/gone.h, which is not in the tree: remove or correct the line",
        "CODE-MAP.md line 3 names kit/dropfiles/gone.cpp, which is not in the tree: remove or correct the line",
        "CODE-MAP.md lines 4 and 5 both name app/lhall.cpp: keep one",
        "CODE-MAP.md has no line for kit/dropfiles/chain_txt.cpp. Add this line in the section where the "
        "file comes in the order a key and a drop file travel:\n"
        "- `kit/dropfiles/chain_txt.{h,cpp}` — CHAIN.TXT: its reader over one table of its lines.",
        "CODE-MAP.md has no line for kit/dropfiles/getsys.cpp. Add this line in the section where the file "
        "comes in the order a key and a drop file travel (in place of the line naming its other half, line "
        "2):\n"
        "- `kit/dropfiles/getsys.{h,cpp}` — the registry.",
    };
    EXPECT_EQ(found, expected) << Joined(found);
}

}  // namespace
