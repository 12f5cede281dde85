// Reading a file again while the lines of the first read are still held: an
// unchanged file shares the block of the first read, an appended one grows
// that block in place, and any other change gives a block of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/errors.h"
#include "result_file_helpers.h"
#include "core/results/reader.h"
#include "core/results/result_table.h"

namespace kalvimo {
namespace {

using testing::TempDir;

const std::string kScore = "7.123456 (0.5 Mpts)";

// Results numbered from first on, about 140 bytes each.
std::string Results(int first, int n, char design = 'd')
{
    std::string bytes;
    for (int k = first; k < first + n; ++k)
        bytes += std::string(110, design) + std::to_string(k) + "\r\n" + kScore + "\r\n";
    return bytes;
}

// Below and above the size from which file blocks are reserved with room to grow.
constexpr int kSmall = 20;
constexpr int kLarge = 20000; // about 2.7 MiB, several chunks of the comparison

// The table holds the lines of bytes (CR LF between them) as its first count
// results, and a lone last line as the design line after them.
void ExpectLines(const ResultTable& table, int32_t count, const std::string& bytes)
{
    std::vector<std::string> lines;
    for (size_t at = 0; at < bytes.size();) {
        const size_t end = std::min(bytes.find("\r\n", at), bytes.size());
        lines.push_back(bytes.substr(at, end - at));
        at = end + 2;
    }
    ASSERT_EQ(static_cast<size_t>(count), lines.size() / 2);
    if (lines.size() % 2 == 1) {
        EXPECT_EQ(table[count + 1].DesignLine, lines.back());
    }
    for (int32_t k = 1; k <= count; ++k) {
        const TResult& r = table[k];
        if (r.DesignLine != lines[2 * k - 2] || r.ScoreLine != lines[2 * k - 1]) {
            ADD_FAILURE() << "result " << k << ": " << r.DesignLine << " / " << r.ScoreLine;
            return;
        }
    }
}

class SecondRead : public ::testing::Test {
protected:
    int32_t Read(ResultTable& into)
    {
        Figures figures;
        ReadResultFile(path, into, into.Capacity(), figures, nullptr);
        return figures.Count;
    }
    void Append(const std::string& bytes)
    {
        std::FILE* f = std::fopen(path.c_str(), "ab");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
        std::fclose(f);
    }
    // The first read, whose lines held keeps while the file is read again.
    void ReadFirst(const std::string& bytes)
    {
        first = bytes;
        dir.Write("results.dat", bytes);
        firstCount = Read(held);
    }
    void ExpectFirstHeld() { ExpectLines(held, firstCount, first); }

    TempDir dir;
    const std::string path = dir.Path("results.dat");
    std::string first;
    int32_t firstCount = 0;
    ResultTable held{100000};
    ResultTable work{100000};
};

TEST_F(SecondRead, AnUnchangedFileSharesTheBlockOfTheFirstRead)
{
    for (const int n : {0, kSmall, kLarge}) {
        SCOPED_TRACE(n);
        ReadFirst(Results(0, n));
        const size_t blocksBefore = blocks::LiveBlocks();
        const size_t bytesBefore = blocks::LiveBytes();
        ASSERT_EQ(Read(work), n);
        EXPECT_EQ(blocks::LiveBlocks(), blocksBefore);
        EXPECT_EQ(blocks::LiveBytes(), bytesBefore);
        ExpectLines(work, n, first);
        if (n > 0) {
            EXPECT_EQ(work[n].ScoreLine.Block(), held[1].DesignLine.Block());
        }
        work.ReleaseAll();
        held.ReleaseAll();
    }
}

TEST_F(SecondRead, AnAppendedLargeFileGrowsItsBlockInPlace)
{
    ReadFirst(Results(0, kLarge));
    const uint32_t block = held[1].DesignLine.Block();
    const size_t bytesBefore = blocks::LiveBytes();
    const std::string more = Results(kLarge, 300);
    Append(more);
    ASSERT_EQ(Read(work), kLarge + 300);
    ExpectLines(work, kLarge + 300, first + more);
    EXPECT_EQ(work[kLarge + 300].ScoreLine.Block(), block);
    EXPECT_EQ(blocks::LiveBytes(), bytesBefore + more.size());
    ExpectFirstHeld();

    // Read once more, unchanged: still the one block.
    held.ReleaseAll();
    ASSERT_EQ(Read(held), kLarge + 300);
    EXPECT_EQ(held[1].DesignLine.Block(), block);
    EXPECT_EQ(blocks::LiveBytes(), bytesBefore + more.size());
}

TEST_F(SecondRead, AppendedBytesBeyondTheRoomOfTheBlockGoIntoANewOne)
{
    for (const int n : {kSmall, kLarge}) {
        SCOPED_TRACE(n);
        ReadFirst(Results(0, n));
        const uint32_t block = held[1].DesignLine.Block();
        const size_t room = blocks::RoomOf(block);
        ASSERT_GE(room, first.size());
        // Up to the last byte of the room the block grows in place ...
        const size_t results = (room - first.size()) / Results(99999, 1).size();
        std::string more = Results(n, static_cast<int>(results));
        more += std::string(room - first.size() - more.size(), 'x');
        Append(more);
        ExpectLines(work, Read(work), first + more);
        EXPECT_EQ(work[1].DesignLine.Block(), block);
        EXPECT_EQ(blocks::SizeOf(block), room);
        work.ReleaseAll();
        // ... and one result more needs a new block.
        const std::string last = "\r\n" + kScore + "\r\n" + Results(n + static_cast<int>(results) + 1, 1);
        Append(last);
        const int32_t count = Read(work);
        EXPECT_NE(work[1].DesignLine.Block(), block);
        ExpectLines(work, count, first + more + last);
        ExpectFirstHeld();
        work.ReleaseAll();
        held.ReleaseAll();
    }
}

TEST_F(SecondRead, AnyOtherChangeGivesTheNewContentAndKeepsTheFirstRead)
{
    const int n = kLarge;
    const std::string original = Results(0, n);
    const size_t chunk = size_t{1} << 20;
    struct Case {
        const char* name;
        std::function<std::string(std::string)> change;
    };
    const std::vector<Case> cases = {
        {"first byte changed", [](std::string b) { return b.replace(0, 1, "e"); }},
        {"byte in the second chunk changed",
         [&](std::string b) { return b.replace(b.rfind('d', chunk + 10), 1, "e"); }},
        {"last design line changed", [&](std::string b) { return b.replace(b.rfind('d'), 1, "e"); }},
        {"cut after the first chunk", [&](std::string b) { return b.substr(0, b.find("\r\n", chunk + 5) + 2); }},
        {"cut to one result", [](const std::string&) { return Results(0, 1); }},
        {"last result dropped", [&](const std::string& b) { return b.substr(0, b.size() - Results(n - 1, 1).size()); }},
        {"emptied", [](const std::string&) { return std::string(); }},
        {"changed and appended to", [](std::string b) { return b.replace(0, 1, "e") + Results(n, 5); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReadFirst(original);
        const std::string changed = c.change(original);
        dir.Write("results.dat", changed); // the same file, rewritten
        ExpectLines(work, Read(work), changed);
        ExpectFirstHeld();
        work.ReleaseAll();
        held.ReleaseAll();
    }
}

TEST_F(SecondRead, AFailedSecondReadLeavesTheFirstReadIntact)
{
    const size_t blocksBefore = blocks::LiveBlocks();
    const std::string bad = "design\r\nno score\r\n";
    for (const int n : {kSmall, kLarge}) {
        SCOPED_TRACE(n);
        // Appended (the block of the first read grows), and rewritten (a block of its own).
        for (const bool rewrite : {false, true}) {
            ReadFirst(Results(0, n));
            if (rewrite)
                dir.Write("results.dat", Results(0, n, 'r') + bad);
            else
                Append(bad);
            EXPECT_THROW(Read(work), Error);
            work.ReleaseAll();
            ExpectFirstHeld();
            held.ReleaseAll();
        }
    }
    // The failed reads kept no block alive.
    EXPECT_EQ(blocks::LiveBlocks(), blocksBefore);
}

} // namespace
} // namespace kalvimo
