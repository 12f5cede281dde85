// Reading a 500000-result results.dat: the plain read of its bytes against
// ReadResultFile into the work table, with the memory the read needs on top
// of the empty tables.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "bench_util.h"
#include "results/reader.h"
#include "results/result_table.h"
#include "results_fixture.h"

namespace {

using benchutil::kMiB;

void BM_RawRead(benchmark::State& state)
{
    const auto& file = benchutil::LargeResultsFile();
    for (auto _ : state) {
        auto bytes = benchutil::ReadRaw(file.path, file.bytes);
        benchmark::DoNotOptimize(bytes.get());
    }
    state.SetBytesProcessed(state.iterations() * file.bytes);
    state.counters["file_MB"] = static_cast<double>(file.bytes) / kMiB;
}

void BM_ReadResultFile(benchmark::State& state)
{
    const auto& file = benchutil::LargeResultsFile();
    // The tables exist for the whole run; their empty records are the base
    // the read's memory is measured against.
    auto store = std::make_unique<kalvimo::ResultStore>();
    const bool peakReset = benchutil::ResetPeakRss();
    const int64_t base = benchutil::CurrentRssBytes();

    double firstSeconds = -1.0;
    int32_t count = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        int32_t sum = 0;
        double best = 0.0;
        kalvimo::ReadResultFile(file.path, store->WorkTable, kalvimo::kWorkCapacity, count, sum, best, nullptr);
        if (firstSeconds < 0)
            firstSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(sum);
    }
    if (count != 500000)
        state.SkipWithError("unexpected result count");

    const int64_t increase = benchutil::PeakRssBytes() - base;
    state.SetBytesProcessed(state.iterations() * file.bytes);
    state.counters["file_MB"] = static_cast<double>(file.bytes) / kMiB;
    state.counters["first_read_s"] = firstSeconds;
    state.counters["peak_rss_increase_MB"] = peakReset ? static_cast<double>(increase) / kMiB : -1.0;
    state.counters["peak_to_file_ratio"] = peakReset ? static_cast<double>(increase) / static_cast<double>(file.bytes) : -1.0;
}

BENCHMARK(BM_RawRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_ReadResultFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

BENCHMARK_MAIN();
