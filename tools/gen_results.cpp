// gen_results: writes a seeded, realistic result file.
//   gen_results [--seed N] [--count N] [--dups N] [--design-length N] [--max-tenths N] [--lf] FILE
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fixtures.h"

namespace {

constexpr const char* kUsage =
    "usage: gen_results [--seed N] [--count N] [--dups N] [--design-length N] [--max-tenths N] [--lf] FILE\n";

void PrintHelp()
{
    std::printf("%s", kUsage);
    std::printf("Writes a seeded, realistic result file: a design line and a score line\n"
                "such as \"12.345678 (4.5 Mpts)\" per result. The same options give the same file.\n\n"
                "  --seed N           seed of the random draws (default 1)\n"
                "  --count N          number of results (default 1000)\n"
                "  --dups N           extra results that repeat an earlier score line (default 0)\n"
                "  --design-length N  bytes of each design line (default 200)\n"
                "  --max-tenths N     points drawn from 0.1 to N/10 Mpts (default 120: many ties)\n"
                "  --lf               end lines with LF instead of CR LF\n"
                "  -h, --help         print this help\n");
}

} // namespace

int main(int argc, char** argv)
{
    fixtures::Options options;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            PrintHelp();
            return 0;
        }
        auto number = [&](const char* flag) -> long long {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "gen_results: %s needs a number\n", flag);
                std::exit(2);
            }
            return std::atoll(argv[++i]);
        };
        if (!std::strcmp(argv[i], "--seed"))
            options.seed = static_cast<uint64_t>(number("--seed"));
        else if (!std::strcmp(argv[i], "--count"))
            options.count = number("--count");
        else if (!std::strcmp(argv[i], "--dups"))
            options.duplicates = number("--dups");
        else if (!std::strcmp(argv[i], "--design-length"))
            options.designLength = static_cast<int>(number("--design-length"));
        else if (!std::strcmp(argv[i], "--max-tenths"))
            options.maxTenths = static_cast<int>(number("--max-tenths"));
        else if (!std::strcmp(argv[i], "--lf"))
            options.lineEnd = "\n";
        else if (argv[i][0] == '-') {
            std::fprintf(stderr, "gen_results: unknown option %s\n", argv[i]);
            return 2;
        } else
            path = argv[i];
    }
    if (!path || options.count < 0 || options.designLength < 1 || options.maxTenths < 1) {
        std::fprintf(stderr, "%s(gen_results --help lists the options)\n", kUsage);
        return 2;
    }
    if (!fixtures::WriteResultFile(path, options)) {
        std::fprintf(stderr, "gen_results: cannot write %s\n", path);
        return 1;
    }
    return 0;
}
