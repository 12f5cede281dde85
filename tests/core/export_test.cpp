// The forms of a table for other programs: CSV quoting, dot decimals, valid
// UTF-8, the order of a ranked listing, and the history with its running
// best and its reduction to pixel columns.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/ranking/rank_table.h"
#include "core/results/export.h"
#include "core/results/history.h"

namespace kalvimo {
namespace {

TEST(ExportTest, CsvFieldsAreQuotedAsRfc4180Wants)
{
    const struct {
        std::string in, out;
    } cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"\"", "\"\"\"\""},
        {"cr\rinside", "\"cr\rinside\""},
        {"lf\ninside", "\"lf\ninside\""},
        {" lead", "\" lead\""},
        {"trail ", "\"trail \""},
        {"tab\tstays", "tab\tstays"},
        {"semi;colon", "semi;colon"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CsvField(c.in), c.out) << c.in;
}

TEST(ExportTest, OtherFieldsAndInvalidBytes)
{
    EXPECT_EQ(TsvField("a\tb\rc\nd"), "a b c d");
    EXPECT_EQ(JsonString("q\"b\\n\n\x01"), "\"q\\\"b\\\\n\\n\\u0001\"");
    EXPECT_EQ(ValidUtf8("gr\xC3\xBC\xC3\x9F"), "gr\xC3\xBC\xC3\x9F"); // "grüß" stays
    EXPECT_EQ(ValidUtf8("a\xFC"
                        "b"),
              "a\xEF\xBF\xBD"
              "b");                                                               // Latin-1 ü
    EXPECT_EQ(ValidUtf8("\xC0\xAF"), "\xEF\xBF\xBD\xEF\xBF\xBD");                 // overlong
    EXPECT_EQ(ValidUtf8("\xE2\x82"), "\xEF\xBF\xBD\xEF\xBF\xBD");                 // cut short
    EXPECT_EQ(ValidUtf8("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"); // surrogate
    EXPECT_EQ(ValidUtf8("\xF0\x9F\x98\x80"), "\xF0\x9F\x98\x80");
}

TEST(ExportTest, NumbersHaveDotDecimals)
{
    const struct {
        double in;
        const char* out;
    } numbers[] = {{12.345678, "12.345678"}, {7.5, "7.5"}, {0.0, "0"}, {100.0, "100"}, {0.000123, "0.000123"}};
    for (const auto& c : numbers)
        EXPECT_EQ(MachineNumber(c.in), c.out);
    const struct {
        int64_t in;
        const char* out;
    } tenths[] = {{12345, "1234.5"}, {12340, "1234"}, {-7, "-0.7"}, {0, "0"}, {INT64_MIN, "-922337203685477580.8"}};
    for (const auto& c : tenths)
        EXPECT_EQ(MachineTenths(c.in), c.out);
}

ResultTable& Filled(ResultTable& table, const std::vector<TResult>& results)
{
    for (size_t i = 0; i < results.size(); ++i)
        table[static_cast<int32_t>(i + 1)] = results[i];
    return table;
}

TResult Result(const std::string& design, double percent, int32_t points)
{
    TResult r;
    r.DesignLine = design;
    r.ScoreLine = "score";
    r.Percent = percent;
    r.Points = points;
    return r;
}

TEST(ExportTest, WritesEachFormat)
{
    ResultTable table(10);
    Filled(table, {Result("d1,\"x\"", 12.5, 1234), Result("d2\tt", 7.25, 5)});
    const std::vector<int32_t> order{2, 1};
    StringSink csv, tsv, json;
    WriteExport(table, order, ExportFormat::Csv, csv);
    WriteExport(table, order, ExportFormat::Tsv, tsv);
    WriteExport(table, order, ExportFormat::Json, json);
    EXPECT_EQ(csv.bytes, "position,percent,points,design\r\n2,7.25,0.5,d2\tt\r\n1,12.5,123.4,\"d1,\"\"x\"\"\"\r\n");
    EXPECT_EQ(tsv.bytes, "position\tpercent\tpoints\tdesign\n2\t7.25\t0.5\td2 t\n1\t12.5\t123.4\td1,\"x\"\n");
    EXPECT_EQ(json.bytes, "[\n{\"position\":2,\"percent\":7.25,\"points\":0.5,\"design\":\"d2\\tt\"},\n"
                          "{\"position\":1,\"percent\":12.5,\"points\":123.4,\"design\":\"d1,\\\"x\\\"\"}\n]\n");
    StringSink empty;
    WriteExport(table, {}, ExportFormat::Json, empty);
    EXPECT_EQ(empty.bytes, "[\n]\n");
    StringSink refused;
    const std::vector<int32_t> outside{1, 11};
    EXPECT_THROW(WriteExport(table, outside, ExportFormat::Csv, refused), InternalError);
    EXPECT_EQ(refused.bytes, "");
}

// Random tables with many equal keys: the positions of the listing give the
// records in the order RankTable leaves them.
TEST(ExportTest, RankedPositionsFollowTheRanking)
{
    std::mt19937 random(21);
    for (const int32_t count : {0, 1, 2, 7, 300, 5000}) {
        for (const SortKey key : {SortKey::Percent, SortKey::Points}) {
            auto store = std::make_unique<ResultStore>();
            std::uniform_int_distribution<int> few(0, 40);
            for (int32_t k = 1; k <= count; ++k)
                store->Dat.Table[k] = Result("design " + std::to_string(k), few(random) / 4.0, few(random));
            const std::vector<int32_t> all = RankedPositions(store->Dat.Table, count, key, count);
            const std::vector<int32_t> top = RankedPositions(store->Dat.Table, count, key, count / 3);
            std::vector<std::string> listed;
            for (const int32_t k : all)
                listed.push_back(std::string(store->Dat.Table[k].DesignLine.View()));
            RankTable(*store, store->Dat.Table, count, key, nullptr);
            std::vector<std::string> ranked;
            for (int32_t k = 1; k <= count; ++k)
                ranked.push_back(std::string(store->Dat.Table[k].DesignLine.View()));
            EXPECT_EQ(listed, ranked) << count;
            EXPECT_TRUE(std::equal(top.begin(), top.end(), all.begin())) << count;
            EXPECT_EQ(top.size(), static_cast<size_t>(count / 3));
        }
    }
    EXPECT_EQ(FileOrder(5, 3), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(FileOrder(2, 9), (std::vector<int32_t>{1, 2}));
    EXPECT_TRUE(FileOrder(4, -1).empty());
}

// The program's own files by name, in any folder and any case of letters;
// names that only begin or end like them are not.
TEST(ExportTest, OwnFilesAreKnownByName)
{
    const struct {
        const char* path;
        bool own;
    } cases[] = {
        {"results.dat", true},
        {"/home/u/muon/results.txt", true},
        {"C:\\Muon\\bunker.rst", true},
        {"ordner/results.dup", true},
        {"top1k.dat", true},
        {"mervo.rc", true},
        {"RESULTS.DAT", true},
        {"Top1K.Dat", true},
        {"results.dat.csv", false},
        {"results.txt-verlauf.png", false},
        {"my-results.dat", false},
        {"results.dat/out.csv", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsOwnFileName(c.path), c.own) << c.path;
}

TEST(HistoryTest, RunningBestRisesWithTheBestSoFar)
{
    ResultTable table(10);
    Filled(table, {Result("a", 5.0, 10), Result("b", 3.0, 20), Result("c", 8.0, 30), Result("d", 6.0, 40),
                   Result("e", 8.5, 50)});
    const std::vector<HistoryPoint> history = MakeHistory(table, 5);
    ASSERT_EQ(history.size(), 5u);
    const double best[] = {5.0, 5.0, 8.0, 8.0, 8.5};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(history[i].Position, static_cast<int32_t>(i + 1));
        EXPECT_EQ(history[i].Percent, table[static_cast<int32_t>(i + 1)].Percent);
        EXPECT_EQ(history[i].Points, static_cast<int32_t>(10 * (i + 1)));
        EXPECT_EQ(history[i].Best, best[i]) << i;
    }
    EXPECT_TRUE(MakeHistory(table, 0).empty());
    StringSink csv, json;
    const std::vector<HistoryPoint> two(history.begin(), history.begin() + 2);
    WriteHistory(two, HistoryFormat::Csv, csv);
    WriteHistory(two, HistoryFormat::Json, json);
    EXPECT_EQ(csv.bytes, "position,percent,points,best\r\n1,5,1,5\r\n2,3,2,5\r\n");
    EXPECT_EQ(json.bytes, "[\n{\"position\":1,\"percent\":5,\"points\":1,\"best\":5},\n"
                          "{\"position\":2,\"percent\":3,\"points\":2,\"best\":5}\n]\n");
}

// The reduction against a plain computation: every column's range of
// positions, its lowest and highest percentage and the best at its end.
TEST(HistoryTest, ReductionMatchesAPlainComputation)
{
    std::mt19937 random(4711);
    std::uniform_real_distribution<double> percent(0.0, 100.0);
    for (const int32_t count : {1, 5, 640, 641, 10007}) {
        auto table = std::make_unique<ResultTable>(count);
        for (int32_t k = 1; k <= count; ++k)
            (*table)[k].Percent = percent(random);
        const std::vector<HistoryPoint> history = MakeHistory(*table, count);
        for (const int32_t columns : {1, 3, 640, 20000}) {
            const std::vector<HistoryColumn> reduced = ReduceHistory(history, columns);
            ASSERT_EQ(reduced.size(), static_cast<size_t>(std::min(columns, count)));
            int32_t next = 1;
            for (const HistoryColumn& c : reduced) {
                ASSERT_EQ(c.First, next);
                ASSERT_GE(c.Last, c.First);
                double low = 1e9, high = -1e9, best = -1e9;
                for (int32_t k = 1; k <= c.Last; ++k) {
                    best = std::max(best, (*table)[k].Percent);
                    if (k >= c.First) {
                        low = std::min(low, (*table)[k].Percent);
                        high = std::max(high, (*table)[k].Percent);
                    }
                }
                EXPECT_EQ(c.Min, low);
                EXPECT_EQ(c.Max, high);
                EXPECT_EQ(c.Best, best);
                // As even as whole numbers allow.
                EXPECT_LE(c.Last - c.First + 1, (count + columns - 1) / columns);
                EXPECT_GE(c.Last - c.First + 1, count / std::max(1, std::min(columns, count)));
                next = c.Last + 1;
            }
            EXPECT_EQ(next, count + 1);
        }
    }
    EXPECT_TRUE(ReduceHistory({}, 10).empty());
    EXPECT_TRUE(ReduceHistory(std::vector<HistoryPoint>(3), 0).empty());
}

} // namespace
} // namespace kalvimo
