// dos_path — DOS path to Linux path, with case-insensitive lookup per component.
#include "kit/dropfiles/dos_path.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstdlib>
#include <optional>

#include "kit/core/files.h"

namespace hw {
namespace {

bool HasDrive(std::string_view p) {
    return p.size() >= 2 && p[1] == ':' &&
           ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'));
}

bool Exists(const std::string& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0;
}

// The entry of dir whose name equals name ignoring ASCII case, if any.
std::optional<std::string> MatchInDir(const std::string& dir, const std::string& name) {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return std::nullopt;
    std::optional<std::string> found;
    while (dirent* e = ::readdir(d)) {
        if (::strcasecmp(e->d_name, name.c_str()) == 0) {
            found = e->d_name;
            break;
        }
    }
    ::closedir(d);
    return found;
}

// Walks the components of a slash path, taking each as written when it exists and
// otherwise the entry that matches it ignoring case; after the first component that
// matches nothing the rest is kept as written.
std::string ResolveEachComponent(const std::string& path) {
    if (Exists(path)) return path;
    bool absolute = !path.empty() && path[0] == '/';
    std::string done = absolute ? "/" : "";
    size_t pos = absolute ? 1 : 0;
    bool resolving = true;
    while (pos <= path.size()) {
        size_t slash = path.find('/', pos);
        std::string part = path.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
        pos = slash == std::string::npos ? path.size() + 1 : slash + 1;
        if (part.empty()) continue;
        std::string candidate = done + part;
        if (resolving && part != "." && part != ".." && !Exists(candidate)) {
            if (auto m = MatchInDir(done.empty() ? "." : done, part))
                candidate = done + *m;
            else
                resolving = false;
        }
        done = candidate;
        if (pos <= path.size()) done += '/';
    }
    return done;
}

}  // namespace

bool IsDosPath(std::string_view path) {
    return HasDrive(path) || path.find('\\') != std::string_view::npos;
}

std::string LinuxPath(std::string_view path, const EnvLookup& env) {
    if (!IsDosPath(path)) return ResolvePath(path);
    std::string rest(path);
    std::string base;
    if (HasDrive(rest)) {
        char letter = rest[0] >= 'a' ? static_cast<char>(rest[0] - 'a' + 'A') : rest[0];
        std::string var = std::string("HNGWRK_DRIVE_") + letter;
        const std::string mapped = env(var);
        rest = rest.substr(2);
        if (!mapped.empty()) {
            base = mapped;
            if (!base.empty() && base.back() == '/') base.pop_back();
            if (rest.empty() || (rest[0] != '\\' && rest[0] != '/')) base += '/';
        }
    }
    for (char& c : rest)
        if (c == '\\') c = '/';
    return ResolveEachComponent(base + rest);
}

}  // namespace hw
