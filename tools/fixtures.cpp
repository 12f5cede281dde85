#include "fixtures.h"

#include <cstdio>
#include <random>
#include <unordered_set>
#include <vector>

namespace fixtures {

namespace {

std::string DesignLine(std::mt19937_64& rng, int length)
{
    // Muon designs are long runs of numbers separated by blanks.
    static const char digits[] = "0123456789";
    std::string line;
    line.reserve(static_cast<size_t>(length));
    std::uniform_int_distribution<int> digit(0, 9);
    std::uniform_int_distribution<int> gap(3, 9);
    int untilBlank = gap(rng);
    while (static_cast<int>(line.size()) < length) {
        if (--untilBlank == 0) {
            line += ' ';
            untilBlank = gap(rng);
        } else {
            line += digits[digit(rng)];
        }
    }
    if (!line.empty() && line.back() == ' ')
        line.back() = '0';
    return line;
}

std::string ScoreLine(std::mt19937_64& rng, int maxTenths)
{
    // Percentages cluster around 12 to 17 with six decimals; points come from
    // a small set of values, so many results share their points.
    std::uniform_int_distribution<int> micro(0, 999999);
    std::uniform_int_distribution<int> whole(5, 17);
    std::uniform_int_distribution<int> tenths(1, maxTenths);
    const int t = tenths(rng);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d.%06d (%d.%d Mpts)", whole(rng), micro(rng), t / 10, t % 10);
    return buf;
}

} // namespace

std::string GenerateResultFile(const Options& options)
{
    std::mt19937_64 rng(options.seed);
    std::vector<std::string> scores;
    // Fresh score lines never repeat by chance, so a file holds exactly the
    // duplicates asked for.
    std::unordered_set<std::string> seen;
    const int64_t total = options.count;
    const int64_t dups = options.duplicates < total ? options.duplicates : total / 2;
    scores.reserve(static_cast<size_t>(total));
    std::string out;
    out.reserve(static_cast<size_t>(total) * static_cast<size_t>(options.designLength + 32));
    const std::string end = options.lineEnd;
    // Duplicates are spread evenly through the file.
    const int64_t every = dups > 0 ? total / (dups + 1) : 0;
    int64_t dupsLeft = dups;
    for (int64_t i = 0; i < total; ++i) {
        std::string score;
        if (dupsLeft > 0 && every > 0 && i > 0 && i % every == 0) {
            std::uniform_int_distribution<size_t> pick(0, scores.size() - 1);
            score = scores[pick(rng)];
            --dupsLeft;
        } else {
            do
                score = ScoreLine(rng, options.maxTenths);
            while (!seen.insert(score).second);
        }
        out += DesignLine(rng, options.designLength);
        out += end;
        out += score;
        out += end;
        scores.push_back(std::move(score));
    }
    return out;
}

bool WriteResultFile(const std::string& path, const Options& options)
{
    const std::string bytes = GenerateResultFile(options);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

} // namespace fixtures
