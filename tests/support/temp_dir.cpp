// temp_dir — see the header.
#include "tests/support/temp_dir.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace hw::test {

// Creates a uniquely named directory or borrows one, and reads and writes whole files in binary
// mode, so line ends stay as given. Only a directory made here is deleted.
TempDir::TempDir() { MakeFresh(); }

void TempDir::MakeFresh() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "hwtest.XXXXXX").string();
    // mkdtemp replaces the X's in place, so tmpl then holds the real name.
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

TempDir::TempDir(const std::filesystem::path& existing) {
    if (existing.empty()) {
        MakeFresh();
        return;
    }
    path_ = existing;
    owned_ = false;
}

TempDir::~TempDir() {
    if (!owned_) return;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string TempDir::Write(std::string_view name, std::string_view bytes) const {
    std::string p = File(name);
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return p;
}

std::string TempDir::Read(std::string_view name) const {
    std::ifstream in(File(name), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace hw::test
