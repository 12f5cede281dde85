#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "fuzz/plain_lines.h"
#include "result_file_helpers.h"
#include "core/results/reader.h"

namespace kalvimo {
namespace {

using namespace std::string_literals;
using testing::CountingHost;
using testing::TempDir;

const std::string S1 = "7.123456 (0.5 Mpts)";    // 7.123456 %, 5 tenths
const std::string S2 = "12.345678 (123.4 Mpts)"; // 12.345678 %, 1234 tenths
const TResult kUntouched{"untouched design", "untouched score", -1.0, -1};

class ReaderTest : public ::testing::Test {
protected:
    // Writes bytes as the file name and reads it into table.
    void Read(const std::string& bytes, const std::string& name = "results.txt", int32_t maxResults = 8)
    {
        ReadResultFile(dir.Write(name, bytes), table, maxResults, figures, &host);
    }
    void FillUntouched()
    {
        for (int32_t k = 1; k <= table.Capacity(); ++k)
            table[k] = kUntouched;
    }
    static void ExpectUntouched(const TResult& r)
    {
        EXPECT_EQ(r.DesignLine, kUntouched.DesignLine);
        EXPECT_EQ(r.ScoreLine, kUntouched.ScoreLine);
        EXPECT_EQ(r.Points, kUntouched.Points);
    }

    TempDir dir;
    CountingHost host;
    ResultTable table{8};
    Figures figures{.Count = -1};
};

TEST_F(ReaderTest, SplitsLinesAtCrLfLoneLfAndLoneCr)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::pair<std::string, std::string>> results;
    };
    const std::vector<Case> cases = {
        {"CR LF, final line end", "D1\r\n" + S1 + "\r\nD2\r\n" + S2 + "\r\n", {{"D1", S1}, {"D2", S2}}},
        {"LF, no final line end", "D1\n" + S1 + "\nD2\n" + S2, {{"D1", S1}, {"D2", S2}}},
        {"lone CR", "D1\r" + S1 + "\rD2\r" + S2 + "\r", {{"D1", S1}, {"D2", S2}}},
        {"mixed", "D1\r\n" + S1 + "\nD2\r" + S2 + "\r\n", {{"D1", S1}, {"D2", S2}}},
        {"empty design lines", "\r\n" + S1 + "\n\n" + S2 + "\r", {{"", S1}, {"", S2}}},
        {"CR before CR LF", "D1\r" + S1 + "\r\r\n" + S2 + "\r\n", {{"D1", S1}, {"", S2}}},
        {"LF before CR", "D1\n" + S1 + "\n\r" + S2 + "\n", {{"D1", S1}, {"", S2}}},
        {"NUL bytes kept", "D\0 1\r\n"s + S1 + "\r\n", {{"D\0 1"s, S1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host = CountingHost();
        figures.Count = -1;
        Read(c.bytes);
        ASSERT_EQ(figures.Count, static_cast<int32_t>(c.results.size()));
        for (int32_t k = 1; k <= figures.Count; ++k) {
            EXPECT_EQ(table[k].DesignLine, c.results[k - 1].first);
            EXPECT_EQ(table[k].ScoreLine, c.results[k - 1].second);
        }
        EXPECT_EQ(host.processed, figures.Count);
    }
}

// Line ends at every position of the reader's blocks of 16 and 64 bytes:
// files of a few hundred results with design lines of random lengths and
// random line ends, with and without a lone CR anywhere, read into WorkTable
// and straight into a file table, against a plain byte-by-byte split.
TEST(ReaderLineEnds, LongFilesSplitAsAPlainSplitDoes)
{
    std::mt19937 random(11);
    TempDir dir;
    for (int file = 0; file < 24; ++file) {
        const bool loneCrs = file % 2 == 1;
        const std::vector<std::string> ends =
            loneCrs ? std::vector<std::string>{"\n", "\r\n", "\r"} : std::vector<std::string>{"\n", "\r\n"};
        const int results = 150 + file * 7;
        std::string bytes;
        for (int k = 1; k <= results; ++k) {
            // Not empty: an empty line after a CR would make the CR and its
            // LF one line end.
            bytes += std::string(1 + random() % 140, static_cast<char>('a' + k % 26)) + ends[random() % ends.size()];
            bytes += std::to_string(k % 10) + ".123456 (" + std::to_string(k) + ".5 Mpts)";
            if (k < results || file % 3 != 0 || file % 4 == 1)
                bytes += ends[random() % ends.size()];
        }
        if (file % 4 == 1)
            bytes += "lone" + std::string(random() % 70, 'x') + (file % 8 == 1 ? "" : ends[random() % ends.size()]);
        const std::vector<std::string> want = fuzz::PlainLines(bytes);
        const std::string path = dir.Write("results.txt", bytes);
        SCOPED_TRACE("file " + std::to_string(file));

        auto viaWork = std::make_unique<ResultStore>();
        Figures figures{.Count = -1};
        const ReadOutcome outcome = ReadResultFile(path, viaWork->WorkTable, 2000, figures, nullptr);
        EXPECT_EQ(outcome.Lines, static_cast<int64_t>(want.size()));
        ASSERT_EQ(figures.Count, static_cast<int32_t>(want.size() / 2));
        for (int32_t k = 1; k <= figures.Count; ++k) {
            const auto i = static_cast<size_t>(2 * k - 2);
            ASSERT_EQ(viaWork->WorkTable[k].DesignLine, want[i]) << k;
            ASSERT_EQ(viaWork->WorkTable[k].ScoreLine, want[i + 1]) << k;
            ASSERT_EQ(viaWork->WorkTable[k].Points, k * 10 + 5) << k;
        }
        if (want.size() % 2 == 1) {
            EXPECT_EQ(viaWork->WorkTable[figures.Count + 1].DesignLine, want.back());
        }

        auto direct = std::make_unique<ResultStore>();
        Figures directFigures{.Count = -1};
        ReadResultFileInto(path, *direct, direct->Txt.Table, directFigures, nullptr);
        ASSERT_EQ(directFigures.Count, figures.Count);
        EXPECT_EQ(directFigures.Points, figures.Points);
        EXPECT_EQ(directFigures.Best, figures.Best);
        for (int32_t k = 1; k <= figures.Count; ++k) {
            ASSERT_EQ(direct->Txt.Table[k].DesignLine, viaWork->WorkTable[k].DesignLine) << k;
            ASSERT_EQ(direct->Txt.Table[k].ScoreLine, viaWork->WorkTable[k].ScoreLine) << k;
            ASSERT_EQ(direct->Txt.Table[k].Percent, viaWork->WorkTable[k].Percent) << k;
            ASSERT_EQ(direct->Txt.Table[k].Points, viaWork->WorkTable[k].Points) << k;
        }
    }
}

// A file of 16 MiB or more is counted in parts on several processors, cut
// at the same offsets for two, three or four parts: line ends of every kind
// on either side of those offsets are counted once. Every line but one
// empty design line reads as a score line, so that a line end counted
// wrongly shows in the count and the lines rather than as an error.
TEST(ReaderLineEnds, LargeFilesCountedInPartsCountEveryLineOnce)
{
    const size_t size = 12 * (size_t{3} << 19); // 18 MiB, cut alike by 2, 3 and 4
    std::vector<size_t> cuts;
    for (const size_t parts : {2, 3, 4})
        for (size_t k = 1; k < parts; ++k)
            cuts.push_back(size / parts * k);
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    // The bytes right before and at each cut ('x': a byte inside a line),
    // where the last byte of the line before them stands, and what ends it.
    struct Around {
        const char* at;
        int lastByte; // relative to the cut
        const char* end;
    };
    const Around cases[] = {
        {"\r\n", -2, "\r\n"}, {"\n\r", -2, "\n\r"}, {"\rx", -2, "\r"}, {"x\r", -1, "\r"},
        {"x\n", -1, "\n"},    {"\nx", -2, "\n"},    {"xx", 5, "\n"},
    };
    std::mt19937 random(17);
    const std::string ends[] = {"\n", "\r\n", "\r"};
    size_t k = 0;
    auto scoreLine = [&] {
        ++k;
        return std::to_string(k % 10) + ".250000 (" + std::to_string(k % 997) + ".5 Mpts)";
    };
    TempDir dir;
    for (const Around& c : cases) {
        SCOPED_TRACE("around the cuts: " + ShownText(c.at));
        std::string bytes;
        size_t lines = 0;
        for (const size_t cut : cuts) {
            while (bytes.size() + 200 < cut) {
                bytes += scoreLine() + std::string(random() % 60, 'p') + ends[random() % 3];
                ++lines;
            }
            // "\n\r" leaves an empty line between its two line ends: it must
            // be a design line.
            if (std::string(c.end) == "\n\r" && lines % 2 == 0) {
                bytes += scoreLine() + "\n";
                ++lines;
            }
            std::string line = scoreLine();
            const auto last = static_cast<size_t>(static_cast<int64_t>(cut) + c.lastByte);
            bytes += line + std::string(last + 1 - bytes.size() - line.size(), 'p') + c.end;
            lines += std::string(c.end) == "\n\r" ? 2 : 1;
        }
        while (bytes.size() + 200 < size)
            bytes += scoreLine() + ends[random() % 3];
        const std::string line = scoreLine();
        bytes += line + std::string(size - bytes.size() - line.size(), 'p');
        ASSERT_EQ(bytes.size(), size);
        for (const size_t cut : cuts)
            for (size_t i = 0; i < 2; ++i) {
                const char b = bytes[cut - 1 + i];
                ASSERT_TRUE(c.at[i] == 'x' ? b != '\r' && b != '\n' : b == c.at[i]) << cut;
            }

        const std::vector<std::string> want = fuzz::PlainLines(bytes);
        auto store = std::make_unique<ResultStore>();
        Figures figures{.Count = -1};
        const ReadOutcome outcome = ReadResultFile(dir.Write("results.dat", bytes), store->WorkTable,
                                                   store->WorkTable.Capacity(), figures, nullptr);
        EXPECT_EQ(outcome.Lines, static_cast<int64_t>(want.size()));
        ASSERT_EQ(figures.Count, static_cast<int32_t>(want.size() / 2));
        for (int32_t r = 1; r <= figures.Count; ++r) {
            const auto i = static_cast<size_t>(2 * r - 2);
            ASSERT_EQ(store->WorkTable[r].DesignLine, want[i]) << r;
            ASSERT_EQ(store->WorkTable[r].ScoreLine, want[i + 1]) << r;
        }
    }
}

// A file of 16 MiB or more read into a table with no entries yet is taken
// apart on several processors: the same entries, figures, line count and
// lone last line as the read one result after the other (which a table
// with an entry already written gets), and where a result does not read or
// the points sum leaves int32 on the way, even for a moment, the same error
// and figures.
TEST(ReaderInParts, GivesWhatTheReadOneResultAfterTheOtherGives)
{
    std::mt19937 random(23);
    const std::string ends[] = {"\n", "\r\n", "\r"};
    std::string bytes;
    for (int k = 1; bytes.size() < (size_t{18} << 20); ++k) {
        bytes += std::string(1 + random() % 120, static_cast<char>('a' + k % 26)) + ends[random() % 3];
        bytes += std::to_string(random() % 10) + "." + std::to_string(100000 + random() % 900000) + " (" +
                 std::to_string(random() % 10) + "." + std::to_string(random() % 10) + " Mpts)" + ends[random() % 3];
    }
    const size_t late = bytes.find("\n7.", bytes.size() * 7 / 10) + 1;
    std::string bad = bytes;
    bad.replace(late, 3, "7,x");
    // Three large points at 55 %, taken back at 65 % (in one part, be the
    // file cut in two, three or four): the sum leaves int32 after the third
    // and is back within it at the end.
    std::string dip = bytes;
    std::string dips;
    for (const char* points : {"100000000.0", "100000000.0", "50000000.0"})
        dips += std::string("big\n1.000000 (") + points + " Mpts)\n";
    std::string back;
    for (const char* points : {"-100000000.0", "-100000000.0", "-50000000.0"})
        back += std::string("back\n1.000000 (") + points + " Mpts)\n";
    dip.insert(dip.find("\n", dip.size() * 65 / 100) + 1, back);
    dip.insert(dip.find("\n", dip.size() * 55 / 100) + 1, dips);

    struct Case {
        const char* name;
        std::string bytes;
        int32_t sum;
        bool reads;
    };
    const Case cases[] = {
        {"reads", bytes, 0, true},
        {"reads, lone last line", bytes + "lone", 0, true},
        {"a bad percentage at 70 %", bad, 0, false},
        {"the sum leaves int32 on the way", dip, 0, false},
        {"the sum leaves int32 from a high start", bytes, INT32_MAX - 1000, false},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.Write("results.dat", c.bytes);
        struct Got {
            std::unique_ptr<ResultStore> store = std::make_unique<ResultStore>();
            std::string error;
            int64_t lines = -1;
            Figures figures{.Count = -1, .Best = 0.5};
        };
        Got parts, oneByOne;
        oneByOne.store->WorkTable[1].DesignLine = "written before";
        for (Got* g : {&parts, &oneByOne}) {
            g->figures.Points = c.sum;
            try {
                g->lines =
                    ReadResultFile(path, g->store->WorkTable, g->store->WorkTable.Capacity(), g->figures, nullptr)
                        .Lines;
            } catch (const Error& e) {
                g->error = e.what();
            }
        }
        EXPECT_EQ(parts.error.empty(), c.reads) << parts.error;
        EXPECT_EQ(parts.error, oneByOne.error);
        EXPECT_EQ(parts.lines, oneByOne.lines);
        EXPECT_EQ(parts.figures.Count, oneByOne.figures.Count);
        EXPECT_EQ(parts.figures.Points, oneByOne.figures.Points);
        EXPECT_EQ(parts.figures.Best, oneByOne.figures.Best);
        const int32_t compared = c.reads ? parts.figures.Count + 1 : 0;
        for (int32_t r = 1; r <= compared; ++r) {
            const TResult& a = parts.store->WorkTable[r];
            const TResult& b = oneByOne.store->WorkTable[r];
            ASSERT_EQ(a.DesignLine, b.DesignLine) << r;
            ASSERT_EQ(a.ScoreLine, b.ScoreLine) << r;
            ASSERT_EQ(a.Percent, b.Percent) << r;
            ASSERT_EQ(a.Points, b.Points) << r;
        }
    }
}

TEST_F(ReaderTest, EmptyFileYieldsNoResultsAndKeepsTheFigures)
{
    figures.Points = 17;
    figures.Best = 3.5;
    Read("");
    EXPECT_EQ(figures.Count, 0);
    EXPECT_EQ(figures.Points, 17);
    EXPECT_EQ(figures.Best, 3.5);
    EXPECT_EQ(host.processed, 0);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(ReaderTest, ALoneLineIsStoredButNotCounted)
{
    struct Case {
        std::string bytes;
        std::string design;
    };
    const Case cases[] = {{"only", "only"}, {"only\r\n", "only"}, {"\r\n", ""}, {"\n", ""}};
    for (const Case& c : cases) {
        FillUntouched();
        figures.Count = -1;
        Read(c.bytes);
        EXPECT_EQ(figures.Count, 0);
        EXPECT_EQ(table[1].DesignLine, c.design);
        EXPECT_EQ(table[1].ScoreLine, kUntouched.ScoreLine);
        ExpectUntouched(table[2]);
    }
}

TEST_F(ReaderTest, FiveLinesGiveTwoResultsAndTheFifthAsDesignLineOfEntryThree)
{
    FillUntouched();
    Read("D1\n" + S1 + "\nD2\n" + S2 + "\nD3\n");
    EXPECT_EQ(figures.Count, 2);
    EXPECT_EQ(table[3].DesignLine, "D3");
    EXPECT_EQ(table[3].ScoreLine, kUntouched.ScoreLine);
    EXPECT_EQ(table[3].Points, kUntouched.Points);
    ExpectUntouched(table[4]);
    EXPECT_EQ(figures.Points, 5 + 1234);
    EXPECT_EQ(host.processed, 2);
}

TEST_F(ReaderTest, FiguresAddToWhatTheCallerPassed)
{
    const std::string file = "a\n" + S2 + "\nb\n" + S1 + "\nc\n7.12345 (1.0 Mpts)\nd\n" + S2 + "\n";
    figures.Points = 100;
    figures.Best = 50.0;
    Read(file);
    EXPECT_EQ(figures.Count, 4);
    EXPECT_EQ(figures.Points, 100 + 1234 + 5 + 10 + 1234);
    EXPECT_EQ(figures.Best, 50.0);

    figures.Points = 0;
    figures.Best = 0.0;
    Read(file);
    EXPECT_EQ(figures.Points, 1234 + 5 + 10 + 1234);
    EXPECT_EQ(figures.Best, 12.345678);
    EXPECT_EQ(table[2].Percent, 7.123456);
    EXPECT_EQ(table[3].Percent, 7.12345);
    EXPECT_EQ(table[3].Points, 10);
}

TEST(ParseScoreLine, TakesPercentageFromItsFieldAndPointsFromTheParentheses)
{
    struct Case {
        std::string line;
        double percent;
        int32_t points;
    };
    const Case cases[] = {
        {S1, 7.123456, 5},
        {S2, 12.345678, 1234},
        {"7.12345 (1.0 Mpts)", 7.12345, 10}, // blank inside the 8-character field
        {"0.000000 (0.0 Mpts)", 0.0, 0},
        {"-7.12345 (1.0 Mpts)", -7.12345, 10},   // 9-character field "-7.12345 "
        {"12,345678 (4,5 Mpts)", 12.345678, 45}, // the separators are replaced, whatever they are
        {"12x345678 (4x5 Mpts)", 12.345678, 45},
        {"12.345678 x (4.5 Mpts)", 12.345678, 45}, // text after the field is not part of it
        {"7.123456 (0.5 Mpts) (9.9 Mpts)", 7.123456, 5},
        {"7.123456 (0.5 Mpts) trailing", 7.123456, 5},
        {"12.345678 ( 4.5 Mpts)", 12.345678, 45},
        {"12.345678 (-1.5 Mpts)", 12.345678, -15},
        {"12.345678 (1234.5 Mpts)", 12.345678, 12345},
        {"12.345678 (45 Mpts)", 12.345678, 5}, // second-to-last character becomes the comma: ",5"
        {"1.234e+1 (4.5 Mpts)", 12.34, 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ResultTable table(2);
        table[2].ScoreLine = c.line;
        Figures figures{.Best = -100.0, .Points = 1000};
        ParseScoreLine(table, 2, figures);
        EXPECT_EQ(table[2].Percent, c.percent);
        EXPECT_EQ(table[2].Points, c.points);
        EXPECT_EQ(figures.Points, 1000 + c.points);
        EXPECT_EQ(figures.Best, c.percent);
    }
}

TEST(ParseScoreLine, BestIsRaisedOnlyByAGreaterPercentage)
{
    ResultTable table(1);
    table[1].ScoreLine = S2;
    Figures figures;
    for (double before : {12.345678, 13.0}) {
        figures.Best = before;
        ParseScoreLine(table, 1, figures);
        EXPECT_EQ(figures.Best, before);
    }
}

TEST(ParseScoreLine, RefusesLinesOutsideTheFormat)
{
    struct Case {
        std::string line;
        ErrorKind kind;
        std::optional<double> percent; // set when the percentage field was taken before the failure
        std::string message;           // checked when not empty
    };
    const Case cases[] = {
        {"100.123456 (1.0 Mpts)", ErrorKind::Convert, std::nullopt, "'10,.12345' ist kein gültiger Gleitkommawert"},
        {"12.345678 (1.25 Mpts)", ErrorKind::Convert, 12.345678, "'1.,5' ist kein gültiger Gleitkommawert"},
        {"12.345678 (abc Mpts)", ErrorKind::Convert, 12.345678, ""},
        {"7.123456 ((0.5 Mpts)", ErrorKind::Convert, 7.123456, "'(0,5' ist kein gültiger Gleitkommawert"},
        {"  7.1234 (2.5 Mpts)", ErrorKind::Convert, std::nullopt, ""},
        {"7.12\0"
         "456 (0.5 Mpts)"s,
         ErrorKind::Convert, std::nullopt, ""},
        {"12.345678 (214748364.8 Mpts)", ErrorKind::Range, 12.345678, ""},
        {"", ErrorKind::Format, std::nullopt, "Ungültige Punktezeile, Result 1: ''"},
        {"12.34567", ErrorKind::Format, std::nullopt, ""},
        {"7.12345", ErrorKind::Format, std::nullopt, ""},
        {"12.345678 (4.5 Mpts", ErrorKind::Format, 12.345678, ""},
        {"12.345678 (4.5Mpts)", ErrorKind::Format, 12.345678, ""},
        {"12.345678 4.5 Mpts)", ErrorKind::Format, 12.345678, ""},
        {"12.345678 4.5 Mpts) (", ErrorKind::Format, 12.345678, ""},
        {"12.345678 (5 Mpts)", ErrorKind::Format, 12.345678, ""},
        {"12.345678 ( Mpts)", ErrorKind::Format, 12.345678, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ResultTable table(1);
        table[1].ScoreLine = c.line;
        Figures figures{.Best = -100.0, .Points = 77};
        try {
            ParseScoreLine(table, 1, figures);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.Kind(), c.kind);
            if (!c.message.empty()) {
                EXPECT_EQ(e.what(), c.message);
            }
        }
        EXPECT_EQ(figures.Points, 77);
        EXPECT_EQ(figures.Best, c.percent.value_or(-100.0));
        EXPECT_EQ(table[1].ScoreLine, c.line);
    }
}

TEST_F(ReaderTest, MalformedScoreLineNamesFileAndResult)
{
    FillUntouched();
    figures.Count = 42;
    try {
        Read("D1\n" + S1 + "\nD2\n12.345678 4.5 Mpts)\nD3\n" + S2 + "\n", "results.dat");
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.Kind(), ErrorKind::Format);
        EXPECT_STREQ(e.what(), "Ungültige Punktezeile in results.dat, Result 2: '12.345678 4.5 Mpts)'");
    }
    EXPECT_EQ(figures.Count, 42);
    EXPECT_EQ(figures.Points, 5);
    EXPECT_EQ(figures.Best, 12.345678);
    ExpectUntouched(table[3]);
}

TEST_F(ReaderTest, ConversionErrorStopsAtThatResult)
{
    FillUntouched();
    figures.Count = 42;
    const std::string failing = "15.000000 (1.25 Mpts)";
    EXPECT_THROW(Read("D1\r\n" + S1 + "\r\nD2\r\n" + failing + "\r\nD3\r\n" + S2 + "\r\n"), ConvertError);
    EXPECT_EQ(figures.Count, 42);
    EXPECT_EQ(figures.Points, 5);
    EXPECT_EQ(figures.Best, 15.0); // the failing result's percentage was taken before its points
    EXPECT_EQ(table[1].ScoreLine, S1);
    EXPECT_EQ(table[2].DesignLine, "D2");
    EXPECT_EQ(table[2].ScoreLine, failing);
    ExpectUntouched(table[3]);
    EXPECT_EQ(host.processed, 1);
}

TEST_F(ReaderTest, PointsSumLeavingInt32IsARangeError)
{
    const std::string big = "1.000000 (214748364.7 Mpts)";
    EXPECT_THROW(Read("a\n" + big + "\nb\n" + big + "\n"), RangeError);
    EXPECT_EQ(figures.Count, -1);
    EXPECT_EQ(figures.Points, 2147483647);
}

TEST_F(ReaderTest, MoreResultsThanRoomIsRefusedBeforeAnythingIsStored)
{
    FillUntouched();
    figures.Points = 9;
    figures.Best = 1.0;
    try {
        Read("a\n" + S1 + "\nb\n" + S1 + "\nc\n" + S2 + "\n", "results.txt", 2);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.Kind(), ErrorKind::Capacity);
        EXPECT_STREQ(e.what(), "results.txt enthält 3 Results, Platz ist nur für 2.");
    }
    EXPECT_EQ(figures.Count, -1);
    EXPECT_EQ(figures.Points, 9);
    EXPECT_EQ(figures.Best, 1.0);
    for (int32_t k = 1; k <= 3; ++k)
        ExpectUntouched(table[k]);
    EXPECT_EQ(host.processed, 0);
}

// Files of nothing but line ends, where every byte (or every second one)
// ends a line: the count the refusal gives is every line of them.
TEST_F(ReaderTest, FilesOfLineEndsAloneAreCountedWhole)
{
    std::string crLf;
    for (int i = 0; i < 5001; ++i)
        crLf += "\r\n";
    const std::pair<std::string, const char*> cases[] = {
        {std::string(10001, '\n'), "results.txt enthält 5000 Results, Platz ist nur für 8."},
        {std::string(10003, '\r'), "results.txt enthält 5001 Results, Platz ist nur für 8."},
        {crLf, "results.txt enthält 2500 Results, Platz ist nur für 8."},
        {"\n" + crLf + "\r", "results.txt enthält 2501 Results, Platz ist nur für 8."},
    };
    for (const auto& [bytes, message] : cases) {
        try {
            Read(bytes);
            ADD_FAILURE() << "no error for " << message;
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), message);
        }
    }
}

TEST_F(ReaderTest, AFullTableStillTakesItsResults)
{
    // As many results as there is room for, plus a lone last line.
    FillUntouched();
    Read("a\n" + S1 + "\nb\n" + S2 + "\nstray", "results.txt", 2);
    EXPECT_EQ(figures.Count, 2);
    EXPECT_EQ(table[3].DesignLine, "stray");

    // A work table without room for the lone line drops it.
    ResultTable two(2);
    figures.Count = -1;
    ReadResultFile(dir.Write("two.txt", "a\n" + S1 + "\nb\n" + S2 + "\nstray"), two, 2, figures, &host);
    EXPECT_EQ(figures.Count, 2);
    EXPECT_EQ(two[2].ScoreLine, S2);
}

TEST_F(ReaderTest, RoomIsBoundedByTheWorkTable)
{
    ResultTable two(2);
    try {
        ReadResultFile(dir.Write("bunker.rst", "a\n" + S1 + "\nb\n" + S1 + "\nc\n" + S1 + "\n"), two, 100, figures,
                       &host);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.Kind(), ErrorKind::Capacity);
        EXPECT_STREQ(e.what(), "bunker.rst enthält 3 Results, Platz ist nur für 2.");
    }
}

TEST_F(ReaderTest, UnreadableFileIsAnIoErrorThatChangesNothing)
{
    FillUntouched();
    figures.Points = 3;
    figures.Best = 2.0;
    const std::string missing = dir.Path("missing.dat");
    try {
        ReadResultFile(missing, table, 8, figures, &host);
        FAIL() << "no error";
    } catch (const IoError& e) {
        EXPECT_EQ(e.Kind(), ErrorKind::InOut);
        EXPECT_EQ(std::string(e.what()).rfind("Datei '" + missing + "' kann nicht geöffnet werden: ", 0), 0u)
            << e.what();
    }
    // A folder opens but cannot be read.
    EXPECT_THROW(ReadResultFile(dir.Root().string(), table, 8, figures, &host), IoError);
    EXPECT_EQ(figures.Count, -1);
    EXPECT_EQ(figures.Points, 3);
    EXPECT_EQ(figures.Best, 2.0);
    ExpectUntouched(table[1]);
}

// Files around the line warning: 500000 lines are read quietly, one more line
// brings the warning once and the file is still read to its end.
class LineWarningTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        table_ = std::make_unique<ResultTable>(250001);
        dir_ = std::make_unique<TempDir>();
        std::string bytes;
        const std::string result = "D\r\n" + S1 + "\r\n";
        bytes.reserve(result.size() * 250000 + 8);
        for (int i = 0; i < 249999; ++i)
            bytes += result;
        bytes += "last\r\n" + S2 + "\r\n";
        exactPath_ = dir_->Write("exact.dat", bytes);
        overPath_ = dir_->Write("over.dat", bytes + "X");
    }
    static void TearDownTestSuite()
    {
        table_.reset();
        dir_.reset();
    }

    static std::unique_ptr<ResultTable> table_;
    static std::unique_ptr<TempDir> dir_;
    static std::string exactPath_;
    static std::string overPath_;
};
std::unique_ptr<ResultTable> LineWarningTest::table_;
std::unique_ptr<TempDir> LineWarningTest::dir_;
std::string LineWarningTest::exactPath_;
std::string LineWarningTest::overPath_;

TEST_F(LineWarningTest, ExactlyTheLimitReadsWithoutWarning)
{
    CountingHost host;
    Figures figures{.Count = -1};
    ReadResultFile(exactPath_, *table_, 250001, figures, &host);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(figures.Count, 250000);
    EXPECT_EQ(figures.Points, 249999 * 5 + 1234);
    EXPECT_EQ(host.processed, 250000);
}

TEST_F(LineWarningTest, OneLineMoreWarnsOnceAndReadsToTheEnd)
{
    CountingHost host;
    Figures figures{.Count = -1};
    ReadResultFile(overPath_, *table_, 250001, figures, &host);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], "Achtung: results.dat ist zu groß\r\nSource anpassen!");
    EXPECT_EQ(figures.Count, 250000);
    EXPECT_EQ((*table_)[250000].DesignLine, "last");
    EXPECT_EQ((*table_)[250000].ScoreLine, S2);
    EXPECT_EQ((*table_)[250001].DesignLine, "X");
    EXPECT_EQ(figures.Best, 12.345678);
    EXPECT_EQ(host.processed, 250000);
}

} // namespace
} // namespace kalvimo
