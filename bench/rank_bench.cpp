// Ranking and duplicate scan at full size: 500000 results with 200-byte design
// lines and points from 1..120 tenths (many equal keys), against the plain
// selection sort, which is timed at 20000 results and scaled by n^2.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench_util.h"
#include "core/ranking/duplicates.h"
#include "core/ranking/removal.h"
#include "core/ranking/sorts.h"

namespace {

using namespace kalvimo;

constexpr int32_t kResults = 500000;
constexpr int32_t kLiteralResults = 20000;

struct Shared {
    std::vector<TResult> unsorted; // 0-based, file order
    std::unique_ptr<ResultStore> store = std::make_unique<ResultStore>();
};

// Score lines like "12.345678 (4.5 Mpts)"; about one result in a hundred
// repeats the score line of an earlier one under its own design line. The
// lines lie in one block in file order, as the reader leaves them.
Shared& Data()
{
    static Shared shared = [] {
        struct Text {
            std::string design, score;
            double percent;
            int32_t points;
        };
        std::vector<Text> texts;
        std::mt19937_64 random(1);
        std::uniform_int_distribution<int> micro(0, 20'000'000);
        std::uniform_int_distribution<int> tenths(1, 120);
        std::uniform_int_distribution<int> letter(0, 25);
        std::uniform_int_distribution<int> hundred(0, 99);
        texts.reserve(kResults);
        size_t bytes = 0;
        for (int32_t k = 0; k < kResults; ++k) {
            Text r;
            r.design.resize(200);
            for (char& c : r.design)
                c = static_cast<char>('a' + letter(random));
            if (k > 0 && hundred(random) == 0) {
                const Text& earlier = texts[std::uniform_int_distribution<size_t>(0, texts.size() - 1)(random)];
                r.score = earlier.score;
                r.percent = earlier.percent;
                r.points = earlier.points;
            } else {
                const int m = micro(random);
                const int t = tenths(random);
                char line[64];
                std::snprintf(line, sizeof line, "%d.%06d (%d.%d Mpts)", m / 1'000'000, m % 1'000'000, t / 10, t % 10);
                r.score = line;
                r.percent = m / 1e6;
                r.points = t;
            }
            bytes += r.design.size() + r.score.size() + 4;
            texts.push_back(std::move(r));
        }
        char* block = nullptr;
        const uint32_t number = blocks::Create(bytes, &block);
        size_t at = 0;
        auto place = [&](const std::string& text) {
            std::memcpy(block + at, text.data(), text.size());
            Line line = Line::InBlock(number, block + at, text.size());
            at += text.size() + 2;
            return line;
        };
        Shared s;
        s.unsorted.reserve(kResults);
        for (const Text& t : texts) {
            Line design = place(t.design);
            Line score = place(t.score);
            s.unsorted.push_back(TResult{std::move(design), std::move(score), t.percent, t.points});
        }
        return s;
    }();
    return shared;
}

void Restore(ResultTable& table, int32_t n)
{
    const Shared& s = Data();
    for (int32_t k = 1; k <= n; ++k)
        table[k] = s.unsorted[static_cast<size_t>(k - 1)];
}

// Best time of each benchmark, in seconds, for the summary.
struct Best {
    double byPoints = 0, byPercent = 0, dupScan = 0, removalRound = 0, literalPoints = 0, literalPercent = 0;
} best;

void Keep(double& slot, double seconds) { slot = slot == 0 ? seconds : std::min(slot, seconds); }

template <typename F>
double Time(F&& f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_SortByPoints(benchmark::State& state)
{
    ResultTable& work = Data().store->WorkTable;
    for (auto _ : state) {
        Restore(work, kResults);
        const double s = Time([&] { SortByPoints(work, kResults, nullptr); });
        state.SetIterationTime(s);
        Keep(best.byPoints, s);
    }
    state.counters["results"] = kResults;
}

void BM_SortByPercent(benchmark::State& state)
{
    ResultTable& work = Data().store->WorkTable;
    for (auto _ : state) {
        Restore(work, kResults);
        const double s = Time([&] { SortByPercent(work, kResults, nullptr); });
        state.SetIterationTime(s);
        Keep(best.byPercent, s);
    }
    state.counters["results"] = kResults;
}

void BM_FindDuplicates(benchmark::State& state)
{
    ResultStore& store = *Data().store;
    Restore(store.Dat.Table, kResults);
    store.Dat.Figures.Count = kResults;
    SortByPoints(store.Dat.Table, kResults, nullptr);
    for (auto _ : state) {
        const double s = Time([&] { FindDuplicates(store, DupKey::Points); });
        state.SetIterationTime(s);
        Keep(best.dupScan, s);
    }
    state.counters["results"] = kResults;
    state.counters["dups"] = store.DupCount;
}

// A round of "Löschen" on the points-ranked, scanned table: its up to 250
// duplicates leave (written nowhere), the rest is ranked and scanned again.
void BM_RemovalRound(benchmark::State& state)
{
    ResultStore& store = *Data().store;
    int32_t removed = 0;
    for (auto _ : state) {
        Restore(store.Dat.Table, kResults);
        store.Dat.Figures.Count = kResults;
        store.Dat.Figures.Points = 0;
        for (int32_t k = 1; k <= kResults; ++k)
            store.Dat.Figures.Points += store.Dat.Table[k].Points;
        SortByPoints(store.Dat.Table, kResults, nullptr);
        FindDuplicates(store, DupKey::Points);
        const double s = Time([&] {
            removed = RemoveDuplicatesRound(
                          store, [](const ResultTable&, int32_t) {}, nullptr)
                          .removed;
        });
        state.SetIterationTime(s);
        Keep(best.removalRound, s);
    }
    state.counters["results"] = kResults;
    state.counters["removed"] = removed;
}

// The selection sort as written: every pass scans the rest of the table and
// exchanges through a temporary record.
template <typename KeyOf>
void LiteralSelectionSort(ResultTable& t, int32_t count, KeyOf keyOf)
{
    for (int32_t i = 1; i <= count - 1; ++i) {
        auto bestKey = keyOf(t[i]);
        int32_t bestIndex = i;
        for (int32_t j = i + 1; j <= count; ++j)
            if (keyOf(t[j]) > bestKey) {
                bestKey = keyOf(t[j]);
                bestIndex = j;
            }
        if (bestIndex != i) {
            TResult temp = t[bestIndex];
            t[bestIndex] = t[i];
            t[i] = temp;
        }
    }
}

constexpr double kScale =
    static_cast<double>(kResults) / kLiteralResults * (static_cast<double>(kResults) / kLiteralResults);

template <typename KeyOf>
void LiteralBench(benchmark::State& state, double& slot, KeyOf keyOf)
{
    ResultTable& work = Data().store->WorkTable;
    for (auto _ : state) {
        Restore(work, kLiteralResults);
        const double s = Time([&] { LiteralSelectionSort(work, kLiteralResults, keyOf); });
        state.SetIterationTime(s);
        Keep(slot, s);
    }
    state.counters["results"] = kLiteralResults;
    state.counters["est_500k_s"] = slot * kScale;
}

void BM_LiteralSortByPoints(benchmark::State& state)
{
    LiteralBench(state, best.literalPoints, [](const TResult& r) { return r.Points; });
}

void BM_LiteralSortByPercent(benchmark::State& state)
{
    LiteralBench(state, best.literalPercent, [](const TResult& r) { return r.Percent; });
}

BENCHMARK(BM_SortByPoints)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SortByPercent)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FindDuplicates)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_RemovalRound)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LiteralSortByPoints)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_LiteralSortByPercent)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

void Summary()
{
    std::printf("\nSummary, %d results (best of the iterations run):\n", kResults);
    auto line = [](const char* what, double seconds) {
        if (seconds > 0)
            std::printf("  %-40s %10.1f ms\n", what, seconds * 1e3);
    };
    line("rank by points", best.byPoints);
    line("rank by percent", best.byPercent);
    line("duplicate scan, points-ranked", best.dupScan);
    line("\"Löschen\" round (remove, rank, scan)", best.removalRound);
    if (best.removalRound > 0 && best.byPoints > 0)
        std::printf("  \"Löschen\" round / rank by points: %.2f (goal at most 1.2)\n",
                    best.removalRound / best.byPoints);
    auto literal = [](const char* what, double seconds, double fast) {
        if (seconds <= 0)
            return;
        const double estimate = seconds * kScale;
        std::printf("  %-40s %10.1f ms at %d, est. %.0f s (%.1f min) at %d", what, seconds * 1e3, kLiteralResults,
                    estimate, estimate / 60, kResults);
        if (fast > 0)
            std::printf(", speed-up x%.0f", estimate / fast);
        std::printf("\n");
    };
    literal("plain selection sort by points", best.literalPoints, best.byPoints);
    literal("plain selection sort by percent", best.literalPercent, best.byPercent);
    std::printf("  peak resident set: %.0f MB\n", static_cast<double>(benchutil::PeakRssBytes()) / (1 << 20));
}

} // namespace

int main(int argc, char** argv) { return benchutil::RunBenchmarks(argc, argv, Summary); }
