// proc_files — see the header.
#include "kit/core/proc_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <ctime>

namespace hw {

// Reads until end of file, as one read need not return everything. A failure part way returns the
// text gathered so far.
std::string ReadProcFile(const std::string& path) {
    std::string text;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return text;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        // The size is tested before appending, so the result can pass 1 MiB by up to one buffer.
        if (n <= 0 || text.size() > 1024 * 1024) break;
        text.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return text;
}

// from_chars skips no blanks itself, so a failed parse moves on one character and tries again: "12
// 34" gives 12, then 34.
std::vector<int> NumbersIn(std::string_view text) {
    std::vector<int> numbers;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        int n = 0;
        const auto [next, ec] = std::from_chars(p, end, n);
        if (ec == std::errc{}) {
            numbers.push_back(n);
            p = next;
        } else {
            ++p;
        }
    }
    return numbers;
}

// Entries come in the order readdir gives them, unsorted. A directory that cannot be opened looks
// the same as one without numbered entries.
std::vector<int> NumberedEntries(const std::string& path) {
    std::vector<int> numbers;
    DIR* dir = ::opendir(path.c_str());
    if (dir == nullptr) return numbers;
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view name = e->d_name;
        int n = 0;
        const auto [next, ec] = std::from_chars(name.data(), name.data() + name.size(), n);
        // The whole name must be consumed, so "12" is taken while "12a", "." and ".." are left
        // out.
        if (ec == std::errc{} && next == name.data() + name.size()) numbers.push_back(n);
    }
    ::closedir(dir);
    return numbers;
}

// The views point into the caller's text, which must outlive them. For "42 (a) b) S 1" the last
// ")" is the one after b, leaving "S" and "1".
std::vector<std::string_view> StatFieldsAfterName(std::string_view stat) {
    std::vector<std::string_view> fields;
    const size_t close = stat.rfind(')');
    if (close == std::string_view::npos) return fields;
    stat.remove_prefix(close + 1);
    while (!stat.empty()) {
        const size_t start = stat.find_first_not_of(" \n");
        if (start == std::string_view::npos) break;
        stat.remove_prefix(start);
        // With no separator left, find_first_of gives npos, and min turns it into the remaining
        // length so the last field is kept.
        const size_t end = std::min(stat.find_first_of(" \n"), stat.size());
        fields.push_back(stat.substr(0, end));
        stat.remove_prefix(end);
    }
    return fields;
}

// Works out the process's age on the since-boot clock and takes it from the real-time clock.
// Setting the real-time clock between two calls therefore changes the answer.
int64_t ThisProcessStartedAtNs() {
    // The start is the 22nd field of the line, the 20th after the name.
    const std::string stat = ReadProcFile("/proc/self/stat");
    const std::vector<std::string_view> fields = StatFieldsAfterName(stat);
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    // This check keeps fields[19] in bounds and the division by ticksPerSecond valid.
    if (fields.size() < 20 || ticksPerSecond <= 0) return -1;
    int64_t startTicks = 0;
    const std::string_view field = fields[19];
    if (std::from_chars(field.data(), field.data() + field.size(), startTicks).ec != std::errc{})
        return -1;
    timespec sinceBoot{}, now{};
    if (::clock_gettime(CLOCK_BOOTTIME, &sinceBoot) != 0 || ::clock_gettime(CLOCK_REALTIME, &now) != 0)
        return -1;
    const auto ns = [](const timespec& t) { return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; };
    // At 100 ticks a second a tick is 10,000,000 ns, so 500 ticks are 5 s after boot; if 8 s have
    // passed since boot, the result is now less 3 s.
    const int64_t startSinceBoot = startTicks * (1'000'000'000 / ticksPerSecond);
    return ns(now) - (ns(sinceBoot) - startSinceBoot);
}

}  // namespace hw
