#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/ranking/rank_table.h"
#include "core/results/writer.h"

namespace kalvimo {
namespace {

struct ProgressHost : Host {
    void SetProgress(int percent) override
    {
        shown.push_back(percent);
        if (throwAt >= 0 && static_cast<int>(shown.size()) == throwAt)
            throw std::runtime_error("stop");
    }
    std::vector<int> shown;
    int throwAt = -1;
};

std::vector<std::string> Designs(const ResultTable& t, int32_t from, int32_t to)
{
    std::vector<std::string> out;
    for (int32_t k = from; k <= to; ++k)
        out.push_back(t[k].DesignLine);
    return out;
}

class RankTableTest : public ::testing::Test {
protected:
    void Fill(const std::vector<int32_t>& points)
    {
        for (size_t k = 0; k < points.size(); ++k) {
            TResult& r = s->Txt.Table[static_cast<int32_t>(k + 1)];
            r.DesignLine = "t" + std::to_string(k + 1);
            r.ScoreLine = "score";
            r.Points = points[k];
            r.Percent = 100.0 - points[k];
        }
    }
    std::unique_ptr<ResultStore> s = std::make_unique<ResultStore>();
};

TEST_F(RankTableTest, RanksThroughWorkTableAndLeavesEverythingAboveTheCountAlone)
{
    Fill({30, 50, 10, 50, 20, 40, 60, 5, 99});
    s->WorkTable[9].DesignLine = "stale work";
    std::vector<uint8_t> marks = {0, 1, 0, 0, 0, 0, 0, 0, 1, 0}; // t1 and t8 marked
    ProgressHost host;
    RankTable(*s, s->Txt.Table, 8, SortKey::Points, &host, marks);

    // The selection sort's order: of equal keys the first largest is taken.
    EXPECT_EQ(Designs(s->Txt.Table, 1, 9),
              (std::vector<std::string>{"t7", "t2", "t4", "t6", "t1", "t5", "t3", "t8", "t9"}));
    EXPECT_EQ(marks, (std::vector<uint8_t>{0, 0, 0, 0, 0, 1, 0, 0, 1, 0}));
    EXPECT_EQ(host.shown, (std::vector<int>{12, 25, 38, 50, 62, 75, 88}));
    EXPECT_EQ(s->WorkTable[9].DesignLine, "stale work");

    RankTable(*s, s->Txt.Table, 8, SortKey::Percent, nullptr);
    EXPECT_EQ(Designs(s->Txt.Table, 1, 8), (std::vector<std::string>{"t8", "t3", "t5", "t1", "t6", "t4", "t2", "t7"}));
}

TEST_F(RankTableTest, NothingHappensForOneResultOrACountBeyondTheCapacity)
{
    Fill({1, 2});
    ProgressHost host;
    RankTable(*s, s->Txt.Table, 1, SortKey::Points, &host);
    EXPECT_THROW(RankTable(*s, s->Txt.Table, kTxtCapacity + 1, SortKey::Points, &host), InternalError);
    EXPECT_EQ(Designs(s->Txt.Table, 1, 2), (std::vector<std::string>{"t1", "t2"}));
    EXPECT_TRUE(host.shown.empty());
}

// A ranking that ends in an error leaves every entry in the table, none in
// WorkTable.
TEST_F(RankTableTest, ErrorDuringTheSortLeavesTheEntriesInTheTable)
{
    Fill({1, 2, 3, 4, 5, 6, 7, 8});
    ProgressHost host;
    host.throwAt = 3;
    EXPECT_THROW(RankTable(*s, s->Txt.Table, 8, SortKey::Points, &host), std::runtime_error);
    std::vector<std::string> designs = Designs(s->Txt.Table, 1, 8);
    std::sort(designs.begin(), designs.end());
    EXPECT_EQ(designs, (std::vector<std::string>{"t1", "t2", "t3", "t4", "t5", "t6", "t7", "t8"}));
}

// A table of count results with many equal keys of both kinds.
void FillWithTies(ResultTable& t, int32_t count)
{
    for (int32_t k = 1; k <= count; ++k) {
        t[k].DesignLine = "d" + std::to_string(k) + std::string(40, ' '); // 1.6 MiB for 30000
        t[k].ScoreLine = "s" + std::to_string(k);
        t[k].Points = static_cast<int32_t>((int64_t{k} * 7919) % 41);
        t[k].Percent = static_cast<double>((int64_t{k} * 104729) % 997) / 10.0;
    }
}

class SinkFailingAfter : public ByteSink {
public:
    explicit SinkFailingAfter(size_t bytes) : left_(bytes) {}
    void Write(const char*, size_t size) override
    {
        if (size > left_)
            throw IoError("voll");
        left_ -= size;
    }

private:
    size_t left_;
};

// Writing while the ranking runs gives the bytes and the table of ranking
// first and writing after: for both keys, over several settled stretches,
// for all, some or none of the results, and for a single result.
TEST(RankTableAndWrite, GivesWhatRankingThenWritingGives)
{
    constexpr int32_t kCount = 30000;
    for (const SortKey key : {SortKey::Points, SortKey::Percent})
        for (const int32_t count : {kCount, 1})
            for (const int32_t n : {count, count / 3, 0}) {
                auto expected = std::make_unique<ResultStore>();
                FillWithTies(expected->Txt.Table, count);
                RankTable(*expected, expected->Txt.Table, count, key, nullptr);
                StringSink wanted;
                WriteResults(expected->Txt.Table, n, wanted, nullptr);

                auto s = std::make_unique<ResultStore>();
                FillWithTies(s->Txt.Table, count);
                StringSink got;
                RankTableAndWrite(*s, s->Txt.Table, count, key, n, got, nullptr);
                EXPECT_EQ(got.bytes, wanted.bytes) << static_cast<int>(key) << " " << count << " " << n;
                EXPECT_EQ(Designs(s->Txt.Table, 1, count), Designs(expected->Txt.Table, 1, count));
            }
}

// Ranking only as far as the results written gives the bytes of the whole
// ranking's first n, ties and all, for both keys, and the table keeps every
// result; a percentage that is no number stays out of the way as in the
// whole ranking.
TEST(RankFirstAndWrite, WritesTheFirstOfTheWholeRanking)
{
    constexpr int32_t kCount = 30000;
    for (const SortKey key : {SortKey::Points, SortKey::Percent})
        for (const int32_t count : {kCount, 1000, 2, 1})
            for (const int32_t n : {1000, count, count - 1, 1, 0}) {
                if (n > count || n < 0)
                    continue;
                SCOPED_TRACE(std::to_string(static_cast<int>(key)) + " " + std::to_string(count) + " " +
                             std::to_string(n));
                auto expected = std::make_unique<ResultStore>();
                FillWithTies(expected->Txt.Table, count);
                expected->Txt.Table[count / 2 + 1].Percent = std::nan("");
                RankTable(*expected, expected->Txt.Table, count, key, nullptr);
                StringSink wanted;
                WriteResults(expected->Txt.Table, n, wanted, nullptr);

                auto s = std::make_unique<ResultStore>();
                FillWithTies(s->Txt.Table, count);
                s->Txt.Table[count / 2 + 1].Percent = std::nan("");
                StringSink got;
                ProgressHost host;
                RankFirstAndWrite(*s, s->Txt.Table, count, key, n, got, &host);
                EXPECT_EQ(got.bytes, wanted.bytes);
                std::vector<std::string> designs = Designs(s->Txt.Table, 1, count);
                std::vector<std::string> all = Designs(expected->Txt.Table, 1, count);
                std::sort(designs.begin(), designs.end());
                std::sort(all.begin(), all.end());
                EXPECT_EQ(designs, all);
            }
    auto s = std::make_unique<ResultStore>();
    StringSink nothing;
    EXPECT_THROW(RankFirstAndWrite(*s, s->Txt.Table, 10, SortKey::Points, 11, nothing, nullptr), InternalError);
    EXPECT_THROW(RankFirstAndWrite(*s, s->Txt.Table, kTxtCapacity + 1, SortKey::Points, 1, nothing, nullptr),
                 InternalError);
    EXPECT_TRUE(nothing.bytes.empty());
}

TEST(RankTableAndWrite, AFailingSinkStopsTheRankingWithEveryEntryInTheTable)
{
    constexpr int32_t kCount = 30000;
    auto s = std::make_unique<ResultStore>();
    FillWithTies(s->Txt.Table, kCount);
    SinkFailingAfter sink(ResultWriter::kBlockSize * 2); // fails a third into the ranking
    EXPECT_THROW(RankTableAndWrite(*s, s->Txt.Table, kCount, SortKey::Points, kCount, sink, nullptr), IoError);
    std::vector<std::string> designs = Designs(s->Txt.Table, 1, kCount);
    std::sort(designs.begin(), designs.end());
    std::vector<std::string> all;
    for (int32_t k = 1; k <= kCount; ++k)
        all.push_back("d" + std::to_string(k) + std::string(40, ' '));
    std::sort(all.begin(), all.end());
    EXPECT_EQ(designs, all);

    StringSink nothing;
    EXPECT_THROW(RankTableAndWrite(*s, s->Txt.Table, 10, SortKey::Points, 11, nothing, nullptr), InternalError);
    EXPECT_THROW(RankTableAndWrite(*s, s->Txt.Table, kTxtCapacity + 1, SortKey::Points, 1, nothing, nullptr),
                 InternalError);
    EXPECT_TRUE(nothing.bytes.empty());
}

} // namespace
} // namespace kalvimo
