#pragma once
// The main of a benchmark of the windows: headless (offscreen), with the
// application set up as the program sets it up when it starts.
#include <QApplication>
#include <benchmark/benchmark.h>

#include "app/program.h"

inline int RunWindowBenchmarks(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InitializeApplication();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
