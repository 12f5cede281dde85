// Fuzz target: the result file reader on arbitrary bytes. A plain line
// splitter and field cutter of the target's own say what the reader must
// give: the same lines, count, points sum and best percentage, or the same
// error kind at the same result, never anything else.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "core/errors.h"
#include "fuzz_check.h"
#include "core/numbers/convert.h"
#include "plain_lines.h"
#include "core/results/reader.h"

namespace kalvimo::fuzz {
namespace {

// What one score line gives: Percent and Points set, best and sum raised,
// or the kind of error that ends the read there.
std::optional<ErrorKind> PlainScore(const std::string& s, TResult& r, int32_t& sum, double& best)
{
    const size_t width = s.size() >= 2 && s[1] == '.' ? 8 : 9;
    if (s.size() < width)
        return ErrorKind::Format;
    std::string percent = s.substr(0, width);
    percent[width == 8 ? 1 : 2] = ',';
    try {
        r.Percent = StrToFloat(percent);
    } catch (const ConvertError&) {
        return ErrorKind::Convert;
    }
    if (r.Percent > best)
        best = r.Percent;

    const size_t open = s.find('(');
    const size_t close = s.find(" Mpts)");
    if (open == std::string::npos || close == std::string::npos || open > close || close - open - 1 < 2)
        return ErrorKind::Format;
    std::string points = s.substr(open + 1, close - open - 1);
    points[points.size() - 2] = ',';
    double mpts = 0.0;
    try {
        mpts = StrToFloat(points);
    } catch (const ConvertError&) {
        return ErrorKind::Convert;
    }
    const double tenths = mpts * 10.0;
    if (!(tenths > -2147483648.5 && tenths < 2147483647.5))
        return ErrorKind::Range;
    r.Points = static_cast<int32_t>(std::nearbyint(tenths)); // halves to even
    const int64_t total = int64_t{sum} + r.Points;
    if (total < std::numeric_limits<int32_t>::min() || total > std::numeric_limits<int32_t>::max())
        return ErrorKind::Range;
    sum = static_cast<int32_t>(total);
    return std::nullopt;
}

class RecordingHost : public Host {
public:
    void ProcessMessages() override { ++processed; }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    int64_t processed = 0;
    std::vector<std::string> messages;
};

ResultTable& Work()
{
    static ResultTable table(kWorkCapacity);
    return table;
}

// The file every input is written to before it is read; removed at exit.
struct InputFile {
    InputFile()
    {
        const std::filesystem::path dir = std::filesystem::is_directory("/dev/shm")
                                              ? std::filesystem::path("/dev/shm")
                                              : std::filesystem::temp_directory_path();
        path = (dir / ("kalvimo-fuzz-" + std::to_string(getpid()) + "-results.dat")).string();
    }
    ~InputFile() { std::remove(path.c_str()); }
    std::string path;
};

const std::string& InputPath()
{
    static const InputFile file;
    return file.path;
}

void WriteInput(std::string_view bytes)
{
    std::FILE* f = std::fopen(InputPath().c_str(), "wb");
    FUZZ_CHECK(f != nullptr);
    if (!bytes.empty())
        FUZZ_CHECK(std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size());
    FUZZ_CHECK(std::fclose(f) == 0);
}

bool SameDouble(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

struct Outcome {
    std::optional<ErrorKind> error;
    Figures figures{-7, 0.0, 0};
};

// The figures passed in: mostly those of the read command (0), sometimes a
// sum near the top of int32 or a best that only a higher percentage raises.
Outcome Start(size_t size)
{
    Outcome start;
    if (size % 3 == 1) {
        start.figures.Points = std::numeric_limits<int32_t>::max() - 50;
        start.figures.Best = 50.0;
    } else if (size % 3 == 2) {
        start.figures.Points = std::numeric_limits<int32_t>::min() + 50;
        start.figures.Best = -1.0;
    }
    return start;
}

Outcome Read(const Outcome& start, int32_t maxResults, RecordingHost& host)
{
    Outcome out = start;
    try {
        ReadResultFile(InputPath(), Work(), maxResults, out.figures, &host);
    } catch (const Error& e) {
        FUZZ_CHECK(*e.what() != '\0');
        out.error = e.Kind();
    }
    return out;
}

} // namespace

void CheckResultFile(std::string_view bytes)
{
    WriteInput(bytes);
    const std::vector<std::string> lines = PlainLines(bytes);
    const auto results = static_cast<int32_t>(lines.size() / 2);

    // What the reader must leave, result by result, until the first failing one.
    const Outcome start = Start(bytes.size());
    Outcome expected = start;
    std::vector<TResult> taken;
    for (int32_t k = 1; k <= results && !expected.error; ++k) {
        const auto design = 2 * static_cast<size_t>(k - 1);
        TResult r{lines[design], lines[design + 1]};
        expected.error = PlainScore(r.ScoreLine, r, expected.figures.Points, expected.figures.Best);
        taken.push_back(r);
    }
    if (!expected.error)
        expected.figures.Count = results;

    RecordingHost host;
    const Outcome got = Read(start, kWorkCapacity, host);
    FUZZ_CHECK(got.error == expected.error);
    FUZZ_CHECK(got.figures.Count == expected.figures.Count);
    FUZZ_CHECK(got.figures.Points == expected.figures.Points);
    FUZZ_CHECK(SameDouble(got.figures.Best, expected.figures.Best));
    FUZZ_CHECK(host.messages.size() == (lines.size() > kLineWarningLimit ? 1u : 0u));
    const ResultTable& work = Work();
    for (size_t i = 0; i < taken.size(); ++i) {
        const TResult& r = work[static_cast<int32_t>(i) + 1];
        FUZZ_CHECK(r.DesignLine == taken[i].DesignLine);
        FUZZ_CHECK(r.ScoreLine == taken[i].ScoreLine);
        if (i + 1 < taken.size() || !expected.error) {
            FUZZ_CHECK(SameDouble(r.Percent, taken[i].Percent));
            FUZZ_CHECK(r.Points == taken[i].Points);
        }
    }
    if (!expected.error) {
        FUZZ_CHECK(host.processed == results);
        if (lines.size() % 2 == 1)
            FUZZ_CHECK(work[results + 1].DesignLine == lines.back());
    } else {
        FUZZ_CHECK(host.processed == static_cast<int64_t>(taken.size()) - 1);
    }

    // One result more than the caller has room for: refused before anything
    // is stored or added.
    if (results >= 1) {
        const TResult before = work[1];
        RecordingHost refusedHost;
        const Outcome refused = Read(start, results - 1, refusedHost);
        FUZZ_CHECK(refused.error == ErrorKind::Capacity);
        FUZZ_CHECK(refused.figures.Count == -7 && refused.figures.Points == start.figures.Points &&
                   SameDouble(refused.figures.Best, start.figures.Best));
        FUZZ_CHECK(refusedHost.processed == 0);
        FUZZ_CHECK(work[1].DesignLine == before.DesignLine && work[1].ScoreLine == before.ScoreLine);
    }

    // The figures-only read, which streams the file: the same figures, error
    // and warning.
    RecordingHost figuresHost;
    Outcome streamed = start;
    try {
        ReadResultFigures(InputPath(), Work(), kWorkCapacity, streamed.figures, &figuresHost);
    } catch (const Error& e) {
        streamed.error = e.Kind();
    }
    FUZZ_CHECK(streamed.error == expected.error);
    FUZZ_CHECK(streamed.figures.Count == expected.figures.Count);
    FUZZ_CHECK(streamed.figures.Points == expected.figures.Points);
    FUZZ_CHECK(SameDouble(streamed.figures.Best, expected.figures.Best));
    FUZZ_CHECK(figuresHost.messages.size() == host.messages.size());
}

} // namespace kalvimo::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kalvimo::fuzz::CheckResultFile(kalvimo::fuzz::AsText(data, size));
    return 0;
}
