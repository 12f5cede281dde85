#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/errors.h"
#include "tools/fixtures.h"
#include "result_file_helpers.h"
#include "core/results/reader.h"
#include "core/results/writer.h"

namespace kalvimo {
namespace {

using namespace std::string_literals;
using testing::CountingHost;
using testing::TempDir;

// Keeps every block it is handed.
class BlockSink : public ByteSink {
public:
    void Write(const char* data, size_t size) override { blocks.emplace_back(data, size); }
    std::string Joined() const
    {
        std::string all;
        for (const std::string& b : blocks)
            all += b;
        return all;
    }
    std::vector<std::string> blocks;
};

class FailingSink : public ByteSink {
public:
    void Write(const char*, size_t) override { throw IoError("Datei 'x' kann nicht geschrieben werden"); }
};

TEST(WriteResults, WritesEachLineWithCrLfInTableOrder)
{
    ResultTable table(4);
    table[1] = {"design 1", "7.123456 (0.5 Mpts)", 7.123456, 5};
    table[2] = {"", "12.345678 (123.4 Mpts)", 12.345678, 1234};
    table[3] = {"with\0nul"s, "x", 0.0, 0};
    table[4] = {"not written", "not written", 0.0, 0};
    BlockSink sink;
    WriteResults(table, 3, sink, nullptr);
    EXPECT_EQ(sink.Joined(), "design 1\r\n7.123456 (0.5 Mpts)\r\n\r\n12.345678 (123.4 Mpts)\r\nwith\0nul\r\nx\r\n"s);
}

TEST(WriteResults, NothingForNoResults)
{
    ResultTable table(2);
    table[1] = {"d", "s", 0.0, 0};
    CountingHost host;
    for (int32_t n : {0, -1}) {
        BlockSink sink;
        WriteResults(table, n, sink, &host);
        EXPECT_TRUE(sink.blocks.empty()) << n;
    }
    EXPECT_EQ(host.processed, 0);
}

TEST(WriteResults, BeyondTheCapacityWritesNothing)
{
    ResultTable table(2);
    BlockSink sink;
    EXPECT_THROW(WriteResults(table, 3, sink, nullptr), InternalError);
    EXPECT_TRUE(sink.blocks.empty());
}

TEST(WriteResults, ProcessesMessagesBeforeEveryHundredthResult)
{
    ResultTable table(250);
    struct Case {
        int32_t n;
        int calls;
    };
    for (const Case c : {Case{1, 0}, Case{99, 0}, Case{100, 1}, Case{199, 1}, Case{200, 2}, Case{250, 2}}) {
        CountingHost host;
        BlockSink sink;
        WriteResults(table, c.n, sink, &host);
        EXPECT_EQ(host.processed, c.calls) << c.n;
        EXPECT_EQ(sink.Joined().size(), static_cast<size_t>(c.n) * 4) << c.n;
    }
}

TEST(WriteResults, HandsBytesOnInBlocksOfTheWritersBlockSize)
{
    constexpr int32_t n = 20000; // 4.5 MiB
    ResultTable table(n);
    const std::string design(200, 'd');
    for (int32_t k = 1; k <= n; ++k)
        table[k] = {design, "12.345678 (4.5 Mpts)", 12.345678, 45};
    BlockSink sink;
    WriteResults(table, n, sink, nullptr);
    const size_t record = design.size() + 2 + 20 + 2;
    ASSERT_GE(sink.blocks.size(), 4u);
    for (size_t i = 0; i + 1 < sink.blocks.size(); ++i) {
        EXPECT_GE(sink.blocks[i].size(), ResultWriter::kBlockSize);
        EXPECT_LT(sink.blocks[i].size(), ResultWriter::kBlockSize + record);
    }
    EXPECT_EQ(sink.Joined().size(), record * n);
}

TEST(WriteResults, SinkErrorsPassThrough)
{
    ResultTable table(1);
    FailingSink sink;
    EXPECT_THROW(WriteResults(table, 1, sink, nullptr), IoError);
}

TEST(WriteResults, RoundTripThroughTheReaderGivesTheSameBytes)
{
    TempDir dir;
    fixtures::Options options;
    options.seed = 7;
    options.count = 300;
    options.designLength = 60;
    options.duplicates = 20;
    const std::string crlf = fixtures::GenerateResultFile(options);
    options.lineEnd = "\n";
    const std::string lf = fixtures::GenerateResultFile(options);

    options.lineEnd = "\r";
    const std::string cr = fixtures::GenerateResultFile(options);

    ResultTable table(300);
    for (const std::string* bytes : {&crlf, &lf, &cr}) {
        Figures figures{.Count = -1};
        ReadResultFile(dir.Write("results.dat", *bytes), table, 300, figures, nullptr);
        ASSERT_EQ(figures.Count, 300);
        BlockSink sink;
        WriteResults(table, figures.Count, sink, nullptr);
        EXPECT_EQ(sink.Joined(), crlf); // LF and CR files come back with CR LF

        // Reordered, each result is still its two lines with CR LF after each.
        std::reverse(&table[1], &table[figures.Count] + 1);
        std::swap(table[1].ScoreLine, table[2].ScoreLine);
        std::string expected;
        for (int32_t k = 1; k <= figures.Count; ++k)
            expected += table[k].DesignLine + "\r\n" + table[k].ScoreLine + "\r\n";
        BlockSink reordered;
        WriteResults(table, figures.Count, reordered, nullptr);
        EXPECT_EQ(reordered.Joined(), expected);
    }
}

} // namespace
} // namespace kalvimo
