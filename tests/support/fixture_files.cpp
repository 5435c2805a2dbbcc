// fixture_files — see the header.
#include "tests/support/fixture_files.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace hw::test {

std::string Fixture(std::string_view relative) {
    // This file sits in tests/support; the fixtures beside it in tests/fixtures.
    std::filesystem::path p = std::filesystem::path(__FILE__).parent_path().parent_path() /
                              "fixtures" / std::string(relative);
    std::ifstream in(p, std::ios::binary);
    if (!in) throw std::runtime_error("no fixture " + p.string());
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace hw::test
