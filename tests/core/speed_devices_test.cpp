// Every speed device of the reader and the ranking can be turned off for a
// run (KALVIMO_PLAIN=name), so that the benchmarks can measure it against
// its plain form. Both forms must give exactly the same tables, figures and
// orders: a file large enough for the parallel paths, with every kind of
// line end, read and ranked once with every device and once without each.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/ranking/sorts.h"
#include "core/results/reader.h"
#include "core/results/result_table.h"
#include "core/results/text_file.h"
#include "core/speed_devices.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

namespace kalvimo {
namespace {

using testfiles::TempDir;

constexpr Device kDevices[] = {Device::LineCount16, Device::Finder64,  Device::Prefetch,     Device::FillParallel,
                               Device::HugeFile,    Device::HugeTable, Device::ReadParallel, Device::DirectRead,
                               Device::MapFile,     Device::Millionths};

// What a read and the two rankings of a file give.
struct Seen {
    Figures figures;
    int64_t lines = 0;
    std::vector<std::string> results;  // design line and score line of each result, in file order
    std::vector<std::string> byPoints; // the design lines ranked by points
    std::vector<std::string> byPercent;
};

std::vector<std::string> Designs(const ResultTable& table, int32_t count)
{
    std::vector<std::string> designs;
    for (int32_t k = 1; k <= count; ++k)
        designs.push_back(table[k].DesignLine.str());
    return designs;
}

Seen ReadAndRank(const std::string& path, bool mapped)
{
    auto store = std::make_unique<ResultStore>();
    MapFilesWhenReading(mapped);
    Seen seen;
    const ReadOutcome outcome = ReadResultFileInto(path, *store, store->Dat.Table, seen.figures, nullptr);
    MapFilesWhenReading(false);
    seen.lines = outcome.Lines;
    const int32_t count = seen.figures.Count;
    ResultTable& table = store->Dat.Table;
    for (int32_t k = 1; k <= count; ++k)
        seen.results.push_back(table[k].DesignLine.str() + "|" + table[k].ScoreLine.str());
    SortByPoints(table, count, nullptr);
    seen.byPoints = Designs(table, count);
    SortByPercent(table, count, nullptr);
    seen.byPercent = Designs(table, count);
    table.ReleaseAll();
    return seen;
}

// The file's CR LF line ends, every 7th made a lone LF and every 11th a lone
// CR, and a last design line without its score line.
std::string MixedLineEnds(const std::string& bytes)
{
    std::string mixed;
    mixed.reserve(bytes.size() + 64);
    int64_t end = 0;
    for (size_t at = 0; at < bytes.size(); ++at) {
        if (bytes[at] == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n') {
            ++end;
            mixed += end % 7 == 0 ? "\n" : end % 11 == 0 ? "\r" : "\r\n";
            ++at;
        } else {
            mixed += bytes[at];
        }
    }
    return mixed + "lone design line";
}

TEST(SpeedDevices, EachPlainFormReadsAndRanksAsTheDeviceDoes)
{
    TempDir dir;
    // 90000 results (2000 of them repeating an earlier score line) with
    // 200-byte design lines: about 19 MiB, above the size from which a file
    // is read and taken apart on several processors.
    const std::string generated = dir.Generate("generated.dat", 90000, 17, 2000, 200);
    const std::string path = dir.Write("results.dat", MixedLineEnds(testfiles::ReadAll(generated)));

    for (const bool mapped : {false, true}) {
        SCOPED_TRACE(mapped ? "mapped, as kalvimo-cli reads" : "copied, as the window reads");
        SetPlainDevices(0);
        const Seen all = ReadAndRank(path, mapped);
        ASSERT_EQ(all.figures.Count, 90000);
        ASSERT_EQ(all.lines, 2 * 90000 + 1);
        for (const Device device : kDevices) {
            SCOPED_TRACE(DeviceName(device));
            SetPlainDevices(uint32_t{1} << static_cast<uint32_t>(device));
            const Seen plain = ReadAndRank(path, mapped);
            SetPlainDevices(0);
            EXPECT_EQ(plain.figures.Count, all.figures.Count);
            EXPECT_EQ(plain.figures.Points, all.figures.Points);
            EXPECT_EQ(plain.figures.Best, all.figures.Best);
            EXPECT_EQ(plain.lines, all.lines);
            EXPECT_TRUE(plain.results == all.results) << "the results differ";
            EXPECT_TRUE(plain.byPoints == all.byPoints) << "the points ranking differs";
            EXPECT_TRUE(plain.byPercent == all.byPercent) << "the percent ranking differs";
        }
    }
}

} // namespace
} // namespace kalvimo
