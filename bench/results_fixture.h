#pragma once
// The large results.dat the reader and writer benchmarks share: 500000
// results with 200-byte design lines, generated once per program.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "bench_util.h"
#include "tools/fixtures.h"

namespace benchutil {

struct ResultsFile {
    std::string dir;
    std::string path;
    int64_t bytes = 0;
};

// Generated in a child process, so that the generator's memory never shows
// in this process's resident set.
inline const ResultsFile& LargeResultsFile()
{
    static const ResultsFile file = [] {
        ResultsFile f;
        f.dir = MakeTempDir();
        f.path = f.dir + "/results.dat";
        const pid_t child = fork();
        if (child == 0) {
            fixtures::Options options;
            options.seed = 42;
            options.count = 500000;
            options.designLength = 200;
            options.duplicates = 1000;
            _exit(fixtures::WriteResultFile(f.path, options) ? 0 : 1);
        }
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            throw std::runtime_error("cannot generate " + f.path);
        f.bytes = static_cast<int64_t>(std::filesystem::file_size(f.path));
        return f;
    }();
    static const struct Remover {
        std::string dir;
        ~Remover()
        {
            std::error_code ignored;
            std::filesystem::remove_all(dir, ignored);
        }
    } remover{file.dir};
    return file;
}

// Starts a new peak of the resident set (Linux: clear_refs 5 resets the
// high-water mark that PeakRssBytes reports). Returns false when it cannot.
inline bool ResetPeakRss()
{
    std::FILE* f = std::fopen("/proc/self/clear_refs", "w");
    if (!f)
        return false;
    const bool ok = std::fputs("5", f) >= 0;
    return std::fclose(f) == 0 && ok;
}

// The whole file in memory, read the plain way.
inline std::unique_ptr<char[]> ReadRaw(const std::string& path, int64_t size)
{
    std::unique_ptr<char[]> data(new char[static_cast<size_t>(size)]);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f || std::fread(data.get(), 1, static_cast<size_t>(size), f) != static_cast<size_t>(size))
        throw std::runtime_error("cannot read " + path);
    std::fclose(f);
    return data;
}

constexpr double kMiB = 1024.0 * 1024.0;

} // namespace benchutil
