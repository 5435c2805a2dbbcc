// temp_dir — a fresh temporary directory per test, removed with everything in it; or an
// existing directory a test borrows, which is left as it is.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace hw::test {

class TempDir {
public:
    TempDir();
    /// Borrows existing (kept at the end); an empty path makes a fresh directory.
    explicit TempDir(const std::filesystem::path& existing);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string File(std::string_view name) const { return (path_ / name).string(); }
    /// Writes a file in the directory and returns its path.
    std::string Write(std::string_view name, std::string_view bytes) const;
    std::string Read(std::string_view name) const;

private:
    void MakeFresh();
    std::filesystem::path path_;
    bool owned_{true};
};

}  // namespace hw::test
