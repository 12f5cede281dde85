// Reading a 500000-result results.dat (200-byte design lines), each figure
// beside its yardstick of the same run:
// - the time of ReadResultFile beside a plain read() of the same bytes into
//   fresh memory;
// - the memory a read takes above the empty tables beside the file's size,
//   for a first read and for a second one while the first is still held by
//   its table (as the read command does it).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

#include "bench_util.h"
#include "core/results/reader.h"
#include "core/speed_devices.h"
#include "core/results/result_table.h"
#include "results_fixture.h"

namespace {

using benchutil::kMiB;

struct Figures {
    double rawRead = 0, read = 0, wcLines = 0;
    double firstPeak = -1, secondPeak = -1;
    double fileBytes = 0;
} figures;

void Keep(double& slot, double seconds) { slot = slot == 0 ? seconds : std::min(slot, seconds); }

// The yardstick: open, one fresh buffer of the file's size, read() until the end.
std::unique_ptr<char[]> PlainRead(const std::string& path, int64_t size)
{
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        throw std::runtime_error("cannot open " + path);
    std::unique_ptr<char[]> data(new char[static_cast<size_t>(size)]);
    int64_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, data.get() + got, static_cast<size_t>(size - got));
        if (n <= 0)
            break;
        got += n;
    }
    ::close(fd);
    if (got != size)
        throw std::runtime_error("short read of " + path);
    return data;
}

void BM_PlainRead(benchmark::State& state)
{
    const auto& file = benchutil::LargeResultsFile();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto bytes = PlainRead(file.path, file.bytes);
        benchmark::DoNotOptimize(bytes.get());
        bytes.reset();
        Keep(figures.rawRead, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.SetBytesProcessed(state.iterations() * file.bytes);
    state.counters["file_MB"] = static_cast<double>(file.bytes) / kMiB;
}

int32_t ReadInto(kalvimo::ResultTable& work)
{
    kalvimo::Figures figures;
    kalvimo::ReadResultFile(benchutil::LargeResultsFile().path, work, kalvimo::kWorkCapacity, figures, nullptr);
    if (figures.Count != 500000)
        throw std::runtime_error("unexpected result count");
    return figures.Count;
}

// The read command's way: into the file's table, straight or through WorkTable.
void ReadIntoDatTable(kalvimo::ResultStore& store)
{
    kalvimo::Figures figures;
    kalvimo::ReadResultFileInto(benchutil::LargeResultsFile().path, store, store.Dat.Table, figures, nullptr);
    if (figures.Count != 500000)
        throw std::runtime_error("unexpected result count");
    store.WorkTable.ReleaseAll();
}

// The standard tool's line count of the same file, as a whole process.
void BM_WcLines(benchmark::State& state)
{
    const auto& file = benchutil::LargeResultsFile();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const pid_t child = fork();
        if (child == 0) {
            const int quiet = ::open("/dev/null", O_WRONLY);
            ::dup2(quiet, 1);
            ::execlp("wc", "wc", "-l", file.path.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("wc -l failed");
            break;
        }
        Keep(figures.wcLines, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

// The reader alone, into a work table whose records were given back before
// (as the read command leaves it); the time includes releasing the lines.
void BM_ReadResultFile(benchmark::State& state)
{
    const auto& file = benchutil::LargeResultsFile();
    auto store = std::make_unique<kalvimo::ResultStore>();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ReadInto(store->WorkTable);
        store->WorkTable.ReleaseAll();
        Keep(figures.read, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.SetBytesProcessed(state.iterations() * file.bytes);
    state.counters["file_MB"] = static_cast<double>(file.bytes) / kMiB;
}

// The window's read into the file's table (DatTable), first read of the
// file each time: straight into the table, every score line checked first
// and then taken apart once more as its record is filled, against the plain
// form, into WorkTable as the read goes and then moved over (KALVIMO_PLAIN
// direct). The two take turns, in the same run.
void BM_ReadIntoTableDirectOrThroughWork(benchmark::State& state)
{
    auto store = std::make_unique<kalvimo::ResultStore>();
    std::vector<double> seconds[2];
    int turn = 0;
    for (auto _ : state) {
        ++turn;
        for (int k = 0; k < 2; ++k) {
            const int form = (k + turn) % 2;
            kalvimo::SetPlainDevices(form == 1 ? 1u << static_cast<uint32_t>(kalvimo::Device::DirectRead) : 0u);
            const auto start = std::chrono::steady_clock::now();
            ReadIntoDatTable(*store);
            seconds[form].push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            store->Dat.Table.ReleaseAll();
        }
    }
    kalvimo::SetPlainDevices(0);
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["direct_ms"] = median(seconds[0]) * 1e3;
    state.counters["through_work_ms"] = median(seconds[1]) * 1e3;
    state.counters["through_work/direct"] = median(seconds[1]) / median(seconds[0]);
}

// Memory: in a child process, so that nothing of the runs before counts.
void BM_ReadMemory(benchmark::State& state)
{
    const auto& file = benchutil::LargeResultsFile();
    figures.fileBytes = static_cast<double>(file.bytes);
    for (auto _ : state) {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0)
            throw std::runtime_error("pipe failed");
        const pid_t child = fork();
        if (child == 0) {
            auto store = std::make_unique<kalvimo::ResultStore>();
            double out[2] = {-1, -1};
            if (benchutil::ResetPeakRss()) {
                const int64_t base = benchutil::CurrentRssBytes();
                ReadIntoDatTable(*store);
                out[0] = static_cast<double>(benchutil::PeakRssBytes() - base);
                benchutil::ResetPeakRss();
                ReadIntoDatTable(*store);
                out[1] = static_cast<double>(benchutil::PeakRssBytes() - base);
            }
            const bool written = ::write(pipeFds[1], out, sizeof out) == static_cast<ssize_t>(sizeof out);
            _exit(written ? 0 : 1);
        }
        ::close(pipeFds[1]);
        double in[2] = {-1, -1};
        const bool got = ::read(pipeFds[0], in, sizeof in) == static_cast<ssize_t>(sizeof in);
        ::close(pipeFds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        if (!got)
            state.SkipWithError("the measuring child failed");
        figures.firstPeak = in[0];
        figures.secondPeak = in[1];
    }
    state.counters["first_read_peak_MB"] = figures.firstPeak / kMiB;
    state.counters["second_read_peak_MB"] = figures.secondPeak / kMiB;
    state.counters["file_MB"] = figures.fileBytes / kMiB;
}

BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_WcLines)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_ReadResultFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_ReadIntoTableDirectOrThroughWork)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(9);
BENCHMARK(BM_ReadMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void Summary()
{
    std::printf("\nSummary, 500000 results, %.1f MiB (best of the iterations run):\n", figures.fileBytes / kMiB);
    if (figures.rawRead > 0 && figures.read > 0)
        std::printf("  ReadResultFile %8.1f ms = %.2f x a plain read() into fresh memory (%.1f ms)\n",
                    figures.read * 1e3, figures.read / figures.rawRead, figures.rawRead * 1e3);
    if (figures.wcLines > 0 && figures.read > 0)
        std::printf("  ReadResultFile %8.1f ms = %.2f x wc -l of the file as a whole process (%.1f ms)\n",
                    figures.read * 1e3, figures.read / figures.wcLines, figures.wcLines * 1e3);
    if (figures.firstPeak >= 0 && figures.fileBytes > 0) {
        std::printf("  peak above the empty tables, first read:  %7.1f MiB = %.2f x the file\n",
                    figures.firstPeak / kMiB, figures.firstPeak / figures.fileBytes);
        std::printf("  peak above the empty tables, second read: %7.1f MiB = %.2f x the file "
                    "(the first read is still held by its table)\n",
                    figures.secondPeak / kMiB, figures.secondPeak / figures.fileBytes);
    }
}

} // namespace

int main(int argc, char** argv) { return benchutil::RunBenchmarks(argc, argv, Summary); }
