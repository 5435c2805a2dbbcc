// fuzz_door — see the header.
#include "tests/fuzz/fuzz_door.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace hw::fuzz {

const test::TempDir& Scratch() {
    // Built on the first call and shared by every later one until the process exits.
    static test::TempDir dir;
    return dir;
}

void Reset() {
    std::error_code ec;
    // Only the entries go; the directory itself stays, because config_fuzz has made it its working
    // directory.
    for (const auto& entry : std::filesystem::directory_iterator(Scratch().path(), ec))
        std::filesystem::remove_all(entry.path(), ec);
}

FuzzDoor::FuzzDoor(std::vector<std::string> args)
    : DoorRig({.args = std::move(args), .dir = Scratch().path()}) {}

bool Returns(const std::function<void()>& f) {
    try {
        f();
        return true;
    } catch (const DoorEnded&) {
        return false;
    }
}

void Fail(std::string_view what) {
    // The precision bounds the print, since a string_view need not end in NUL.
    std::fprintf(stderr, "fuzz invariant broken: %.*s\n", static_cast<int>(what.size()), what.data());
    std::abort();
}

Parts SplitAt(std::string_view data, std::string_view mark) {
    std::size_t at = data.find(mark);
    // Without the mark all of data lands in after, so callers can use after either way.
    if (at == std::string_view::npos) return {false, {}, data};
    // Both views point into data; for "AB", three NULs and "C", at is 2 and after starts at 5.
    return {true, data.substr(0, at), data.substr(at + mark.size())};
}

}  // namespace hw::fuzz
