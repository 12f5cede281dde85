// ChooseUploadSet over a full bunker of 100000 results ranked by points.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "bench_util.h"
#include "core/upload/choose_upload_set.h"

namespace {

constexpr int32_t kBunkerSize = 100000;

// Points drawn from low..high tenths in steps of step, ranked descending
// (long runs of equal points, as in a real bunker).
std::vector<int32_t> RankedBunker(int32_t low, int32_t high, int32_t step)
{
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int32_t> value(0, (high - low) / step);
    std::vector<int32_t> points(kBunkerSize);
    for (auto& p : points)
        p = low + step * value(rng);
    std::sort(points.begin(), points.end(), std::greater<>());
    return points;
}

void RunSearch(benchmark::State& state, const std::vector<int32_t>& points)
{
    const auto target = static_cast<int32_t>(state.range(0));
    kalvimo::UploadSearchStats stats;
    kalvimo::UploadSet set;
    for (auto _ : state) {
        set = kalvimo::ChooseUploadSet(points, target, stats);
        benchmark::DoNotOptimize(set.positions.data());
        benchmark::ClobberMemory();
    }
    state.counters["attempts"] = stats.attempts;
    state.counters["results"] = static_cast<double>(set.positions.size());
    state.counters["sum"] = set.sum;
    state.counters["peak_rss_MB"] = static_cast<double>(benchutil::PeakRssBytes()) / (1024.0 * 1024.0);
}

// Points 1..120 tenths: the greedy first attempt hits the target exactly.
void BM_ChooseUploadSet(benchmark::State& state)
{
    static const std::vector<int32_t> points = RankedBunker(1, 120, 1);
    RunSearch(state, points);
}
BENCHMARK(BM_ChooseUploadSet)->Arg(50000)->Arg(200000)->Unit(benchmark::kMicrosecond);

// Even points 2..120 and an odd target: no attempt hits, so the search runs
// until its attempt limit or the end of the bunker.
void BM_ChooseUploadSetNoExactHit(benchmark::State& state)
{
    static const std::vector<int32_t> points = RankedBunker(2, 120, 2);
    RunSearch(state, points);
}
BENCHMARK(BM_ChooseUploadSetNoExactHit)->Arg(49999)->Arg(199999)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
