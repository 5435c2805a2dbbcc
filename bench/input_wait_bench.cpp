// input_wait_bench — what a door waiting at its prompt costs, on a real pty with the system
// clock: processor time used while nobody types, and how long a caller's key takes to come
// back as its echo. The door runs InputLine on the main thread; a second thread plays the
// caller on the pty's other end.
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "kit/console/headless_console.h"
#include "kit/console/input_line.h"
#include "kit/core/door.h"
#include "kit/core/hngwrk.h"
#include "kit/serial/descriptor_line.h"
#include "kit/core/session/session.h"
#include "tests/support/pty_pair.h"

namespace {

using Steady = std::chrono::steady_clock;

double CpuMs() {
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return (use.ru_utime.tv_sec + use.ru_stime.tv_sec) * 1000.0 +
           (use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1000.0;
}

void SetUpRecord(hw::Door& door) {
    hw::CallerRecord& r = door.rec;
    r.userName = "BENCH CALLER";
    r.baudText = "38400";
    r.localDisplay = -1;
    r.localMode = 0;
    r.endOnCarrierLoss = 1;
    r.inactivitySeconds = 3000;
    r.minutesLeft = 999;
    r.ansiTerminal = -1;
    r.ansiMode = -1;
    r.cursorRow = r.cursorCol = 1;
    r.nodeNumber = 1;
    r.comPort = 1;
    r.commandLine = "LOCAL";
    const hw::LocalTime t = door.clock.Local();
    r.doorStartMinute = r.logonMinute = static_cast<int16_t>(t.hour * 60 + t.minute);
    hw::RefreshTimes(door);
}

// Reads from the caller's end until `want` has arrived or the deadline passes.
bool ReadUntil(int fd, char want, Steady::time_point deadline) {
    char buffer[512];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0 && std::find(buffer, buffer + n, want) != buffer + n) return true;
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int idleSeconds = argc > 1 ? std::atoi(argv[1]) : 10;
    const int keys = argc > 2 ? std::atoi(argv[2]) : 500;

    const hw::test::PtyPair pty;  // the caller's end is the master, the door's the slave
    const int callerFd = pty.master(), doorFd = pty.slave();
    hw::SystemClock clock;
    hw::DescriptorLine line(clock, doorFd, doorFd);
    hw::HeadlessConsole console;
    hw::Door door(clock, line, console, {}, hw::SessionHooks());
    int16_t word = 0;
    if (!line.Open(1, word, true)) {
        std::perror("open line");
        return 1;
    }
    SetUpRecord(door);

    // 1. Idle: the prompt times out after idleSeconds with nobody typing.
    const double cpuBefore = CpuMs();
    const auto wallBefore = Steady::now();
    hw::RunDoor(door, [&] { hw::InputLine(door, 0, idleSeconds, 12, 0, 0, "", 13, 0, 0, 0, 1); });
    const double wallMs =
        std::chrono::duration<double, std::milli>(Steady::now() - wallBefore).count();
    const double cpuMs = CpuMs() - cpuBefore;
    std::printf("idle prompt: %.0f ms waited, %.2f ms of processor time (answer \"%s\")\n",
                wallMs, cpuMs, door.rec.inputText.c_str());

    // 2. Echo latency: the caller sends one letter at a time and waits for it to come back.
    std::vector<double> latencies;
    std::atomic<bool> failed{false};
    std::atomic<bool> finished{false};
    // The caller's end never blocks in read (the pair's master does not), so a lost echo
    // cannot hang the bench.
    std::thread caller([&] {
        char drain[4096];
        while (read(callerFd, drain, sizeof drain) > 0) {
        }
        for (int i = 0; i < keys; ++i) {
            const char key = static_cast<char>('a' + i % 26);
            const auto sent = Steady::now();
            if (write(callerFd, &key, 1) != 1 ||
                !ReadUntil(callerFd, key, sent + std::chrono::seconds(2))) {
                failed = true;
                break;
            }
            latencies.push_back(
                std::chrono::duration<double, std::micro>(Steady::now() - sent).count());
            if (i % 70 == 69) {  // keep the answer on its line: ENTER, then a fresh prompt
                (void)!write(callerFd, "\r", 1);
                ReadUntil(callerFd, '\n', Steady::now() + std::chrono::seconds(2));
            }
        }
        finished = true;
        (void)!write(callerFd, "\r", 1);
    });
    hw::RunDoor(door, [&] {
        while (!failed && !finished)
            hw::InputLine(door, 0, 5, 12, 0, 0, "", 13, 0, 0, 0, 1);
    });
    caller.join();
    if (failed || latencies.empty()) {
        std::printf("echo latency: a key was not echoed within 2 s\n");
        return 1;
    }
    std::sort(latencies.begin(), latencies.end());
    auto at = [&](double q) { return latencies[static_cast<size_t>(q * (latencies.size() - 1))]; };
    std::printf("echo latency over %zu keys: median %.0f us, 99th %.0f us, max %.0f us\n",
                latencies.size(), at(0.5), at(0.99), latencies.back());
    return 0;
}
