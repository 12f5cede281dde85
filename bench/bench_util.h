#pragma once
#include <cstdint>
#include <string>

namespace benchutil {
// Peak resident set size of this process so far, in bytes.
int64_t PeakRssBytes();
// Current resident set size, in bytes.
int64_t CurrentRssBytes();
// A fresh temporary folder (removed by the caller if wanted).
std::string MakeTempDir();
// Runs the benchmarks named on the command line, then prints the summary
// (the figures beside their yardsticks) when one is given; the exit status.
int RunBenchmarks(int argc, char** argv, void (*summary)() = nullptr);
} // namespace benchutil
