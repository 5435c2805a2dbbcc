// display_bench — DisplayText throughput in process: one door on a headless console and a
// line that only counts what it is given, text with colour codes to an ANSI caller.
#include <benchmark/benchmark.h>

#include <string>

#include "kit/console/headless_console.h"
#include "kit/core/clock.h"
#include "kit/core/door.h"
#include "kit/core/line.h"
#include "kit/display/display.h"
#include "kit/core/session/session.h"

namespace {

// A line that is always there and takes every byte at once.
class CountingLine final : public hw::SerialPort {
public:
    bool Open(int16_t, int16_t& word, bool) override {
        word = 0x1954;
        return true;
    }
    void Close() override {}
    bool IsOpen() const override { return true; }
    void PurgeInput() override {}
    bool DataWaiting() override { return false; }
    int ReadByte() override { return -1; }
    bool CarrierLost() override { return false; }
    void SetDtr(bool) override {}
    void Write(std::string_view bytes) override {
        bytes_ += bytes.size();
        ++writes_;
    }
    int PollFd() const override { return -1; }
    bool TakeCarrierNotice() override { return false; }
    size_t bytes_{0};
    size_t writes_{0};
};

struct Bench {
    hw::SystemClock clock;
    CountingLine line;
    hw::HeadlessConsole console;
    hw::Door door{clock, line, console, {}, hw::SessionHooks()};
    explicit Bench(bool localDisplay) {
        door.rec.ansiTerminal = -1;
        door.rec.ansiMode = -1;
        door.rec.localMode = 0;
        door.rec.localDisplay = localDisplay ? -1 : 0;
    }
};

void Run(benchmark::State& state, const std::string& text, bool localDisplay) {
    Bench b(localDisplay);
    for (auto _ : state) hw::DisplayText(b.door, std::string_view(text), 14, 0, 0, 0, 5, 1, 0, 0, 0, 1);
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(b.line.bytes_));
    state.counters["writes/call"] = double(b.line.writes_) / double(state.iterations());
    state.counters["line bytes/call"] = double(b.line.bytes_) / double(state.iterations());
}

const std::string kMenuRow = " 1 Today's date and time";
const std::string kColoured = "Press <%}ENTER}> to @continue@, ^Q^ to quit, or |H| for {help}";

void BM_MenuRow_LineOnly(benchmark::State& s) { Run(s, kMenuRow, false); }
void BM_MenuRow_LineAndLocal(benchmark::State& s) { Run(s, kMenuRow, true); }
void BM_ColourCodes_LineOnly(benchmark::State& s) { Run(s, kColoured, false); }
void BM_ColourCodes_LineAndLocal(benchmark::State& s) { Run(s, kColoured, true); }

BENCHMARK(BM_MenuRow_LineOnly);
BENCHMARK(BM_MenuRow_LineAndLocal);
BENCHMARK(BM_ColourCodes_LineOnly);
BENCHMARK(BM_ColourCodes_LineAndLocal);

}  // namespace

BENCHMARK_MAIN();
