// What tracking the child's screen costs while it prints a large file (as
// `cat` does), with output that scrolls away unseen skipped and without:
// the tracker alone, fed in the large batches the relay hands it when the
// child is busy.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/resident/screen_tracker.h"

namespace {

constexpr std::size_t FILE_SIZE = std::size_t(8) << 20;

// Lines of source-like text of varied length, some coloured, as a
// terminal receives them (CR LF).
std::string large_file(bool colours)
{
    std::string out;
    for (std::size_t i = 0; out.size() < FILE_SIZE; ++i) {
        if (colours && i % 3 == 0)
            out += "\x1b[01;34m";
        std::size_t words = 1 + i * 7 % 12;
        for (std::size_t w = 0; w < words; ++w)
            out += w ? " word" + std::to_string(i % 97) : "line" + std::to_string(i);
        if (colours && i % 3 == 0)
            out += "\x1b[0m";
        out += "\r\n";
    }
    return out;
}

void track(benchmark::State& state, bool skip, bool colours)
{
    const std::string file = large_file(colours);
    const auto batch = std::size_t(state.range(0));
    for (auto _ : state) {
        pc::resident::ScreenTracker tracker(24, 80, skip);
        for (std::size_t at = 0; at < file.size(); at += batch)
            tracker.feed(std::string_view(file).substr(at, batch));
        benchmark::DoNotOptimize(tracker.skipped());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}

void BM_CatEveryByte(benchmark::State& state) { track(state, false, false); }
void BM_CatSkipping(benchmark::State& state) { track(state, true, false); }
void BM_ColouredEveryByte(benchmark::State& state) { track(state, false, true); }
void BM_ColouredSkipping(benchmark::State& state) { track(state, true, true); }

// 4 KB: one read of the pty; 64 KB and 1 MB: what queues up while the
// tracker is behind.
BENCHMARK(BM_CatEveryByte)->Arg(4096)->Arg(65536)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CatSkipping)->Arg(4096)->Arg(65536)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColouredEveryByte)->Arg(65536)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColouredSkipping)->Arg(4096)->Arg(65536)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
