// fixture_files — the bytes of a file under tests/fixtures, for the unit and end-to-end tests
// alike.
#pragma once

#include <string>
#include <string_view>

namespace hw::test {

/// The bytes of tests/fixtures/<relative>; throws when there is no such file.
std::string Fixture(std::string_view relative);

}  // namespace hw::test
