// cwd_guard — runs a test inside a directory and returns to the old one afterwards, for kit
// routines that open files in the current directory.
#pragma once

#include <filesystem>

namespace hw::test {

class CwdGuard {
public:
    explicit CwdGuard(const std::filesystem::path& dir) : old_(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    ~CwdGuard() {
        std::error_code ec;
        std::filesystem::current_path(old_, ec);
    }
    CwdGuard(const CwdGuard&) = delete;
    CwdGuard& operator=(const CwdGuard&) = delete;

private:
    std::filesystem::path old_;
};

}  // namespace hw::test
