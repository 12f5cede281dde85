#pragma once
// The lines of "stats": the display form of the windows (text), or with dot
// decimals for other programs (tsv with a header line, json).
#include <cstdint>
#include <string>

namespace cli {

struct Args;

class StatsOutput {
public:
    // Takes --format text|tsv|json from args (text without it); any other
    // value is a UsageError.
    explicit StatsOutput(const Args& args);
    void Add(const std::string& path, int32_t count, double best, int32_t points);
    // Everything to print.
    std::string Text() const;

private:
    enum class Form { Text, Tsv, Json } form_;
    std::string lines_;
};

} // namespace cli
