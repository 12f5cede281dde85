// The main window's commands on full-size data, as a user runs them: reading
// a 500000-result results.dat, ranking it by points and by percentage (each
// with its duplicate scan), saving it, and building an upload set from a
// bunker of 100000 results. Headless (offscreen); the boxes are recorded.
#include <QApplication>
#include <QDir>
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench_util.h"
#include "window_bench_main.h"
#include "results_fixture.h"
#include "tools/fixtures.h"
#include "app/program.h"
#include "tests/app/form_access.h"
#include "toolkit/application.h"

namespace {

struct Session {
    std::string dir = benchutil::MakeTempDir();
    tk::RecordingDialogs boxes;
    std::unique_ptr<Program> program;

    Session()
    {
        fixtures::Options dat;
        dat.seed = 7;
        dat.count = 500000;
        dat.designLength = 200;
        dat.duplicates = 1000;
        fixtures::WriteResultFile(dir + "/results.dat", dat);
        fixtures::Options txt;
        txt.seed = 8;
        txt.count = 2000;
        fixtures::WriteResultFile(dir + "/results.txt", txt);
        fixtures::Options bunker;
        bunker.seed = 9;
        bunker.count = 98000;
        fixtures::WriteResultFile(dir + "/bunker.rst", bunker);
        QDir::setCurrent(QString::fromStdString(dir));
        tk::Application::SetDialogs(&boxes);
        program = std::make_unique<Program>();
        ControlsOf(*program->Form1).CheckBox1->SetChecked(true);
    }
    ~Session()
    {
        program.reset();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    TForm1& Main() { return *program->Form1; }
    void ReadAll()
    {
        // A results.dat of 500000 results has 1000000 lines: the reader warns
        // about more than 500000 lines and reads on; nothing else may show.
        boxes.Clear();
        Main().Button1Click();
        for (const auto& e : boxes.entries)
            if (e.kind != tk::RecordingDialogs::Kind::Message)
                throw std::runtime_error("unexpected box while reading: " + e.text.toStdString());
        boxes.Clear();
    }
};

Session& Shared()
{
    static Session session;
    return session;
}

int64_t FileBytes(const Session& s)
{
    int64_t bytes = 0;
    for (const char* name : {"/results.dat", "/results.txt", "/bunker.rst"})
        bytes += static_cast<int64_t>(std::filesystem::file_size(s.dir + name));
    return bytes;
}

// The peak memory of a read above the memory before the first read, beside
// the size of the three files: for the first read, and for the second,
// while the tables still hold the first.
void BM_ReadCommandMemory(benchmark::State& state)
{
    Session& s = Shared();
    const auto files = static_cast<double>(FileBytes(s));
    for (auto _ : state) {
        const bool reset = benchutil::ResetPeakRss();
        const int64_t before = benchutil::CurrentRssBytes();
        s.ReadAll();
        const auto first = static_cast<double>(benchutil::PeakRssBytes() - before);
        benchutil::ResetPeakRss();
        s.ReadAll();
        const auto second = static_cast<double>(benchutil::PeakRssBytes() - before);
        const auto after = static_cast<double>(benchutil::CurrentRssBytes() - before);
        if (!reset)
            state.SkipWithError("the peak of the resident set cannot be reset");
        state.counters["files_MB"] = files / (1 << 20);
        state.counters["start_MB"] = static_cast<double>(before) / (1 << 20);
        state.counters["first_read_peak_x_files"] = first / files;
        state.counters["second_read_peak_x_files"] = second / files;
        state.counters["held_after_x_files"] = after / files;
    }
}

void BM_ReadCommand(benchmark::State& state)
{
    Session& s = Shared();
    for (auto _ : state)
        s.ReadAll();
    state.counters["results"] = s.Main().Store().Dat.Figures.Count;
    state.counters["peakRSS_MB"] = static_cast<double>(benchutil::PeakRssBytes()) / (1 << 20);
}

void RankCommand(benchmark::State& state, bool byPoints)
{
    Session& s = Shared();
    ControlsOf(s.Main()).CheckBox2->SetChecked(false);
    ControlsOf(s.Main()).CheckBox3->SetChecked(false);
    for (auto _ : state) {
        state.PauseTiming();
        s.ReadAll();
        state.ResumeTiming();
        if (byPoints)
            s.Main().Button5Click();
        else
            s.Main().Button4Click();
    }
    state.counters["dups"] = s.Main().Store().DupCount;
    ControlsOf(s.Main()).CheckBox2->SetChecked(true);
    ControlsOf(s.Main()).CheckBox3->SetChecked(true);
}
void BM_RankByPointsCommand(benchmark::State& state) { RankCommand(state, true); }
void BM_RankByPercentCommand(benchmark::State& state) { RankCommand(state, false); }

void BM_SaveCommand(benchmark::State& state)
{
    Session& s = Shared();
    s.ReadAll();
    s.Main().Run().Settings.DestDir = s.dir + "/out/";
    std::filesystem::create_directories(s.dir + "/out");
    ControlsOf(s.Main()).CheckBox2->SetChecked(false);
    ControlsOf(s.Main()).CheckBox3->SetChecked(false);
    for (auto _ : state)
        s.Main().Button8Click();
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(s.dir + "/out/results.dat")) / (1 << 20);
    ControlsOf(s.Main()).CheckBox2->SetChecked(true);
    ControlsOf(s.Main()).CheckBox3->SetChecked(true);
    s.Main().Run().Settings.DestDir.clear();
}

void BM_UploadSetCommand(benchmark::State& state)
{
    Session& s = Shared();
    ControlsOf(s.Main()).CheckBox1->SetChecked(false);
    for (auto _ : state) {
        state.PauseTiming();
        s.ReadAll();
        state.ResumeTiming();
        s.Main().Btn_genResultsClick();
    }
    if (!s.boxes.entries.empty())
        state.SkipWithError("the upload set builder showed a box");
    if (s.Main().Store().Txt.Figures.Count == 0)
        state.SkipWithError("no upload set was built");
    state.counters["bunker"] = s.Main().Store().Bunker.Figures.Count + s.Main().Store().Txt.Figures.Count;
    state.counters["taken"] = s.Main().Store().Txt.Figures.Count;
    ControlsOf(s.Main()).CheckBox1->SetChecked(true);
}

BENCHMARK(BM_ReadCommandMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ReadCommand)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_RankByPointsCommand)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_RankByPercentCommand)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_SaveCommand)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_UploadSetCommand)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv) { return RunWindowBenchmarks(argc, argv); }
