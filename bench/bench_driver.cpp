// bench_driver — measures the real lhall beside the floor program on real ptys and a
// loopback socket: idle cost, echo latency, start-up, output cost, memory, hang-up and many
// nodes at once, then prints one table with the floor's figures and the ratios. Every
// process it starts is ended by its own pid; each run gets a fresh copy of the door's files.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/pty_pair.h"

namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------- small helpers

int64_t NowNs() {
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

[[noreturn]] void Die(const std::string& what) {
    std::fprintf(stderr, "bench: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(2);
}

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const fs::path& p, std::string_view bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

double Percentile(std::vector<double> v, double q) {
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    double pos = q * static_cast<double>(v.size() - 1);
    size_t lo = static_cast<size_t>(std::floor(pos));
    size_t hi = std::min(lo + 1, v.size() - 1);
    return v[lo] + (v[hi] - v[lo]) * (pos - static_cast<double>(lo));
}

// CPU time (ns) and voluntary context switches of a live process.
struct ProcSample {
    int64_t cpuNs{0};
    int64_t wakeups{0};
};

ProcSample Sample(pid_t pid) {
    ProcSample s;
    std::string sched = ReadFile("/proc/" + std::to_string(pid) + "/schedstat");
    s.cpuNs = std::atoll(sched.c_str());
    std::istringstream status(ReadFile("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(status, line);)
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
            s.wakeups = std::atoll(line.c_str() + 24);
    return s;
}

int64_t StatusKb(pid_t pid, const char* key) {
    std::istringstream status(ReadFile("/proc/" + std::to_string(pid) + "/status"));
    size_t n = std::strlen(key);
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, n, key) == 0) return std::atoll(line.c_str() + n);
    return -1;
}

// ---------------------------------------------------------------- the line

// The caller's end of the door's line: a pty master (the door opens the slave by name) or
// the driver's end of a loopback TCP connection (the door gets the other end as stdio).
class CallerEnd {
public:
    static std::unique_ptr<CallerEnd> Pty() {
        auto e = std::unique_ptr<CallerEnd>(new CallerEnd);
        e->pty_.emplace();
        e->fd_ = e->pty_->master();
        return e;
    }
    static std::unique_ptr<CallerEnd> Tcp(int& doorSide) {
        int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) || ::listen(listener, 1) ||
            ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len))
            Die("listen");
        auto e = std::unique_ptr<CallerEnd>(new CallerEnd);
        e->fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (::connect(e->fd_, reinterpret_cast<sockaddr*>(&a), sizeof a)) Die("connect");
        doorSide = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        ::close(listener);
        int one = 1;
        ::setsockopt(e->fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        ::setsockopt(doorSide, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        ::fcntl(e->fd_, F_SETFL, O_NONBLOCK | O_RDWR);
        return e;
    }
    ~CallerEnd() { Close(); }
    void Close() {
        if (pty_) {
            pty_->CloseSlave();
            pty_->CloseMaster();
        } else if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = -1;
    }
    int fd() const { return fd_; }
    const std::string& slavePath() const { return pty_->slavePath(); }
    std::string& received() { return received_; }

    void Send(std::string_view bytes) {
        while (!bytes.empty()) {
            ssize_t n = ::write(fd_, bytes.data(), bytes.size());
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
                pollfd p{fd_, POLLOUT, 0};
                ::poll(&p, 1, 1000);
                continue;
            }
            if (n < 0) Die("write to the line");
            bytes.remove_prefix(static_cast<size_t>(n));
        }
    }
    // Reads what has arrived; waits up to timeoutMs for the first of it.
    size_t ReadSome(int timeoutMs) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0) return 0;
        size_t total = 0;
        char buf[8192];
        for (;;) {
            ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n <= 0) break;
            received_.append(buf, static_cast<size_t>(n));
            total += static_cast<size_t>(n);
        }
        return total;
    }
    // Waits until text appears at or after position from; false at the deadline.
    bool WaitFor(std::string_view text, size_t from, int64_t timeoutMs) {
        int64_t deadline = NowNs() + timeoutMs * 1000000;
        for (;;) {
            if (received_.find(text, from) != std::string::npos) return true;
            int64_t left = (deadline - NowNs()) / 1000000;
            if (left <= 0) return false;
            ReadSome(static_cast<int>(left));
        }
    }

private:
    CallerEnd() = default;
    // A pty (its master is fd_; the pair keeps one slave open, so the master reports no
    // hang-up before the door has opened its side), or else a socket.
    std::optional<hw::test::PtyPair> pty_;
    int fd_{-1};
    std::string received_;
};

// ---------------------------------------------------------------- the door's files

// The door's files, written fresh into the run directory before each run.
const char* const kDoorSys[] = {
    "COM1:",      "38400",     "8",           "1",        "38400",    "Y",      "N",     "Y",
    "Y",          "Jane Roe",  "Springfield", "555-0100", "555-0101", "SECRET", "100",   "12",
    "01/05/95",   "2820",      "47",          "GR",       "24",       "N",      "1,2,3", "1",
    "12-31-99",   "42",        "Z",           "10",       "20",       "0",      "9999",  "01/01/70",
    "/bbs/main/", "/bbs/gen/", "Sam Sysop",   "Janie",    "00:00",    "Y",      "Y",     "N",
    "7",          "0",         "01-04-95",    "10:00",    "09:30",    "50",     "0",     "100",
    "200",        "A comment", "3",           "5"};

void RestoreDoorFiles(const fs::path& dir) {
    fs::create_directories(dir);
    for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
    std::string sys;
    for (const char* l : kDoorSys) sys += std::string(l) + "\r\n";
    WriteFile(dir / "DOOR.SYS", sys);
    WriteFile(dir / "DOOR.CFG", "DOOR.SYS\r\nBench BBS\r\nSam\r\nSysop\r\n");
    WriteFile(dir / "LHALL.CFG", "a\r\nb\r\nc\r\nd\r\n0\r\n");
    WriteFile(dir / "LHALL.DAT",
              "Today's date and time\r\ndate\r\nWho is on this machine\r\nwho\r\n"
              "About this machine\r\nuname -a\r\n");
}

// ---------------------------------------------------------------- the programs

enum class Kind { Lhall, Floor };
const char* Name(Kind k) {
    return k == Kind::Lhall ? "lhall" : "floor";
}

struct Programs {
    std::string lhall, floor, strace, valgrind;
};
Programs gProgs;

int gDoorCpu = -1;  ///< --cpu: every door and floor on this core, the driver off it
std::vector<std::string> gLhallEnv;  ///< --env: settings for every lhall run

// A started door (or floor): ended by its pid in the destructor if still running.
class Door {
public:
    // Starts the program in dir on the caller's line; tcpSide >= 0 hands that socket over as
    // standard input and output (driver mode), else the door opens the pty by name.
    Door(Kind kind, const fs::path& dir, CallerEnd& line, int tcpSide = -1,
         std::vector<std::string> wrapper = {}, std::vector<std::string> extraEnv = {})
        : kind_(kind), line_(line) {
        hw::test::ProgramStart start;
        start.words = wrapper;
        start.words.push_back(kind == Kind::Lhall ? gProgs.lhall : gProgs.floor);
        if (kind == Kind::Lhall) {
            start.words.push_back("DOOR.CFG");
            if (tcpSide >= 0) start.words.push_back("/FD");
        }
        start.env = hw::test::EnvironmentWithout("HNGWRK_");
        if (tcpSide < 0) start.env["HNGWRK_COM1"] = line.slavePath();
        // Each run's node socket in its own directory, where a watcher finds it.
        start.env["HNGWRK_RUN"] = (dir / "run").string();
        if (kind == Kind::Lhall)
            for (const std::string& e : gLhallEnv) hw::test::SetVariable(start.env, e);
        for (const std::string& e : extraEnv) hw::test::SetVariable(start.env, e);
        start.dir = dir.string();
        // No sysop terminal: the console is headless, as on an unattended node.
        start.in = start.out = tcpSide;
        start.cpu = gDoorCpu;
        try {
            child_.emplace(start);
        } catch (const std::exception& e) {
            Die(e.what());
        }
        if (tcpSide >= 0) ::close(tcpSide);
    }
    pid_t pid() const { return child_->pid(); }
    int64_t startNs() const {
        using namespace std::chrono;
        return duration_cast<nanoseconds>(child_->startedAt().time_since_epoch()).count();
    }
    Kind kind() const { return kind_; }

    // Waits for the program's prompt (the floor's menu ends with the same one).
    bool WaitPrompt(int64_t timeoutMs = 10000) {
        return line_.WaitFor("WHICH?(Q to quit)", 0, timeoutMs);
    }

    // Waits for the end; returns whether it ended within the time and fills the usage.
    bool Reap(int timeoutMs, rusage* usage = nullptr) {
        return child_->Wait(timeoutMs, usage).has_value();
    }
    // The time the door ended at, as seen through its pidfd (ns); -1 when not within timeout.
    int64_t WaitEndNs(int timeoutMs) {
        pollfd p{child_->exitFd(), POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0) return -1;
        return NowNs();
    }

private:
    Kind kind_;
    CallerEnd& line_;
    std::optional<hw::test::ChildProcess> child_;  ///< ended by its pid if still running
};

// ---------------------------------------------------------------- the table

struct Row {
    std::string figure, lhall, floor, ratio, target, verdict;
};
std::vector<Row> gRows;                   ///< the run in progress
std::vector<std::vector<Row>> gRunRows;  ///< every finished run

std::string Fmt(const char* f, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, f, v);
    return buf;
}

void AddRow(std::string figure, std::string lhall, std::string floor, std::string ratio,
            std::string target, bool met) {
    gRows.push_back({std::move(figure), std::move(lhall), std::move(floor), std::move(ratio),
                     std::move(target), met ? "met" : "MISSED"});
    const Row& r = gRows.back();
    std::fprintf(stderr, "  %-44s lhall %-16s floor %-14s %s\n", r.figure.c_str(), r.lhall.c_str(),
                 r.floor.c_str(), r.verdict.c_str());
}

// The first number in a cell ("403.5 us", "+0.31 ms", "1.06x"), with its decimals.
struct CellNumber {
    double value{0};
    int decimals{0};
    bool sign{false};
};
std::optional<CellNumber> FirstNumber(const std::string& cell) {
    for (size_t i = 0; i < cell.size(); ++i) {
        const bool signed_ = (cell[i] == '+' || cell[i] == '-') && i + 1 < cell.size() &&
                             std::isdigit(static_cast<unsigned char>(cell[i + 1]));
        if (!signed_ && !std::isdigit(static_cast<unsigned char>(cell[i]))) continue;
        char* end = nullptr;
        CellNumber n{std::strtod(cell.c_str() + i, &end), 0, cell[i] == '+'};
        const std::string text(cell.c_str() + i, static_cast<size_t>(end - (cell.c_str() + i)));
        if (size_t dot = text.find('.'); dot != std::string::npos)
            n.decimals = static_cast<int>(text.size() - dot - 1);
        return n;
    }
    return std::nullopt;
}

// The runs' cells of one column: the median run's cell, with the spread of the runs'
// numbers after it when they differ.
std::string MergeCells(const std::vector<std::string>& cells) {
    if (std::all_of(cells.begin(), cells.end(), [&](const std::string& c) { return c == cells[0]; }))
        return cells[0];
    std::vector<std::pair<double, size_t>> byValue;
    CellNumber form;
    for (size_t i = 0; i < cells.size(); ++i) {
        const std::optional<CellNumber> n = FirstNumber(cells[i]);
        if (!n) return cells[0] + " (runs differ)";
        byValue.emplace_back(n->value, i);
        form = *n;
    }
    std::sort(byValue.begin(), byValue.end());
    const std::string f = std::string(form.sign ? "%+." : "%.") + std::to_string(form.decimals) + "f";
    return cells[byValue[byValue.size() / 2].second] + " [" + Fmt(f.c_str(), byValue.front().first) +
           " to " + Fmt(f.c_str(), byValue.back().first) + "]";
}

// One row per figure over the runs: the median of each column and its spread; met when most
// runs met it.
std::vector<Row> MergedRows() {
    std::vector<Row> merged;
    if (gRunRows.empty()) return merged;
    for (const Row& first : gRunRows[0]) {
        std::vector<const Row*> same;
        for (const std::vector<Row>& run : gRunRows)
            for (const Row& r : run)
                if (r.figure == first.figure) same.push_back(&r);
        auto column = [&](std::string Row::*field) {
            std::vector<std::string> cells;
            for (const Row* r : same) cells.push_back(r->*field);
            return MergeCells(cells);
        };
        const size_t met = static_cast<size_t>(
            std::count_if(same.begin(), same.end(), [](const Row* r) { return r->verdict == "met"; }));
        std::string verdict = 2 * met > same.size() ? "met" : "MISSED";
        if (met != 0 && met != same.size())
            verdict += " (" + std::to_string(met) + " of " + std::to_string(same.size()) + ")";
        merged.push_back({first.figure, column(&Row::lhall), column(&Row::floor), column(&Row::ratio),
                          first.target, verdict});
    }
    return merged;
}

void PrintTable() {
    size_t w[6] = {6, 5, 5, 5, 6, 6};
    auto widen = [&](const Row& r) {
        const std::string* c[6] = {&r.figure, &r.lhall, &r.floor, &r.ratio, &r.target, &r.verdict};
        for (int i = 0; i < 6; ++i) w[i] = std::max(w[i], c[i]->size());
    };
    Row head{"figure", "lhall", "floor", "lhall vs floor", "target", "result"};
    const std::vector<Row> rows = MergedRows();
    widen(head);
    for (const Row& r : rows) widen(r);
    auto line = [&](const Row& r) {
        std::printf("| %-*s | %-*s | %-*s | %-*s | %-*s | %-*s |\n", int(w[0]), r.figure.c_str(),
                    int(w[1]), r.lhall.c_str(), int(w[2]), r.floor.c_str(), int(w[3]),
                    r.ratio.c_str(), int(w[4]), r.target.c_str(), int(w[5]), r.verdict.c_str());
    };
    line(head);
    std::printf("|");
    for (size_t x : w) std::printf("%s|", std::string(x + 2, '-').c_str());
    std::printf("\n");
    for (const Row& r : rows) line(r);
}

// ---------------------------------------------------------------- figures

// The idle windows are two minutes: a door's own timers (the line refresh of a serial
// device at 50 and 110 idle seconds, the inactivity end at 241) must show if they wake it.
struct Settings {
    int idleSeconds{120};
    int keys{1000};
    int startRuns{20};
    int nodeIdleSeconds{120};
    int nodeKeys{300};
    std::vector<int> nodeCounts{1000};
    int cachegrindFew{5}, cachegrindMany{40};  ///< keys of the two counted runs (one answer row)
};
Settings gSet;
int gRuns = 1;  ///< --runs: every figure measured this many times, the median shown

fs::path gRoot;
std::string gOnly;  ///< figures to measure, e.g. "2,7"; empty = all

bool Wanted(char figure) {
    return gOnly.empty() || gOnly.find(figure) != std::string::npos;
}

fs::path RunDir(const std::string& name) {
    fs::path d = gRoot / name;
    RestoreDoorFiles(d);
    return d;
}

// A sysop attached to the door's node socket, taking every frame on a thread of its own
// (so that reading them costs the door nothing), until it is destroyed.
class Watcher {
public:
    explicit Watcher(const fs::path& runDir) {
        const std::string path = (runDir / "node1.sock").string();
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        if (path.size() >= sizeof addr.sun_path) Die("socket path too long");
        std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
        for (int tries = 0; fd_ < 0 && tries < 200; ++tries) {
            int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
                fd_ = fd;
            } else {
                ::close(fd);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        if (fd_ < 0) Die("no node socket to attach to");
        if (::write(fd_, "A", 1) != 1) Die("attach");
        reader_ = std::thread([this] {
            char buf[65536];
            while (::read(fd_, buf, sizeof buf) > 0) {
            }
        });
    }
    ~Watcher() {
        ::shutdown(fd_, SHUT_RDWR);
        reader_.join();
        ::close(fd_);
    }

private:
    int fd_{-1};
    std::thread reader_;
};

struct IdleResult {
    double corePercent, wakeupsPerSecond;
};

struct IdleTogether {
    IdleResult lhall, floor, watched;
};

// The door, the floor and a door with one sysop attached, idle at their prompts in the same
// window (none of them does anything, so none disturbs another).
IdleTogether MeasureIdle() {
    struct Idler {
        Idler(Kind kind, const std::string& name, bool watch)
            : line(CallerEnd::Pty()), dir(RunDir("idle-" + name)), door(kind, dir, *line) {
            if (!door.WaitPrompt()) Die(name + " showed no prompt");
            if (watch) watcher.emplace(dir / "run");
        }
        std::unique_ptr<CallerEnd> line;
        fs::path dir;
        Door door;
        std::optional<Watcher> watcher;
        ProcSample a;
    };
    Idler lhall(Kind::Lhall, "lhall", false), floor(Kind::Floor, "floor", false),
        watched(Kind::Lhall, "lhall-watched", true);
    Idler* all[] = {&lhall, &floor, &watched};
    for (Idler* i : all) i->a = Sample(i->door.pid());
    int64_t t0 = NowNs();
    int64_t end = t0 + int64_t(gSet.idleSeconds) * 1000000000;
    // Whatever a program writes meanwhile (the watched door's frames go to the watcher) is read.
    while (NowNs() < end) {
        pollfd p[3];
        for (int k = 0; k < 3; ++k) p[k] = {all[k]->line->fd(), POLLIN, 0};
        ::poll(p, 3, static_cast<int>((end - NowNs()) / 1000000) + 1);
        for (Idler* i : all) i->line->ReadSome(0);
    }
    double secs = double(NowNs() - t0) / 1e9;
    auto result = [&](Idler& i) {
        ProcSample b = Sample(i.door.pid());
        return IdleResult{100.0 * double(b.cpuNs - i.a.cpuNs) / 1e9 / secs,
                          double(b.wakeups - i.a.wakeups) / secs};
    };
    return {result(lhall), result(floor), result(watched)};
}

// Echo latencies (µs) of keys typed on one line, a random 5-35 ms apart.
std::vector<double> EchoLatencies(CallerEnd& line, int keys, uint32_t seed) {
    static const char kKeys[] = "abcdeghijklnoprstuvwxyz";
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> gapMs(5, 35);
    std::vector<double> us;
    for (int i = 0; i < keys; ++i) {
        char key = kKeys[size_t(i) % (sizeof kKeys - 1)];
        line.received().clear();
        int64_t t0 = NowNs();
        line.Send(std::string_view(&key, 1));
        if (!line.WaitFor(std::string_view(&key, 1), 0, 5000)) Die("no echo");
        us.push_back(double(NowNs() - t0) / 1000.0);
        int64_t until = NowNs() + int64_t(gapMs(rng)) * 1000000;
        while (NowNs() < until) line.ReadSome(static_cast<int>((until - NowNs()) / 1000000));
    }
    return us;
}

struct EchoResult {
    double median, p99;
};

EchoResult Summary(const std::vector<double>& us) {
    return {Percentile(us, 0.5), Percentile(us, 0.99)};
}

struct EchoPair {
    EchoResult lhall, floor;
    int64_t lhallHwmKb{0}, floorHwmKb{0};
    double lhallCpuUsPerKey{0}, floorCpuUsPerKey{0};  ///< processor time per echoed key
    double sameCpuUsPerKey{0};  ///< the floor that writes the door's 22 echo bytes
};

// The programs wait on their own lines at the same time and get their keys in turn, so
// that the machine's noise falls on all alike: each program's keys are a random 5-35 ms
// apart (fixed seed) with the others' keys between, or back to back. Beside the door and the
// floor, a floor that writes the same echo bytes as the door's exact output.
EchoPair MeasureEcho(bool spaced, bool tcp) {
    fs::path dirL = RunDir("echo-lhall"), dirF = RunDir("echo-floor"), dirS = RunDir("echo-same");
    int sideL = -1, sideF = -1, sideS = -1;
    auto lineL = tcp ? CallerEnd::Tcp(sideL) : CallerEnd::Pty();
    auto lineF = tcp ? CallerEnd::Tcp(sideF) : CallerEnd::Pty();
    auto lineS = tcp ? CallerEnd::Tcp(sideS) : CallerEnd::Pty();
    Door lhall(Kind::Lhall, dirL, *lineL, sideL);
    Door floor(Kind::Floor, dirF, *lineF, sideF);
    Door same(Kind::Floor, dirS, *lineS, sideS, {}, {"BENCH_FLOOR_ECHO=exact"});
    if (!lhall.WaitPrompt() || !floor.WaitPrompt() || !same.WaitPrompt()) Die("no prompt");
    static const char kKeys[] = "abcdeghijklnoprstuvwxyz";  // letters no escape sequence holds
    std::mt19937 rng(1234);
    std::uniform_int_distribution<int> gapMs(5, 35);
    std::vector<double> us[3];
    Door* doors[3] = {&lhall, &floor, &same};
    CallerEnd* lines[3] = {lineL.get(), lineF.get(), lineS.get()};
    ProcSample cpu0[3];
    for (int k = 0; k < 3; ++k) cpu0[k] = Sample(doors[k]->pid());
    auto pause = [](CallerEnd& line, int64_t ns) {
        int64_t until = NowNs() + ns;
        while (NowNs() < until) line.ReadSome(static_cast<int>((until - NowNs()) / 1000000));
    };
    for (int i = 0; i < gSet.keys; ++i) {
        char key = kKeys[size_t(i) % (sizeof kKeys - 1)];
        int64_t gap = int64_t(gapMs(rng)) * 1000000;
        for (int turn = 0; turn < 3; ++turn) {
            const int k = (i + turn) % 3;  // each program first in turn
            CallerEnd& line = *lines[k];
            line.received().clear();
            int64_t t0 = NowNs();
            line.Send(std::string_view(&key, 1));
            if (!line.WaitFor(std::string_view(&key, 1), 0, 5000)) Die("no echo");
            us[k].push_back(double(NowNs() - t0) / 1000.0);
            if (spaced) pause(line, gap / 3);
        }
    }
    EchoPair r{Summary(us[0]), Summary(us[1])};
    // On-CPU time (schedstat, ns) over the keys: the program's own cost per key, whatever the
    // machine's noise does to the latency.
    auto perKey = [&](int k) {
        return double(Sample(doors[k]->pid()).cpuNs - cpu0[k].cpuNs) / 1000.0 / gSet.keys;
    };
    r.lhallCpuUsPerKey = perKey(0);
    r.floorCpuUsPerKey = perKey(1);
    r.sameCpuUsPerKey = perKey(2);
    r.lhallHwmKb = StatusKb(lhall.pid(), "VmHWM:");
    r.floorHwmKb = StatusKb(floor.pid(), "VmHWM:");
    return r;
}

double MeasureStartMs(Kind kind) {
    std::vector<double> ms;
    for (int i = 0; i < gSet.startRuns; ++i) {
        fs::path dir = RunDir(std::string("start-") + Name(kind));
        auto line = CallerEnd::Pty();
        Door door(kind, dir, *line);
        while (line->received().empty()) {
            if (line->ReadSome(10000) == 0 && line->received().empty()) Die("no first byte");
        }
        ms.push_back(double(NowNs() - door.startNs()) / 1e6);
    }
    return Percentile(ms, 0.5);
}

struct OutputCost {
    int rowWrites{0};
    size_t rowBytes{0};
    int drawWrites{0};
    size_t drawBytes{0};
};

// Runs the program under strace and counts the writes on the line up to the prompt.
std::optional<OutputCost> MeasureOutput(Kind kind, std::vector<std::string> env = {}) {
    if (gProgs.strace.empty()) return std::nullopt;
    fs::path dir = RunDir(std::string("output-") + Name(kind));
    fs::path log = gRoot / (std::string("strace-") + Name(kind));
    auto line = CallerEnd::Pty();
    OutputCost cost;
    {
        Door door(kind, dir, *line, -1,
                  {gProgs.strace, "-qq", "-e", "trace=openat,write,writev", "-e", "signal=none",
                   "-xx", "-s", "4096", "-o", log.string()},
                  std::move(env));
        if (!door.WaitPrompt(20000)) Die("no prompt under strace");
        // The traced program is strace's child; a hang-up ends it and then strace.
        std::string children = ReadFile("/proc/" + std::to_string(door.pid()) + "/task/" +
                                        std::to_string(door.pid()) + "/children");
        pid_t traced = static_cast<pid_t>(std::atoi(children.c_str()));
        line->Close();
        if (!door.Reap(5000) && traced > 0) ::kill(traced, SIGKILL);
    }
    // Find the descriptor the line was opened on, then count its writes. With -xx strace
    // shows every string byte as \xNN.
    auto hex = [](std::string_view text) {
        std::string h;
        char buf[8];
        for (unsigned char c : text) {
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            h += buf;
        }
        return h;
    };
    const std::string linePath = hex(line->slavePath());
    std::ifstream in(log);
    std::string lineFd;
    for (std::string l; std::getline(in, l);) {
        if (l.rfind("openat(", 0) == 0 && l.find(linePath) != std::string::npos) {
            size_t eq = l.rfind("= ");
            if (eq != std::string::npos) lineFd = l.substr(eq + 2);
            continue;
        }
        if (lineFd.empty() ||
            (l.rfind("write(" + lineFd + ",", 0) != 0 && l.rfind("writev(" + lineFd + ",", 0) != 0))
            continue;
        size_t eq = l.rfind("= ");
        size_t bytes = eq == std::string::npos ? 0 : std::strtoul(l.c_str() + eq + 2, nullptr, 10);
        ++cost.drawWrites;
        cost.drawBytes += bytes;
        // " 1 Today's" as strace writes it in hex: the first menu row.
        if (cost.rowWrites == 0 && l.find(hex(" 1 Today")) != std::string::npos) {
            cost.rowWrites = 1;
            cost.rowBytes = bytes;
        }
        if (l.find(hex("WHICH?")) != std::string::npos) break;
    }
    if (kind == Kind::Floor) cost.rowBytes = 0;  // the floor writes the whole menu at once
    return cost;
}

struct PerKey {
    double syscalls{-1};  ///< system calls per key; -1 without strace
    double bytes{0};      ///< bytes the caller received per key
};

// System calls and bytes per echoed key in steady typing (keys 5-35 ms apart) and in bursts
// (four keys in one write). strace is attached by pid only once the prompt is up, so start-up
// is not counted, and detached (SIGINT) after the keys; tracing slows every call but does not
// change how many there are. A wait that ends at its deadline (the loop's own timer) and the
// calls after it until the next wait are idle work, not the keys', and are left out. Without
// strace only the bytes are measured.
enum class Transport { PtyByName, PtyHandedOver, Tcp };

PerKey MeasurePerKey(Kind kind, Transport how, bool burst, std::vector<std::string> env) {
    fs::path dir = RunDir(std::string("perkey-") + Name(kind));
    int side = -1;
    auto line = how == Transport::Tcp ? CallerEnd::Tcp(side) : CallerEnd::Pty();
    // Handed over: the door gets the pty as standard input and output, shared with the BBS.
    if (how == Transport::PtyHandedOver) side = ::open(line->slavePath().c_str(), O_RDWR | O_NOCTTY);
    Door door(kind, dir, *line, side, {}, std::move(env));
    if (!door.WaitPrompt()) Die("no prompt");
    line->ReadSome(50);
    fs::path log = gRoot / (std::string("perkey-strace-") + Name(kind));
    std::optional<hw::test::ChildProcess> tracer;
    if (!gProgs.strace.empty()) {
        hw::test::ProgramStart start;
        start.words = {gProgs.strace, "-qq", "-f", "-e", "signal=none", "-p",
                       std::to_string(door.pid()), "-o", log.string()};
        start.env = hw::test::EnvironmentWithout("");
        start.newSession = false;
        tracer.emplace(start);
        // Attached once the door's status names a tracer.
        for (int i = 0; i < 500; ++i) {
            if (StatusKb(door.pid(), "TracerPid:") > 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    static const char kKeys[] = "abcdeghijklnoprstuvwxyz";
    // 40 keys fit the answer line after the prompt: a wrap at the margin is more output,
    // not the cost of a key. The counts do not vary from run to run as times do.
    const int keys = 40;
    std::mt19937 rng(77);
    std::uniform_int_distribution<int> gapMs(5, 35);
    line->received().clear();
    for (int i = 0; i < keys; i += burst ? 4 : 1) {
        std::string typed;
        for (int k = 0; k < (burst ? 4 : 1); ++k) typed += kKeys[size_t(i + k) % (sizeof kKeys - 1)];
        size_t from = line->received().size();
        line->Send(typed);
        if (!line->WaitFor(typed.substr(typed.size() - 1), from, 5000)) Die("no echo");
        int64_t until = NowNs() + int64_t(gapMs(rng)) * 1000000;
        while (NowNs() < until) line->ReadSome(static_cast<int>((until - NowNs()) / 1000000));
    }
    line->ReadSome(50);
    PerKey r;
    r.bytes = double(line->received().size()) / keys;
    if (tracer) {
        tracer->Signal(SIGINT);
        tracer->Wait(-1);
        std::istringstream in(ReadFile(log));
        int64_t calls = 0;
        bool idle = false;
        for (std::string l; std::getline(in, l);) {
            size_t open = l.find('(');
            // The wait in progress at the detach is the next key's, not one of these keys'.
            if (open == std::string::npos || l.rfind("+++", 0) == 0 || l.find("resumed>") != std::string::npos ||
                l.find("<detached") != std::string::npos)
                continue;
            std::string name = l.substr(0, open);
            if (size_t blank = name.rfind(' '); blank != std::string::npos) name = name.substr(blank + 1);
            if (name == "ppoll" || name == "poll" || name == "epoll_wait" || name == "select") {
                size_t eq = l.rfind(") = ");
                idle = eq != std::string::npos && l.compare(eq + 4, 2, "0 ") == 0;
                if (idle) continue;
            }
            if (!idle) ++calls;
        }
        r.syscalls = double(calls) / keys;
    }
    return r;
}

struct HangupResult {
    double ms{-1};
    double cpuMs{0};
    bool wroteBack{false};
};

HangupResult MeasureHangup(Kind kind, bool sighup) {
    fs::path dir = RunDir(std::string("hangup-") + Name(kind));
    auto line = CallerEnd::Pty();
    Door door(kind, dir, *line);
    if (!door.WaitPrompt()) Die("no prompt");
    struct stat before {};
    ::stat((dir / "DOOR.SYS").c_str(), &before);
    ProcSample a = Sample(door.pid());
    int64_t t0 = NowNs();
    line->Close();
    if (sighup) ::kill(door.pid(), SIGHUP);
    HangupResult r;
    int64_t t1 = door.WaitEndNs(5000);
    rusage ru{};
    if (t1 < 0) {
        // Still running after 5 s: report what it used meanwhile, then end it.
        ProcSample b = Sample(door.pid());
        r.cpuMs = double(b.cpuNs - a.cpuNs) / 1e6;
        return r;
    }
    door.Reap(-1, &ru);
    r.ms = double(t1 - t0) / 1e6;
    double totalMs = double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e3 +
                     double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e3;
    r.cpuMs = std::max(0.0, totalMs - double(a.cpuNs) / 1e6);
    struct stat after {};
    ::stat((dir / "DOOR.SYS").c_str(), &after);
    r.wroteBack = after.st_ino != before.st_ino;
    return r;
}

struct NodesResult {
    double totalCorePercent{0};
    double wakeupsPerSecond{0};  ///< all nodes together
    double echoMedian{0};
    double aloneMedian{0};  ///< the same door's echo before the others started
};

// n doors and n floors, each on a pty of its own, idle side by side for the idle window;
// then one node of each kind takes keys among its idle others.
std::pair<NodesResult, NodesResult> MeasureNodes(int n) {
    struct Nodes {
        std::vector<std::unique_ptr<CallerEnd>> lines;
        std::vector<std::unique_ptr<Door>> doors;
        std::vector<ProcSample> a;
        NodesResult r;
    };
    Nodes nodes[2];
    const Kind kinds[2] = {Kind::Lhall, Kind::Floor};
    for (int k = 0; k < 2; ++k) {
        Nodes& s = nodes[k];
        for (int i = 0; i < n; ++i) {
            fs::path dir = RunDir(std::string("node-") + Name(kinds[k]) + "-" + std::to_string(i));
            s.lines.push_back(CallerEnd::Pty());
            s.doors.push_back(std::make_unique<Door>(kinds[k], dir, *s.lines.back()));
            if (i == 0) {
                // Door 0 alone first: the baseline its echo among the others is compared with.
                if (!s.doors[0]->WaitPrompt()) Die("node without prompt");
                s.r.aloneMedian = Percentile(EchoLatencies(*s.lines[0], gSet.nodeKeys, 99), 0.5);
            }
        }
    }
    for (Nodes& s : nodes)
        for (size_t i = 1; i < s.doors.size(); ++i)
            if (!s.doors[i]->WaitPrompt(60000)) Die("node without prompt");
    for (Nodes& s : nodes)
        for (const auto& d : s.doors) s.a.push_back(Sample(d->pid()));
    int64_t t0 = NowNs();
    std::this_thread::sleep_for(std::chrono::seconds(gSet.nodeIdleSeconds));
    const double secs = double(NowNs() - t0) / 1e9;
    for (Nodes& s : nodes) {
        int64_t cpu = 0, wakeups = 0;
        for (size_t i = 0; i < s.doors.size(); ++i) {
            const ProcSample b = Sample(s.doors[i]->pid());
            cpu += b.cpuNs - s.a[i].cpuNs;
            wakeups += b.wakeups - s.a[i].wakeups;
        }
        s.r.totalCorePercent = 100.0 * double(cpu) / 1e9 / secs;
        s.r.wakeupsPerSecond = double(wakeups) / secs;
    }
    for (Nodes& s : nodes) s.r.echoMedian = Percentile(EchoLatencies(*s.lines[0], gSet.nodeKeys, 99), 0.5);
    return {nodes[0].r, nodes[1].r};  // every door is ended by its pid and reaped
}

// User instructions per key by cachegrind: the program under valgrind on a pty, headless,
// once with few keys and once with many (all on the answer's row, so no wrap), and the
// difference of the two counts over the keys between. Counts, not times: the machine's load
// does not move them.
std::optional<double> InstructionsPerKey(Kind kind, std::vector<std::string> env = {}) {
    if (gProgs.valgrind.empty()) return std::nullopt;
    auto count = [&](int keys) -> int64_t {
        fs::path dir = RunDir(std::string("cachegrind-") + Name(kind));
        fs::path log = gRoot / (std::string("cachegrind-") + Name(kind) + ".log");
        // BENCH_KEY_LINE: the line of these runs, a pty by name unless "tcp" (a socket
        // handed over) or "fd" (the pty's slave handed over).
        const char* which = std::getenv("BENCH_KEY_LINE");
        const std::string lineKind = which ? which : "";
        int side = -1;
        auto line = lineKind == "tcp" ? CallerEnd::Tcp(side) : CallerEnd::Pty();
        if (lineKind == "fd") side = ::open(line->slavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        {
            Door door(kind, dir, *line, side,
                      {gProgs.valgrind, "--tool=cachegrind", "--cache-sim=no",
                       "--cachegrind-out-file=/dev/null", "--log-file=" + log.string()},
                      env);
            if (!door.WaitPrompt(60000)) Die("no prompt under cachegrind");
            line->ReadSome(200);
            static const char kKeys[] = "abcdeghijklnoprstuvwxyz";
            for (int i = 0; i < keys; ++i) {
                const char key = kKeys[size_t(i) % (sizeof kKeys - 1)];
                const size_t from = line->received().size();
                line->Send(std::string_view(&key, 1));
                if (!line->WaitFor(std::string_view(&key, 1), from, 10000)) Die("no echo under cachegrind");
                line->ReadSome(10);
            }
            line->ReadSome(100);
            line->Close();
            if (!door.Reap(60000)) Die("no end under cachegrind");
        }
        const std::string text = ReadFile(log);
        const size_t at = text.find("I   refs:");
        if (at == std::string::npos) Die("no instruction count in " + log.string());
        std::string digits;
        for (size_t i = at + 9; i < text.size() && text[i] != '\n'; ++i)
            if (std::isdigit(static_cast<unsigned char>(text[i]))) digits += text[i];
        return std::atoll(digits.c_str());
    };
    const int64_t few = count(gSet.cachegrindFew), many = count(gSet.cachegrindMany);
    return double(many - few) / (gSet.cachegrindMany - gSet.cachegrindFew);
}

std::string Ratio(double a, double b) {
    if (!(b > 0)) return "-";
    return Fmt("%.2fx", a / b);
}

// ---------------------------------------------------------------- main

std::string FindProgram(const char* name) {
    for (const char* dir : {"/usr/bin/", "/bin/", "/usr/local/bin/"})
        if (std::string p = std::string(dir) + name; ::access(p.c_str(), X_OK) == 0) return p;
    return {};
}

// Every figure once (those --only names), into gRows.
void MeasureFigures() {
    // 1. idle (and 9's idle figures, measured in the same window)
    std::optional<IdleTogether> idle;
    if (Wanted('1') || Wanted('9')) idle = MeasureIdle();
    if (Wanted('1')) {
        const IdleResult& il = idle->lhall;
        const IdleResult& fl = idle->floor;
        AddRow("1 idle at the prompt, % of a core (" + std::to_string(gSet.idleSeconds) + " s)",
               Fmt("%.4f %%", il.corePercent), Fmt("%.4f %%", fl.corePercent),
               Fmt("%+.4f points", il.corePercent - fl.corePercent), "within 0.01 points",
               il.corePercent - fl.corePercent <= 0.01);
        AddRow("1 idle wake-ups per second", Fmt("%.3f", il.wakeupsPerSecond),
               Fmt("%.3f", fl.wakeupsPerSecond),
               Fmt("%+.3f", il.wakeupsPerSecond - fl.wakeupsPerSecond), "<= 1 per second",
               il.wakeupsPerSecond <= 1.0);
    }

    // 2. echo latency, 5. memory
    // The peak resident size of every echo run: the page cache's state moves a program's
    // resident pages a little from run to run, the floor's as well, so the figure is the median.
    std::vector<double> hwmLhall, hwmFloor;
    if (Wanted('2') || Wanted('5')) {
        struct Way {
            const char* name;
            bool spaced, tcp;
        };
        for (Way w : {Way{"pty, keys 5-35 ms apart", true, false},
                      Way{"pty, keys back to back", false, false},
                      Way{"TCP, keys 5-35 ms apart", true, true},
                      Way{"TCP, keys back to back", false, true}}) {
            EchoPair e = MeasureEcho(w.spaced, w.tcp);
            hwmLhall.push_back(double(e.lhallHwmKb));
            hwmFloor.push_back(double(e.floorHwmKb));
            AddRow(std::string("2 echo median, ") + w.name, Fmt("%.1f us", e.lhall.median),
                   Fmt("%.1f us", e.floor.median), Ratio(e.lhall.median, e.floor.median), "<= 1.1x",
                   e.lhall.median <= 1.1 * e.floor.median);
            AddRow(std::string("2 echo p99, ") + w.name, Fmt("%.1f us", e.lhall.p99),
                   Fmt("%.1f us", e.floor.p99), Ratio(e.lhall.p99, e.floor.p99), "<= 1.1x",
                   e.lhall.p99 <= 1.1 * e.floor.p99);
            AddRow(std::string("2 processor time per key, ") + w.name,
                   Fmt("%.1f us", e.lhallCpuUsPerKey), Fmt("%.1f us", e.floorCpuUsPerKey),
                   Ratio(e.lhallCpuUsPerKey, e.floorCpuUsPerKey), "<= 1.2x",
                   e.lhallCpuUsPerKey <= 1.2 * e.floorCpuUsPerKey);
            // Against the floor that writes the door's 22 echo bytes: the target with keys apart.
            AddRow(std::string("2 processor time per key, ") + w.name + ", same-bytes floor",
                   Fmt("%.1f us", e.lhallCpuUsPerKey), Fmt("%.1f us (22 B)", e.sameCpuUsPerKey),
                   Ratio(e.lhallCpuUsPerKey, e.sameCpuUsPerKey), w.spaced ? "<= 1.25x" : "-",
                   !w.spaced || e.lhallCpuUsPerKey <= 1.25 * e.sameCpuUsPerKey);
        }
    }

    // 3. start-up
    if (Wanted('3')) {
        double sl = MeasureStartMs(Kind::Lhall), sf = MeasureStartMs(Kind::Floor);
        AddRow("3 exec to first menu byte, median of " + std::to_string(gSet.startRuns),
               Fmt("%.2f ms", sl), Fmt("%.2f ms", sf), Fmt("%+.2f ms", sl - sf), "<= floor + 1 ms",
               sl - sf <= 1.0);
    }

    // 4. output cost
    if (Wanted('4')) {
        auto ol = MeasureOutput(Kind::Lhall), of = MeasureOutput(Kind::Floor);
        if (ol && of) {
            AddRow("4 writes / bytes for one coloured menu row",
                   Fmt("%.0f write", ol->rowWrites) + Fmt(", %.0f B", double(ol->rowBytes)),
                   "(whole menu in 1)", "-", "1 write per DisplayText", ol->rowWrites == 1);
            AddRow("4 writes / bytes for the whole menu draw",
                   Fmt("%.0f writes", ol->drawWrites) + Fmt(", %.0f B", double(ol->drawBytes)),
                   Fmt("%.0f write", of->drawWrites) + Fmt(", %.0f B", double(of->drawBytes)),
                   Ratio(ol->drawWrites, of->drawWrites), "3 entries + clear + prompt = 5",
                   ol->drawWrites == 5);
        }
        auto oc = MeasureOutput(Kind::Lhall, {"HNGWRK_OUTPUT=compact"});
        if (oc && of) {
            AddRow("4 bytes for the whole menu draw, compact",
                   Fmt("%.0f writes", oc->drawWrites) + Fmt(", %.0f B", double(oc->drawBytes)),
                   Fmt("%.0f B", double(of->drawBytes)),
                   Ratio(double(oc->drawBytes), double(of->drawBytes)), "<= 1.2x",
                   double(oc->drawBytes) <= 1.2 * double(of->drawBytes));
        }
    }

    // 5. memory
    if (Wanted('5')) {
        const double hwmL = Percentile(hwmLhall, 0.5), hwmF = Percentile(hwmFloor, 0.5);
        AddRow("5 peak resident size (VmHWM) while waiting, median of 4",
               Fmt("%.2f MiB", hwmL / 1024.0), Fmt("%.2f MiB", hwmF / 1024.0), Ratio(hwmL, hwmF),
               "<= 1.2x", hwmL <= 1.2 * hwmF);
    }

    // 6. hang-up
    if (Wanted('6')) {
        for (bool sighup : {false, true}) {
            HangupResult hl = MeasureHangup(Kind::Lhall, sighup),
                         hf = MeasureHangup(Kind::Floor, sighup);
            std::string how = sighup ? "with SIGHUP" : "without SIGHUP";
            AddRow("6 hang-up " + how + ": to write-back and exit",
                   hl.ms < 0 ? "not within 5 s"
                             : Fmt("%.2f ms", hl.ms) + (hl.wroteBack ? "" : " (no write-back)"),
                   hf.ms < 0 ? "not within 5 s" : Fmt("%.2f ms", hf.ms),
                   hl.ms < 0 ? "-" : Fmt("%+.2f ms", hl.ms - hf.ms), "<= 50 ms",
                   hl.ms >= 0 && hl.ms <= 50 && hl.wroteBack);
            AddRow("6 hang-up " + how + ": CPU meanwhile", Fmt("%.2f ms", hl.cpuMs),
                   Fmt("%.2f ms", hf.cpuMs), Fmt("%+.2f ms", hl.cpuMs - hf.cpuMs),
                   "no spinning (<= 5 ms)", hl.ms >= 0 && hl.cpuMs <= 5.0);
        }
    }

    // 7. nodes
    if (Wanted('7')) {
        for (int n : gSet.nodeCounts) {
            const auto [nl, nf] = MeasureNodes(n);
            const std::string nodes = "7 " + std::to_string(n) + " nodes";
            AddRow(nodes + " idle, total % of one core (" + std::to_string(gSet.nodeIdleSeconds) + " s)",
                   Fmt("%.4f %%", nl.totalCorePercent), Fmt("%.4f %%", nf.totalCorePercent),
                   Fmt("%+.4f points", nl.totalCorePercent - nf.totalCorePercent), "< 0.01 %",
                   nl.totalCorePercent < 0.01);
            AddRow(nodes + " idle, wake-ups per second, all together", Fmt("%.3f", nl.wakeupsPerSecond),
                   Fmt("%.3f", nf.wakeupsPerSecond), Fmt("%+.3f", nl.wakeupsPerSecond - nf.wakeupsPerSecond),
                   "none in the window", nl.wakeupsPerSecond == 0);
            AddRow(nodes + ", one door's echo median", Fmt("%.1f us", nl.echoMedian),
                   Fmt("%.1f us", nf.echoMedian),
                   Ratio(nl.echoMedian, nl.aloneMedian) + Fmt(" of its %.1f us alone", nl.aloneMedian),
                   "<= 1.2x its single-door median", nl.echoMedian <= 1.2 * nl.aloneMedian);
        }
    }

    // 8. system calls and bytes per echoed key
    if (Wanted('8')) {
        struct Way {
            const char* name;
            Transport how;
        };
        for (Way w : {Way{"pty by name", Transport::PtyByName}, Way{"pty handed over", Transport::PtyHandedOver},
                      Way{"TCP", Transport::Tcp}}) {
            for (bool burst : {false, true}) {
                const std::string way = std::string(w.name) + (burst ? ", bursts of 4" : ", steady");
                PerKey f = MeasurePerKey(Kind::Floor, w.how, burst, {});
                for (const char* mode : {"exact", "compact"}) {
                    PerKey l = MeasurePerKey(Kind::Lhall, w.how, burst, {std::string("HNGWRK_OUTPUT=") + mode});
                    const double limit = w.how == Transport::Tcp ? 3 : 4;
                    if (l.syscalls >= 0) {
                        AddRow("8 system calls per key, " + way + ", " + mode, Fmt("%.2f", l.syscalls),
                               Fmt("%.2f", f.syscalls), Ratio(l.syscalls, f.syscalls),
                               Fmt("<= %.0f", limit), l.syscalls <= limit);
                    }
                    const bool compact = std::string_view(mode) == "compact";
                    AddRow("8 bytes per key, " + way + ", " + mode, Fmt("%.2f", l.bytes), Fmt("%.2f", f.bytes),
                           Ratio(l.bytes, f.bytes), compact ? "<= 4" : "-", !compact || l.bytes <= 4);
                }
            }
        }
    }

    // 9. a sysop attached: the door's idle cost and echo with one watcher, beside none. The
    // floor column holds the same door with nobody attached.
    if (Wanted('9')) {
        const IdleResult& none = idle->lhall;
        const IdleResult& one = idle->watched;
        AddRow("9 idle, one sysop attached, % of a core", Fmt("%.4f %%", one.corePercent),
               Fmt("%.4f %% (none)", none.corePercent),
               Fmt("%+.4f points", one.corePercent - none.corePercent), "within 0.01 points",
               one.corePercent - none.corePercent <= 0.01);
        AddRow("9 idle wake-ups per second, one attached", Fmt("%.2f", one.wakeupsPerSecond),
               Fmt("%.2f (none)", none.wakeupsPerSecond),
               Fmt("%+.2f", one.wakeupsPerSecond - none.wakeupsPerSecond), "<= 1 per second",
               one.wakeupsPerSecond <= 1.0);
        std::vector<double> alone, watched;
        for (bool attach : {false, true}) {
            fs::path dir = RunDir(attach ? "echo-watched" : "echo-alone");
            auto line = CallerEnd::Pty();
            Door door(Kind::Lhall, dir, *line);
            if (!door.WaitPrompt()) Die("no prompt");
            std::optional<Watcher> watcher;
            if (attach) watcher.emplace(dir / "run");
            (attach ? watched : alone) = EchoLatencies(*line, gSet.nodeKeys, 77);
        }
        const double a = Percentile(alone, 0.5), w = Percentile(watched, 0.5);
        AddRow("9 echo median, one sysop attached", Fmt("%.1f us", w), Fmt("%.1f us (none)", a),
               Ratio(w, a), "<= 1.2x of none attached", w <= 1.2 * a);
    }

    // 10. instructions per key, by cachegrind, beside the floor and the same-bytes floor
    if (Wanted('A')) {
        const std::optional<double> il = InstructionsPerKey(Kind::Lhall), fl = InstructionsPerKey(Kind::Floor),
                                    sl = InstructionsPerKey(Kind::Floor, {"BENCH_FLOOR_ECHO=exact"});
        if (il && fl && sl) {
            AddRow("10 user instructions per key, pty, headless (cachegrind)", Fmt("%.0f", *il),
                   Fmt("%.0f", *fl), Ratio(*il, *fl), "<= 1000", *il <= 1000);
            AddRow("10 user instructions per key, same-bytes floor", Fmt("%.0f", *il),
                   Fmt("%.0f (22 B)", *sl), Ratio(*il, *sl), "-", true);
        }
    }

}

}  // namespace

int Run(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--lhall" && i + 1 < argc)
            gProgs.lhall = argv[++i];
        else if (a == "--floor" && i + 1 < argc)
            gProgs.floor = argv[++i];
        else if (a == "--quick")
            gSet = Settings{5, 200, 5, 5, 100, {16}, 5, 40};
        else if (a == "--runs" && i + 1 < argc)
            gRuns = std::max(1, std::atoi(argv[++i]));
        else if (a == "--only" && i + 1 < argc)
            gOnly = argv[++i];
        else if (a == "--env" && i + 1 < argc)
            gLhallEnv.push_back(argv[++i]);
        else if (a == "--cpu" && i + 1 < argc)
            gDoorCpu = std::atoi(argv[++i]);
        else {
            std::fprintf(stderr, "usage: %s --lhall PATH --floor PATH [--quick] [--runs N] [--only 1,2,...,9,A] [--cpu N] [--env VAR=VALUE]...\n",
                         argv[0]);
            return 2;
        }
    }
    if (gProgs.lhall.empty() || gProgs.floor.empty()) {
        std::fprintf(stderr, "bench: --lhall and --floor are needed\n");
        return 2;
    }
    gProgs.lhall = fs::absolute(gProgs.lhall);
    gProgs.floor = fs::absolute(gProgs.floor);
    gProgs.strace = FindProgram("strace");
    // BENCH_VALGRIND: another valgrind to run figure 10 with (a wrapper that profiles, say).
    if (const char* v = std::getenv("BENCH_VALGRIND"); v != nullptr && *v != '\0')
        gProgs.valgrind = v;
    else
        gProgs.valgrind = FindProgram("valgrind");
    if (gDoorCpu >= ::sysconf(_SC_NPROCESSORS_ONLN) || ::sysconf(_SC_NPROCESSORS_ONLN) < 2)
        gDoorCpu = -1;  // one core, or no such core: nothing to pin
    if (gDoorCpu >= 0) {
        // The driver on every other core: what it does between keys must not fall on the
        // doors' caches.
        cpu_set_t others;
        CPU_ZERO(&others);
        for (long c = 0; c < ::sysconf(_SC_NPROCESSORS_ONLN); ++c)
            if (c != gDoorCpu) CPU_SET(c, &others);
        ::sched_setaffinity(0, sizeof others, &others);
    }
    ::signal(SIGPIPE, SIG_IGN);
    rlimit fdLimit{};
    ::getrlimit(RLIMIT_NOFILE, &fdLimit);
    fdLimit.rlim_cur = fdLimit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &fdLimit);

    // The scratch directory under TMPDIR (else /tmp), as every other program's.
    std::string tmpl = (fs::temp_directory_path() / "lhall-bench.XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) Die("mkdtemp in " + fs::temp_directory_path().string());
    gRoot = tmpl;

    std::fprintf(stderr, "bench: %ld cores online; files in %s\n", ::sysconf(_SC_NPROCESSORS_ONLN),
                 tmpl.c_str());

    for (int run = 1; run <= gRuns; ++run) {
        std::fprintf(stderr, "bench: run %d of %d\n", run, gRuns);
        MeasureFigures();
        gRunRows.push_back(std::move(gRows));
        gRows.clear();
    }

    std::printf("\nlhall against the floor, %ld cores online, %s\n\n", ::sysconf(_SC_NPROCESSORS_ONLN),
                gRuns == 1 ? "one run" : ("the median of " + std::to_string(gRuns) + " runs, [lowest to highest]").c_str());
    PrintTable();
    std::error_code ec;
    fs::remove_all(gRoot, ec);
    return 0;
}

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench: %s\n", e.what());
        return 2;
    }
}
