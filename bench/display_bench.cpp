// display_bench — DisplayText throughput in process: one door on a headless console and a
// line that only counts what it is given, text with colour codes to an ANSI caller; and the
// menu's door list read and drawn at sizes up to 200,000 entries, which must grow linearly.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/menu_files.h"
#include "app/menu_rules.h"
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
        word = hw::kDriverSignature;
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
    WriteState WriteNow(std::string_view bytes) override {
        Write(bytes);
        return WriteState::Sent;
    }
    int WriteFd() const override { return -1; }
    void AbandonOutput(bool) override {}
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

// The door list of n entries read from its text, then drawn as the menu draws it: a row per
// entry, every row past the 23rd held on row 23.
void BM_MenuOfNEntries(benchmark::State& state) {
    const auto n = static_cast<size_t>(state.range(0));
    std::string list;
    for (size_t k = 1; k <= n; ++k)
        list += "Door number " + std::to_string(k) + "\r\nrun " + std::to_string(k) + "\r\n";
    Bench b(true);
    for (auto _ : state) {
        const std::vector<lhall::MenuEntry> entries = lhall::ReadMenuEntries(list);
        for (size_t k = 1; k <= entries.size(); ++k)
            hw::DisplayText(b.door, lhall::MenuRowText(k, entries[k - 1].title), 13, 0, 0, 0,
                            static_cast<int16_t>(std::min<size_t>(k, 23)), 1, 0, 0, 0, 0);
    }
    state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_MenuRow_LineOnly);
BENCHMARK(BM_MenuRow_LineAndLocal);
BENCHMARK(BM_ColourCodes_LineOnly);
BENCHMARK(BM_ColourCodes_LineAndLocal);
BENCHMARK(BM_MenuOfNEntries)
    ->RangeMultiplier(2)
    ->Range(25000, 200000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace

BENCHMARK_MAIN();
