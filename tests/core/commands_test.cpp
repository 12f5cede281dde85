// The commands of src/core/commands without any window: what each gives
// back (refusals, steps, figures, state, status texts, files to write) and
// what it leaves in the store and on disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/commands/rank_file_table.h"
#include "core/errors.h"
#include "core/commands/read_table.h"
#include "core/commands/remove_duplicates.h"
#include "core/commands/save_tables.h"
#include "core/commands/upload_set.h"
#include "core/commands/write_top1k.h"
#include "core/results/top1k.h"
#include "core/storage/safe_write.h"
#include "core/upload/bunker.h"
#include "result_file_helpers.h"
#include "tests/support/test_files.h"

namespace kalvimo {
namespace {

using testing::TempDir;

// A result file of the given points (tenths), one result each; every
// result's percentage differs, so that no two score lines are the same.
std::string ResultsBytes(const std::vector<int32_t>& points, const std::string& prefix = "design ")
{
    std::string bytes;
    for (size_t k = 0; k < points.size(); ++k) {
        const std::string tenths = std::to_string(points[k] / 10) + "." + std::to_string(points[k] % 10);
        bytes += prefix + std::to_string(k + 1) + "\r\n" + std::to_string(10 + k % 80) + "." +
                 std::to_string(100000 + k) + " (" + tenths + " Mpts)\r\n";
    }
    return bytes;
}

const std::vector<int32_t> kTwenty = {60, 60, 50, 45, 40, 30, 25, 20, 15, 12, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};

class CommandsTest : public ::testing::Test {
protected:
    // Reads bytes as the file name into the table of id, as "Daten lesen" does.
    std::string Read(TableId id, const std::string& name, const std::string& bytes)
    {
        const std::string path = dir.Write(name, bytes);
        ReadFileTable(*s, id, path, name, seen, FailedRead::KeepsTable, nullptr);
        return path;
    }
    std::string File(const std::string& name) const { return testfiles::ReadAll(dir.Path(name)); }

    TempDir dir;
    SeenFiles seen;
    std::unique_ptr<ResultStore> s = std::make_unique<ResultStore>();
};

TEST_F(CommandsTest, UploadSetRefusalsSayHowTheyAreShownAndWhetherTheBunkerWasPoured)
{
    const std::string unreadTxt = ResultsBytes({5});
    struct Case {
        const char* name;
        std::vector<int32_t> bunker;
        std::vector<int32_t> txt;
        const char* target;
        bool txtLiesUnread; // results.txt is in the folder, its table never read it
        Notice::Shown shown;
        std::string box;
        bool poured;
    };
    const Case cases[] = {
        {"no results at all", {}, {}, "5000", false, Notice::Shown::Message, kNoDataMessage, false},
        {"target below zero",
         {},
         {7, 8},
         "-5",
         false,
         Notice::Shown::ErrorBox,
         "Das Ziel '-5' Mpts ist kleiner als 0.",
         false},
        {"results.txt unread",
         kTwenty,
         {},
         "5",
         true,
         Notice::Shown::Message,
         "results.txt liegt im Quellordner, wurde aber nicht eingelesen: seine Results fehlen in der Tabelle und "
         "stünden nach dem Sichern in keiner Datei.\r\nBitte \"results.txt\" ankreuzen und \"Daten lesen\".",
         false},
        {"target that is no number",
         kTwenty,
         {},
         "abc",
         false,
         Notice::Shown::ErrorBox,
         "EConvertError\r\n'abc' ist kein gültiger Gleitkommawert",
         true},
        {"19 results",
         std::vector<int32_t>(kTwenty.begin(), kTwenty.end() - 1),
         {},
         "5",
         false,
         Notice::Shown::Message,
         kTooLittleInBunkerMessage,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s = std::make_unique<ResultStore>();
        Read(TableId::Bunker, "bunker.rst", ResultsBytes(c.bunker));
        TableFiles txtFiles;
        const std::string txtPath = dir.Write("results.txt", ResultsBytes(c.txt, "txt "));
        if (!c.txtLiesUnread) {
            ReadFileTable(*s, TableId::Txt, txtPath, "results.txt", seen, FailedRead::KeepsTable, nullptr);
            txtFiles.Read(txtPath);
        }
        std::vector<UploadStep> steps;
        const UploadInputs inputs{c.target, true, {{txtPath, &txtFiles}}, [&](UploadStep st) { steps.push_back(st); }};

        ASSERT_TRUE(CheckUploadSet(*s, inputs).has_value() == !c.poured);
        const UploadOutcome outcome = BuildUploadSet(*s, inputs, nullptr);

        ASSERT_TRUE(outcome.refusal.has_value());
        EXPECT_EQ(outcome.refusal->shown, c.shown);
        EXPECT_EQ(outcome.refusal->BoxText(), c.box);
        EXPECT_EQ(outcome.poured, c.poured);
        EXPECT_FALSE(outcome.taken);
        const std::vector<UploadStep> heard =
            c.poured ? std::vector<UploadStep>{UploadStep::Poured, UploadStep::RankingBunker, UploadStep::BunkerRanked}
                     : std::vector<UploadStep>{};
        EXPECT_EQ(steps, heard);
        const int32_t txtCount = c.txtLiesUnread ? 0 : static_cast<int32_t>(c.txt.size());
        EXPECT_EQ(s->Txt.Figures.Count, c.poured ? 0 : txtCount);
        EXPECT_EQ(s->Bunker.Figures.Count, static_cast<int32_t>(c.bunker.size() + (c.poured ? c.txt.size() : 0)));
        // A refusal after pouring leaves the ranked bunker unsaved, results.txt not.
        EXPECT_EQ(s->Bunker.Unsaved, c.poured);
        EXPECT_FALSE(s->Txt.Unsaved);
    }
}

TEST_F(CommandsTest, UploadSetTellsItsStepsAndLeavesBothTablesUnsaved)
{
    for (const bool rankBunker : {true, false}) {
        SCOPED_TRACE(rankBunker ? "bunker ranked first" : "bunker as it stands");
        s = std::make_unique<ResultStore>();
        Read(TableId::Bunker, "bunker.rst", ResultsBytes(kTwenty));
        Read(TableId::Txt, "results.txt", ResultsBytes({33, 44}, "txt "));
        std::vector<UploadStep> steps;
        const UploadOutcome outcome =
            BuildUploadSet(*s, {"20", rankBunker, {}, [&](UploadStep st) { steps.push_back(st); }}, nullptr);

        EXPECT_FALSE(outcome.refusal.has_value()) << outcome.refusal->BoxText();
        EXPECT_TRUE(outcome.poured);
        EXPECT_TRUE(outcome.taken);
        const std::vector<UploadStep> heard =
            rankBunker ? std::vector<UploadStep>{UploadStep::Poured, UploadStep::RankingBunker,
                                                 UploadStep::BunkerRanked, UploadStep::TakingSet}
                       : std::vector<UploadStep>{UploadStep::Poured, UploadStep::TakingSet};
        EXPECT_EQ(steps, heard);
        EXPECT_GT(outcome.uploadSet.Count, 0);
        EXPECT_EQ(outcome.uploadSet.Count, s->Txt.Figures.Count);
        EXPECT_EQ(outcome.uploadSet.Points, s->Txt.Figures.Points);
        EXPECT_EQ(s->Txt.Figures.Count + s->Bunker.Figures.Count, 22);
        EXPECT_TRUE(s->Txt.Unsaved);
        EXPECT_TRUE(s->Bunker.Unsaved);
        EXPECT_EQ(s->Txt.Ranked, Ranked::No);
        EXPECT_EQ(s->Bunker.Ranked, rankBunker ? Ranked::ByPoints : Ranked::No);
    }
}

TEST_F(CommandsTest, ReadingATableStartsItsStateAnewAndNotesALoneLastLine)
{
    s->Dat.Ranked = Ranked::ByPercent;
    s->Dat.Unsaved = true;
    s->DupCount = 4;
    const std::string path = dir.Write("results.dat", ResultsBytes({12, 34}) + "half a result");
    bool emptied = false;
    const TableReadOutcome read =
        ReadFileTable(*s, TableId::Dat, path, "results.dat", seen, FailedRead::KeepsTable, nullptr, [&] {
            emptied = true;
            EXPECT_EQ(s->Dat.Figures.Count, 0);
            EXPECT_EQ(s->Dat.Ranked, Ranked::No);
            EXPECT_FALSE(s->Dat.Unsaved);
        });
    EXPECT_TRUE(emptied);
    EXPECT_EQ(read.read.Lines, 5);
    EXPECT_EQ(read.note, OddLineCountMessage("results.dat", 5));
    EXPECT_EQ(seen.LoneLastLine(path), 5);
    EXPECT_EQ(s->Dat.Figures.Count, 2);
    EXPECT_EQ(s->Dat.Figures.Points, 46);
    EXPECT_EQ(s->DupCount, 0);

    const TableReadOutcome whole = ReadFileTable(*s, TableId::Txt, dir.Write("results.txt", ResultsBytes({1})),
                                                 "results.txt", seen, FailedRead::KeepsTable, nullptr);
    EXPECT_EQ(whole.note, "");

    // A read that fails: the window's leaves the table's results as they were.
    const std::string bad = dir.Write("bad.dat", ResultsBytes({56, 78}) + "design\r\nno score line\r\n");
    for (const FailedRead failed : {FailedRead::KeepsTable, FailedRead::EndsRun}) {
        ReadFileTable(*s, TableId::Dat, path, "results.dat", seen, failed, nullptr);
        EXPECT_THROW(ReadFileTable(*s, TableId::Dat, bad, "bad.dat", seen, failed, nullptr), Error);
        EXPECT_EQ(s->Dat.Table[1].Points, failed == FailedRead::KeepsTable ? 12 : 56);
    }
}

// results.dat with every result twice: design k and its copy share the score line.
std::string DatWithCopies(int pairs)
{
    std::vector<int32_t> points;
    for (int k = 0; k < pairs; ++k)
        points.push_back(10 + k);
    const std::string once = ResultsBytes(points);
    return once + once;
}

TEST_F(CommandsTest, OneDupRoundAppendsWhatItRemovedAndSaysSo)
{
    Read(TableId::Dat, "results.dat", DatWithCopies(3));
    const std::string dupPath = dir.Path("results.dup");
    // Before a ranking no duplicates are known; unticked, none are taken.
    for (const bool ranked : {false, true}) {
        if (ranked)
            RankFileTable(*s, TableId::Dat, SortKey::Points, nullptr);
        const DupRoundOutcome refused = RemoveOneDupRound(*s, !ranked, dupPath, nullptr);
        ASSERT_TRUE(refused.refusal.has_value());
        EXPECT_EQ(refused.refusal->text, kNoDupsMessage);
        EXPECT_EQ(refused.refusal->shown, Notice::Shown::Message);
        EXPECT_FALSE(std::filesystem::exists(dupPath));
    }
    ASSERT_EQ(s->DupCount, 3);

    const DupRoundOutcome outcome = RemoveOneDupRound(*s, true, dupPath, nullptr);
    EXPECT_FALSE(outcome.refusal.has_value());
    EXPECT_EQ(outcome.removed, 3);
    EXPECT_EQ(outcome.appended, 3);
    EXPECT_EQ(outcome.held, 3);
    EXPECT_EQ(outcome.done, dupPath + ": +3, jetzt 3");
    EXPECT_EQ(testfiles::ReadAll(dupPath).size(), ResultsBytes({10, 11, 12}).size());
    EXPECT_EQ(s->Dat.Figures.Count, 3);
    EXPECT_EQ(s->Dat.Ranked, Ranked::ByPoints);
    EXPECT_TRUE(s->Dat.Unsaved);
    EXPECT_EQ(s->DupCount, 0);
}

TEST_F(CommandsTest, AllDupRoundsGiveTheFilesOfOneSave)
{
    struct Case {
        const char* name;
        int copies; // pairs of equal results
        bool dupFileThere;
        size_t files;
    };
    const Case cases[] = {
        {"duplicates", 4, true, 2},
        {"none, duplicates file there: left alone", 0, true, 1},
        {"none, no duplicates file: made empty", 0, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s = std::make_unique<ResultStore>();
        seen = SeenFiles(); // each case a run of its own
        Read(TableId::Dat, "results.dat", c.copies ? DatWithCopies(c.copies) : ResultsBytes({5, 6, 7}));
        const std::string dupPath = dir.Path("results.dup");
        std::filesystem::remove(dupPath);
        if (c.dupFileThere)
            dir.Write("results.dup", ResultsBytes({99}, "old "));
        std::vector<DedupeStep> steps;
        const DedupeOutcome outcome = RemoveAllDups(*s, dir.Path("out.dat"), dupPath, &seen, nullptr,
                                                    [&](DedupeStep st, int32_t) { steps.push_back(st); });

        EXPECT_EQ(steps, (std::vector<DedupeStep>{DedupeStep::Ranking, DedupeStep::Removing}));
        EXPECT_EQ(outcome.removed, c.copies);
        ASSERT_EQ(outcome.files.size(), c.files);
        EXPECT_EQ(outcome.files[0].path, dir.Path("out.dat"));
        if (c.files == 2) {
            EXPECT_EQ(outcome.files[1].path, dupPath);
        }
        SaveAsWhole(outcome.files, nullptr, &seen);
        EXPECT_EQ(testfiles::ReadAll(dir.Path("out.dat")).size(),
                  ResultsBytes(std::vector<int32_t>(static_cast<size_t>(c.copies ? c.copies : 3), 0)).size());
        const std::string dups = testfiles::ReadAll(dupPath);
        EXPECT_EQ(dups.size(), (c.dupFileThere ? ResultsBytes({99}, "old ").size() : 0) +
                                   ResultsBytes(std::vector<int32_t>(static_cast<size_t>(c.copies), 0)).size());
        EXPECT_EQ(s->Dat.Ranked, Ranked::ByPoints);
    }
}

TEST_F(CommandsTest, Top1kIsRefusedBelowAThousandAndWritesTheSameBytesEitherWay)
{
    std::vector<int32_t> points(999, 5);
    Read(TableId::Dat, "results.dat", ResultsBytes(points));
    for (const Top1kRanking how : {Top1kRanking::WholeTable, Top1kRanking::WhileWriting}) {
        const Top1kOutcome refused = PrepareTop1k(*s, dir.Path("top1k.dat"), how, nullptr);
        ASSERT_TRUE(refused.refusal.has_value());
        EXPECT_EQ(refused.refusal->text, kTooFewForTop1kMessage);
    }

    points.resize(1200, 7);
    std::string written[2];
    for (const Top1kRanking how : {Top1kRanking::WholeTable, Top1kRanking::WhileWriting}) {
        const bool whole = how == Top1kRanking::WholeTable;
        Read(TableId::Dat, "results.dat", ResultsBytes(points));
        bool ranking = false;
        const std::string path = dir.Path(whole ? "whole.dat" : "while.dat");
        const Top1kOutcome outcome = PrepareTop1k(*s, path, how, nullptr, [&] { ranking = true; });
        EXPECT_FALSE(outcome.refusal.has_value());
        EXPECT_EQ(outcome.ranked, whole);
        EXPECT_EQ(ranking, whole);
        EXPECT_EQ(outcome.done, path + ": 1000 Results gesichert");
        EXPECT_EQ(outcome.file.path, path);
        WriteFileSafely(outcome.file.path, outcome.file.produce);
        written[whole ? 0 : 1] = testfiles::ReadAll(path);
        EXPECT_EQ(s->Dat.Ranked, whole ? Ranked::ByPercent : Ranked::No);
    }
    EXPECT_EQ(written[0], written[1]);
    EXPECT_EQ(std::count(written[0].begin(), written[0].end(), '\n'), 2000);

    // A table ranked by percent already is written as it stands.
    RankFileTable(*s, TableId::Dat, SortKey::Percent, nullptr);
    s->Dat.Unsaved = false;
    const Top1kOutcome again = PrepareTop1k(*s, dir.Path("again.dat"), Top1kRanking::WholeTable, nullptr);
    EXPECT_FALSE(again.ranked);
    EXPECT_FALSE(s->Dat.Unsaved);
}

TEST_F(CommandsTest, SaveGivesItsRefusalsAndWhatItDidAsText)
{
    TempDir dest;
    const std::string destDir = dest.Root().string() + "/";
    RunState records;
    std::array<bool, kFileTableCount>& readThisRun = records.ReadThisRun;
    std::array<TableFiles, kFileTableCount>& files = records.FilesOfTable;
    TableLinks& links = records.SaveLinks;
    const auto readInto = [&](TableId id, const char* name, const std::vector<int32_t>& points) {
        const std::string path = Read(id, name, ResultsBytes(points));
        readThisRun[static_cast<size_t>(id)] = true;
        files[static_cast<size_t>(id)].Read(path);
    };
    readInto(TableId::Txt, "results.txt", {1, 2});
    readInto(TableId::Bunker, "bunker.rst", {});
    s->Txt.Unsaved = s->Bunker.Unsaved = true;
    links.Link(1, 2);
    std::vector<std::string> asked;
    std::vector<TableId> writing;
    SaveInputs inputs{dir.Root().string() + "/", destDir, "DEST", {false, true, false}, {}, {}, {}};
    inputs.ask = [&](const std::string& question) {
        asked.push_back(question);
        return false;
    };
    inputs.onWriting = [&](TableId id) { writing.push_back(id); };
    records.Seen = seen; // what the reads above saw

    // Linked tables go together or not at all.
    const SaveOutcome linked = SaveTables(*s, inputs, records, nullptr);
    ASSERT_TRUE(linked.refusal.has_value());
    EXPECT_EQ(linked.refusal->shown, Notice::Shown::ErrorBox);
    EXPECT_NE(linked.refusal->text.find("bunker.rst"), std::string::npos) << linked.refusal->text;
    EXPECT_TRUE(linked.done.empty());
    EXPECT_TRUE(writing.empty());

    // Into another folder whose results.txt holds a result of no table: asked, "Nein" saves nothing.
    inputs.ticked = {false, true, true};
    dest.Write("results.txt", ResultsBytes({77}, "elsewhere "));
    const SaveOutcome declined = SaveTables(*s, inputs, records, nullptr);
    EXPECT_FALSE(declined.refusal.has_value());
    EXPECT_TRUE(declined.declined);
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_TRUE(declined.done.empty());
    EXPECT_EQ(testfiles::ReadAll(dest.Path("results.txt")), ResultsBytes({77}, "elsewhere "));
    EXPECT_TRUE(s->Txt.Unsaved);

    // Without that file it goes ahead: results.txt written, the emptied bunker's file deleted.
    std::filesystem::remove(dest.Path("results.txt"));
    const SaveOutcome saved = SaveTables(*s, inputs, records, nullptr);
    EXPECT_FALSE(saved.refusal.has_value());
    EXPECT_FALSE(saved.declined);
    EXPECT_EQ(saved.done, (std::vector<std::string>{"results.txt: 2 Results gesichert", "bunker.rst gelöscht"}));
    EXPECT_EQ(writing, std::vector<TableId>{TableId::Txt});
    EXPECT_EQ(testfiles::ReadAll(dest.Path("results.txt")), ResultsBytes({1, 2}));
    EXPECT_FALSE(std::filesystem::exists(dest.Path("bunker.rst")));
    EXPECT_FALSE(s->Txt.Unsaved);
    EXPECT_FALSE(s->Bunker.Unsaved);
    EXPECT_TRUE(links.Pairs().empty());
    EXPECT_TRUE(files[1].Holds(destDir + "results.txt"));
}

} // namespace
} // namespace kalvimo
