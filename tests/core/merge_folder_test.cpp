// A folder's file merged into a table: which file of the folder, the count
// of what was added and found, and the refusals that leave the table alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/commands/merge_folder.h"
#include "core/results/reader.h"
#include "result_file_helpers.h"

namespace kalvimo {
namespace {

using testing::TempDir;

TEST(MergeFolderTest, TheMessageCountsAddedAndFoundInTheirNumber)
{
    struct Case {
        int32_t added, skipped;
        const char* text;
    };
    const Case cases[] = {
        {12, 3, "12 Results hinzugefügt, 3 waren schon da."},
        {1, 1, "1 Result hinzugefügt, 1 war schon da."},
        {0, 0, "0 Results hinzugefügt, 0 waren schon da."},
        {1, 0, "1 Result hinzugefügt, 0 waren schon da."},
        {0, 1, "0 Results hinzugefügt, 1 war schon da."},
        {2, 100000, "2 Results hinzugefügt, 100000 waren schon da."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MergedText({c.added, c.skipped}), c.text);
}

// Any name of the kind's file in the folder counts (the reader refuses what
// is no regular file); without one, the folder has none.
TEST(MergeFolderTest, TheFolderHasTheFileOfItsNameWhateverItIs)
{
    TempDir dir;
    const std::string folder = dir.Path("rechner1");
    std::filesystem::create_directories(folder);
    dir.Write("rechner1/results.txt", "");
    std::filesystem::create_directories(dir.Path("rechner1/bunker.rst"));
    // Named with the system's own separator.
    const auto in = [&](const char* name) { return (std::filesystem::path(folder) / name).string(); };
    EXPECT_EQ(MergedFileIn(folder, ResultFileKind::Txt), in("results.txt"));
    EXPECT_EQ(MergedFileIn(folder, ResultFileKind::Bunker), in("bunker.rst"));
    EXPECT_EQ(MergedFileIn(folder, ResultFileKind::Dat), std::nullopt);
    EXPECT_EQ(MergedFileIn(dir.Path("nirgends"), ResultFileKind::Txt), std::nullopt);
    EXPECT_EQ(ResultFileInFolder("", ResultFileKind::Bunker), "bunker.rst");
#if !defined(_WIN32) // a link that leads nowhere is a name all the same
    std::filesystem::create_symlink(dir.Path("nowhere"), dir.Path("rechner1/results.dat"));
    EXPECT_EQ(MergedFileIn(folder, ResultFileKind::Dat), in("results.dat"));
#endif
}

// The table takes the folder's results only when it stands for its file in
// the source folder; every refusal leaves the table and its state alone.
TEST(MergeFolderTest, RefusalsLeaveTheTableAlone)
{
    TempDir dir;
    auto store = std::make_unique<ResultStore>();
    RunState run;
    run.Settings.SourceDir = dir.Path("muon") + "/";
    run.Settings.DestDir = run.Settings.SourceDir;
    std::filesystem::create_directories(dir.Path("muon"));
    std::filesystem::create_directories(dir.Path("rechner1"));
    std::filesystem::create_directories(dir.Path("rechner2"));
    dir.Write("rechner1/results.txt", "d\r\n7.500000 (0.5 Mpts)\r\n");
    dir.Write("rechner2/results.txt", "d\r\n7.500000 (0.5 Mpts)\r\nhalb\r\n");

    const auto notRead = MergeFolderIntoTable(*store, TableId::Txt, dir.Path("rechner1"), run, nullptr);
    ASSERT_TRUE(notRead.refusal);
    EXPECT_EQ(notRead.refusal->shown, Notice::Shown::Message);
    EXPECT_EQ(store->Txt.Figures.Count, 0);
    EXPECT_TRUE(CheckMergeInto(run, TableId::Txt));

    run.FilesOfTable[static_cast<size_t>(TableId::Txt)].Add(run.Settings.SourceDir + "results.txt");
    EXPECT_FALSE(CheckMergeInto(run, TableId::Txt));
    EXPECT_TRUE(CheckMergeInto(run, TableId::Bunker));
    const auto odd = MergeFolderIntoTable(*store, TableId::Txt, dir.Path("rechner2"), run, nullptr);
    ASSERT_TRUE(odd.refusal);
    EXPECT_EQ(odd.refusal->shown, Notice::Shown::ErrorBox);
    EXPECT_EQ(odd.refusal->text, OddLineCountMessage("results.txt", 3));
    const auto own = MergeFolderIntoTable(*store, TableId::Txt, dir.Path("muon") + "/", run, nullptr);
    ASSERT_TRUE(own.refusal);
    EXPECT_EQ(store->Txt.Figures.Count, 0);
    EXPECT_FALSE(store->Txt.Unsaved);

    const auto merged = MergeFolderIntoTable(*store, TableId::Txt, dir.Path("rechner1") + "/", run, nullptr);
    EXPECT_FALSE(merged.refusal);
    EXPECT_EQ(merged.done, "1 Result hinzugefügt, 0 waren schon da.");
    EXPECT_EQ(store->Txt.Figures.Count, 1);
    EXPECT_EQ(store->Txt.Figures.Points, 5);
    EXPECT_TRUE(store->Txt.Unsaved);
}

} // namespace
} // namespace kalvimo
