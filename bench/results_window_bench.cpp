// The results window on a full results.dat of 500000 results, headless
// (offscreen): opening it (marks of repeated score lines, the list's order,
// the history and its chart), a sort by each column, the filters, drawing
// the chart at a window's size, scrolling the list and the list's first page.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/program.h"
#include "app/results_window.h"
#include "bench_util.h"
#include "window_bench_main.h"
#include "core/results/history.h"
#include "tests/app/form_access.h"
#include "toolkit/application.h"
#include "tools/fixtures.h"

namespace {

struct Session {
    std::string dir = benchutil::MakeTempDir();
    tk::RecordingDialogs boxes;
    std::unique_ptr<Program> program;

    Session()
    {
        fixtures::Options dat;
        dat.seed = 17;
        dat.count = 500000;
        dat.designLength = 200;
        dat.duplicates = 1000;
        fixtures::WriteResultFile(dir + "/results.dat", dat);
        QDir::setCurrent(QString::fromStdString(dir));
        tk::Application::SetDialogs(&boxes);
        program = std::make_unique<Program>();
        const Form1Controls f(*program->Form1);
        f.CheckBox1->SetChecked(true);
        f.CheckBox2->SetChecked(false);
        f.CheckBox3->SetChecked(false);
        program->Form1->Button1Click();
        if (program->Form1->Store().Dat.Figures.Count != 500000)
            throw std::runtime_error("results.dat was not read whole");
    }
    ~Session()
    {
        program.reset();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    TForm1& Main() { return *program->Form1; }
};

Session& Shared()
{
    static Session session;
    return session;
}

// A new window as a double-click makes it, shown and painted once.
void BM_OpenResultsWindow(benchmark::State& state)
{
    Session& s = Shared();
    for (auto _ : state) {
        ResultsWindow window(s.Main(), 0);
        window.Refresh();
        window.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(window.Model()->rowCount());
        state.PauseTiming();
        window.hide();
        state.ResumeTiming();
    }
}

// A header click: the list sorted by a column, descending.
void BM_SortColumn(benchmark::State& state)
{
    Session& s = Shared();
    ResultsWindow window(s.Main(), 0);
    window.Refresh();
    const auto column = static_cast<int>(state.range(0));
    for (auto _ : state) {
        window.Model()->sort(column, Qt::DescendingOrder);
        state.PauseTiming();
        window.Model()->sort(0, Qt::AscendingOrder);
        state.ResumeTiming();
    }
    state.counters["rows"] = window.Model()->rowCount();
}

// The three filter fields, with the list sorted by percentage.
void BM_Filter(benchmark::State& state)
{
    Session& s = Shared();
    ResultsWindow window(s.Main(), 0);
    window.Refresh();
    window.Model()->sort(1, Qt::DescendingOrder);
    for (auto _ : state) {
        window.PercentField()->setText(QStringLiteral("10,5"));
        window.PointsField()->setText(QStringLiteral("2"));
        window.DesignField()->setText(QStringLiteral("12"));
        window.ApplyFilter();
        state.PauseTiming();
        for (QLineEdit* field : {window.PercentField(), window.PointsField(), window.DesignField()})
            field->clear();
        window.ApplyFilter();
        state.ResumeTiming();
    }
}

// The chart of all results at 1000 x 600, made and painted.
void BM_DrawChart(benchmark::State& state)
{
    Session& s = Shared();
    const auto& dat = s.Main().Store().Dat;
    const std::vector<kalvimo::HistoryPoint> history = kalvimo::MakeHistory(dat.Table, dat.Figures.Count);
    QImage image(1000, 600, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        const ChartDrawing drawing =
            HistoryDrawing(history, 1, static_cast<int32_t>(history.size()), QSizeF(1000, 600));
        QPainter painter(&image);
        PaintChart(painter, drawing);
    }
}

// Scrolling the list sorted by points: ten jumps from the top to the end,
// each painted, as dragging the scroll bar's handle down does.
void BM_ScrollList(benchmark::State& state)
{
    Session& s = Shared();
    ResultsWindow window(s.Main(), 0);
    window.Refresh();
    window.show();
    window.Model()->sort(2, Qt::DescendingOrder);
    QApplication::processEvents();
    QScrollBar* bar = window.List()->verticalScrollBar();
    if (!window.List()->isVisible() || bar->maximum() < 400000)
        throw std::runtime_error("the list is not shown with its 500000 rows");
    for (auto _ : state) {
        for (int step = 1; step <= 10; ++step) {
            bar->setValue(bar->maximum() / 10 * step);
            window.List()->viewport()->repaint();
        }
        state.PauseTiming();
        bar->setValue(0);
        state.ResumeTiming();
    }
}

// After a command: the window takes the table anew.
void BM_RefreshAfterCommand(benchmark::State& state)
{
    Session& s = Shared();
    ResultsWindow window(s.Main(), 0);
    window.Refresh();
    window.Model()->sort(2, Qt::DescendingOrder);
    for (auto _ : state)
        window.Refresh();
}

BENCHMARK(BM_OpenResultsWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_SortColumn)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Filter)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_DrawChart)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ScrollList)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_RefreshAfterCommand)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) { return RunWindowBenchmarks(argc, argv); }
