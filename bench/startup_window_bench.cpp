// Start-up of the main window as whole processes: the time from starting the
// program until its main window is shown (offscreen), and the memory it then
// holds, beside the same start of a build whose tables hold 1000 results
// (KALVIMO_TINY_TABLES). The yardstick is the startup_window_bench of such a
// build, named by KALVIMO_TINY_STARTUP (./dev bench builds it).
#include <QApplication>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_util.h"
#include "app/program.h"

namespace {

constexpr int kRuns = 15;

long ResidentKb()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == "VmRSS:") {
            status >> value;
            return value;
        }
        status.ignore(1 << 12, '\n');
    }
    return -1;
}

// The child: the program's start as main() does it, then the resident memory
// on stdout.
int StartChild(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    InitializeApplication();
    Program program;
    program.Form1->Show();
    QApplication::processEvents();
    std::printf("%ld\n", ResidentKb());
    std::fflush(stdout);
    _exit(0);
}

struct Start {
    double seconds = -1;
    long residentKb = -1;
};

// Runs the program at path in child mode in a fresh folder and times it
// until it reports its memory.
Start RunOnce(const std::string& path, const std::string& dir)
{
    int out[2];
    if (::pipe(out) != 0)
        return {};
    const auto begin = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(out[1], 1);
        if (const int quiet = ::open("/dev/null", O_WRONLY); quiet >= 0)
            ::dup2(quiet, 2);
        ::close(out[0]);
        ::close(out[1]);
        if (::chdir(dir.c_str()) != 0)
            _exit(2);
        ::execl(path.c_str(), path.c_str(), "--start-child", static_cast<char*>(nullptr));
        _exit(3);
    }
    ::close(out[1]);
    char line[64] = {};
    const ssize_t got = ::read(out[0], line, sizeof line - 1);
    const auto end = std::chrono::steady_clock::now();
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (got <= 0)
        return {};
    return Start{std::chrono::duration<double>(end - begin).count(), std::atol(line)};
}

struct Summary {
    double medianSeconds = -1;
    long medianKb = -1;
};

Summary Measure(const std::string& path)
{
    const std::string dir = benchutil::MakeTempDir();
    std::vector<double> seconds;
    std::vector<long> kb;
    RunOnce(path, dir); // warms the caches
    for (int k = 0; k < kRuns; ++k) {
        const Start s = RunOnce(path, dir);
        if (s.seconds < 0)
            break;
        seconds.push_back(s.seconds);
        kb.push_back(s.residentKb);
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    Summary summary;
    if (seconds.size() == static_cast<size_t>(kRuns)) {
        std::sort(seconds.begin(), seconds.end());
        std::sort(kb.begin(), kb.end());
        summary.medianSeconds = seconds[kRuns / 2];
        summary.medianKb = kb[kRuns / 2];
    }
    return summary;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--start-child") == 0)
        return StartChild(argc, argv);

    const std::string self = std::filesystem::canonical("/proc/self/exe").string();
    const Summary ours = Measure(self);
    std::printf("Start-up of the main window, median of %d whole processes:\n", kRuns);
    std::printf("  this build:        %7.1f ms, %6.1f MiB resident\n", ours.medianSeconds * 1e3,
                ours.medianKb / 1024.0);
    const char* tiny = std::getenv("KALVIMO_TINY_STARTUP");
    if (!tiny || !*tiny) {
        std::printf("  (no yardstick: set KALVIMO_TINY_STARTUP to the startup_window_bench of a build with "
                    "-DKALVIMO_TINY_TABLES=ON)\n");
        return 0;
    }
    const Summary small = Measure(tiny);
    std::printf("  tiny-table build:  %7.1f ms, %6.1f MiB resident\n", small.medianSeconds * 1e3,
                small.medianKb / 1024.0);
    if (ours.medianSeconds > 0 && small.medianSeconds > 0)
        std::printf("  ratio:             %7.2f x the time, %.2f x the memory\n",
                    ours.medianSeconds / small.medianSeconds,
                    static_cast<double>(ours.medianKb) / static_cast<double>(small.medianKb));
    return 0;
}
