// kalvimo-cli maps the files it reads; another program (the client after an
// upload) may cut such a file short at any moment. The command must then
// fail with the changed-on-disk message, write nothing and not crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/platform/platform.h"
#include "core/ranking/sorts.h"
#include "core/results/line.h"
#include "core/results/reader.h"
#include "core/results/result_table.h"
#include "core/results/text_file.h"
#include "core/storage/safe_write.h"
#include "core/storage/seen_files.h"
#include "result_file_helpers.h"
#include "tests/support/test_files.h"
#include "tools/fixtures.h"

namespace kalvimo {
namespace {

using testing::TempDir;

class MappedReadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
#if defined(_WIN32)
        GTEST_SKIP() << "Windows copies every file it reads: a mapped file could not be cut short there";
#endif
        fixtures::Options options;
        options.count = 3000; // about 700 KB: many pages to cut away
        bytes = fixtures::GenerateResultFile(options);
        path = dir.Write("results.dat", bytes);
        MapFilesWhenReading(true);
    }
    void TearDown() override
    {
        SetFileMappedHook({});
        MapFilesWhenReading(false);
    }

    // The command's work on the file: read it, rank it by points and write
    // it safely to target.
    void RankInto(const std::string& target)
    {
        figures = {};
        ReadResultFile(path, table, table.Capacity(), figures, nullptr);
        SortByPoints(table, figures.Count, nullptr);
        WriteFileSafely(target, [&](ByteSink& sink) { WriteResults(table, figures.Count, sink, nullptr); });
    }

    TempDir dir;
    std::string bytes;
    std::string path;
    ResultTable table{5000};
    Figures figures;
};

TEST_F(MappedReadTest, MappedFileGivesWhatACopyGives)
{
    bool mapped = false;
    SetFileMappedHook([&](const std::string& p) { mapped = p == path; });
    RankInto(dir.Path("mapped.dat"));
    EXPECT_TRUE(mapped);
    table.ReleaseAll();

    MapFilesWhenReading(false);
    mapped = false;
    RankInto(dir.Path("copied.dat"));
    EXPECT_FALSE(mapped);
    EXPECT_EQ(figures.Count, 3000);
    EXPECT_EQ(testfiles::ReadAll(dir.Path("mapped.dat")), testfiles::ReadAll(dir.Path("copied.dat")));
}

// Cut short right after it was mapped, before a byte of it was read: the
// read meets zeros from the cut on (or everywhere), whatever it makes of
// them, and says the file changed; the target is not written. A cut within
// the last page raises no fault (the rest of that page reads as zeros), and
// a file emptied and written again as long as before shows other bytes.
TEST_F(MappedReadTest, FileCutShortWhileItIsReadFailsAsChanged)
{
    struct Case {
        const char* name;
        size_t keep;       // bytes left by the cut
        std::string after; // then written back in place of them
    };
    std::string other = bytes;
    std::replace(other.begin(), other.end(), '7', '3');
    const Case cases[] = {
        {"emptied", 0, ""},
        {"one byte left", 1, ""},
        {"half left", bytes.size() / 2, ""},
        {"a page less", bytes.size() - 4096, ""},
        {"ten bytes less", bytes.size() - 10, ""},
        {"emptied and written again", 0, other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        table.ReleaseAll();
        path = dir.Write("results.dat", bytes);
        SetFileMappedHook([&](const std::string& p) {
            std::filesystem::resize_file(p, c.keep);
            if (!c.after.empty())
                std::ofstream(p, std::ios::binary | std::ios::app) << c.after;
        });
        try {
            RankInto(dir.Path("ranked.dat"));
            ADD_FAILURE() << "no error";
        } catch (const ChangedOnDiskError& e) {
            EXPECT_EQ(e.what(), ChangedOnDiskMessage(path));
        }
        EXPECT_FALSE(std::filesystem::exists(dir.Path("ranked.dat")));
        EXPECT_EQ(testfiles::Listing(dir.Path("")), "results.dat");
    }
}

// Cut short after the read, while the results are written: the bytes of
// the lines are zeros from then on, so no block of them goes out; the file
// written before stays as it was.
TEST_F(MappedReadTest, FileCutShortBeforeItsResultsAreWrittenWritesNothing)
{
    const std::string target = dir.Write("ranked.dat", "old bytes\r\n");
    ReadResultFile(path, table, table.Capacity(), figures, nullptr);
    SortByPoints(table, figures.Count, nullptr);
    std::filesystem::resize_file(path, 0);
    try {
        WriteFileSafely(target, [&](ByteSink& sink) { WriteResults(table, figures.Count, sink, nullptr); });
        ADD_FAILURE() << "no error";
    } catch (const ChangedOnDiskError& e) {
        EXPECT_EQ(e.what(), ChangedOnDiskMessage(path));
    }
    EXPECT_EQ(testfiles::ReadAll(target), "old bytes\r\n");
    EXPECT_EQ(testfiles::Listing(dir.Path("")), "ranked.dat results.dat");
    // The lines read as zeros now (no fault): the block is known as lost.
    EXPECT_TRUE(blocks::Lost(table[1].DesignLine.Block()));
    EXPECT_EQ(table[1].DesignLine.View().find_first_not_of('\0'), std::string_view::npos);
}

// The window's reads copy: a file cut short afterwards leaves the tables
// whole, and they are written as they were read.
TEST_F(MappedReadTest, CopiedFileCutShortLaterStillWritesItsResults)
{
    MapFilesWhenReading(false);
    ReadResultFile(path, table, table.Capacity(), figures, nullptr);
    std::filesystem::resize_file(path, 0);
    const std::string target = dir.Path("copy.dat");
    WriteFileSafely(target, [&](ByteSink& sink) { WriteResults(table, figures.Count, sink, nullptr); });
    EXPECT_EQ(testfiles::ReadAll(target), bytes);
}

} // namespace
} // namespace kalvimo
