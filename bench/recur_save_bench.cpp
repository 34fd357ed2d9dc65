// What saving a full recurring-events list costs: 661 lines of RECUR.DAT
// turned into RECUR.DAF and RECUR.DAI, and the files written the way the
// editor writes them (beside the old file, then renamed over it), against
// writing the text alone.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "editor/conversion_common.h"
#include "editor/recur_conversion.h"
#include "platform/dos.h"

namespace {

constexpr std::size_t FULL_STORE = 661;

// The sample's lines over and over, each with its own employee and day so
// that no two neighbours convert alike.
std::vector<std::string> full_recur_lines()
{
    const auto bytes = pc::dos::read_bytes(SAMPLES_DIR "/data/RECUR.DAT", 1 << 20);
    const std::string text = bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
    const std::vector<std::string> sample = pc::dos::split_text(text, 79);
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < FULL_STORE; ++i) {
        std::string line = sample.empty() ? std::string(60, 'x') : sample[i % sample.size()];
        line.resize(79, ' ');
        const std::size_t day = 1 + i % 28; // columns 42-43
        line[41] = char('0' + day / 10);
        line[42] = char('0' + day % 10);
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

orval::EmployeeAbbreviations sample_employees()
{
    const auto settings = pc::dos::read_bytes(SAMPLES_DIR "/data/Q-V-RATE.DAT", 1 << 20);
    return orval::EmployeeAbbreviations::FromSettings(settings ? *settings
                                                               : std::vector<uint8_t>());
}

// A scratch directory as the current one for the write benchmarks.
class ScratchDir {
public:
    ScratchDir()
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "recur_save_bench.XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr)
            path_ = pattern;
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }
    ~ScratchDir()
    {
        std::error_code ec;
        std::filesystem::current_path(old_, ec);
        std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

private:
    std::filesystem::path path_, old_;
};

std::vector<uint8_t> as_bytes(const std::string& s)
{
    return {s.begin(), s.end()};
}

void BM_ConvertRecur(benchmark::State& state)
{
    const auto lines = full_recur_lines();
    const auto employees = sample_employees();
    for (auto _ : state) {
        orval::RecurFiles files = orval::ConvertRecur(lines, employees);
        benchmark::DoNotOptimize(files.daf.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(lines.size()));
}
BENCHMARK(BM_ConvertRecur);

void BM_DerivedFilesForRecur(benchmark::State& state)
{
    const auto lines = full_recur_lines();
    const auto employees = sample_employees();
    for (auto _ : state) {
        auto files = orval::DerivedFilesFor("RECUR.DAT", lines, employees);
        benchmark::DoNotOptimize(files.data());
    }
}
BENCHMARK(BM_DerivedFilesForRecur);

// The peer: a plain text save of the same 661 lines.
void BM_SaveTextOnly(benchmark::State& state)
{
    ScratchDir dir;
    const auto lines = full_recur_lines();
    for (auto _ : state) {
        if (pc::dos::write_bytes_safely("RECUR.DAT", as_bytes(pc::dos::join_text(lines))) != 0)
            state.SkipWithError("RECUR.DAT not written");
    }
}
BENCHMARK(BM_SaveTextOnly)->Unit(benchmark::kMicrosecond);

// As the editor saves RECUR.DAT: the text, its .DUP copy read back from
// disk, and the two derived files.
void BM_SaveRecurWithConversions(benchmark::State& state)
{
    ScratchDir dir;
    const auto lines = full_recur_lines();
    const auto employees = sample_employees();
    for (auto _ : state) {
        int failed = pc::dos::write_bytes_safely("RECUR.DAT", as_bytes(pc::dos::join_text(lines)));
        const auto copy = pc::dos::read_bytes("RECUR.DAT", 1 << 20);
        failed |= copy ? pc::dos::write_bytes_safely("RECUR.DUP", *copy) : 1;
        for (const orval::DerivedFile& f : orval::DerivedFilesFor("RECUR.DAT", lines, employees))
            failed |= pc::dos::write_bytes_safely(f.name, f.bytes);
        if (failed != 0)
            state.SkipWithError("a file was not written");
    }
}
BENCHMARK(BM_SaveRecurWithConversions)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
