// Writing 500000 results with WriteResults into a file against copying the
// same file (read whole, write whole).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

#include "bench_util.h"
#include "core/errors.h"
#include "core/results/reader.h"
#include "core/results/result_table.h"
#include "core/results/writer.h"
#include "results_fixture.h"

namespace {

using benchutil::kMiB;

class FileSink : public kalvimo::ByteSink {
public:
    explicit FileSink(const std::string& path) : file_(std::fopen(path.c_str(), "wb"))
    {
        if (!file_)
            throw kalvimo::IoError("cannot create " + path);
    }
    ~FileSink() override
    {
        if (file_)
            std::fclose(file_);
    }
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;

    void Write(const char* data, size_t size) override
    {
        if (std::fwrite(data, 1, size, file_) != size)
            throw kalvimo::IoError("write failed");
    }
    void Close()
    {
        const bool ok = std::fclose(file_) == 0;
        file_ = nullptr;
        if (!ok)
            throw kalvimo::IoError("close failed");
    }

private:
    std::FILE* file_;
};

// The results of the large file, read once into the work table.
kalvimo::ResultStore& FilledStore()
{
    static const std::unique_ptr<kalvimo::ResultStore> store = [] {
        auto s = std::make_unique<kalvimo::ResultStore>();
        kalvimo::Figures figures;
        kalvimo::ReadResultFile(benchutil::LargeResultsFile().path, s->WorkTable, kalvimo::kWorkCapacity, figures,
                                nullptr);
        if (figures.Count != 500000)
            throw std::runtime_error("unexpected result count");
        return s;
    }();
    return *store;
}

void BM_WriteResults(benchmark::State& state)
{
    const auto& file = benchutil::LargeResultsFile();
    kalvimo::ResultStore& store = FilledStore();
    const std::string out = file.dir + "/written.dat";
    for (auto _ : state) {
        FileSink sink(out);
        kalvimo::WriteResults(store.WorkTable, 500000, sink, nullptr);
        sink.Close();
    }
    state.SetBytesProcessed(state.iterations() * file.bytes);
    state.counters["file_MB"] = static_cast<double>(file.bytes) / kMiB;
}

void BM_CopyFile(benchmark::State& state)
{
    const auto& file = benchutil::LargeResultsFile();
    const std::string out = file.dir + "/copied.dat";
    for (auto _ : state) {
        auto bytes = benchutil::ReadRaw(file.path, file.bytes);
        std::FILE* f = std::fopen(out.c_str(), "wb");
        const bool written =
            f && std::fwrite(bytes.get(), 1, static_cast<size_t>(file.bytes), f) == static_cast<size_t>(file.bytes);
        if (f && std::fclose(f) != 0)
            state.SkipWithError("close failed");
        if (!written) {
            state.SkipWithError("copy failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * file.bytes);
    state.counters["file_MB"] = static_cast<double>(file.bytes) / kMiB;
}

BENCHMARK(BM_WriteResults)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_CopyFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

BENCHMARK_MAIN();
