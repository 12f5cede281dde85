// Saving several files as a whole: a failure at any step before the files
// are put in place changes no file; a process killed at any moment leaves
// every result in a file (or in a complete temporary that the recovery
// record lists), and the recovery then gives exactly the state before or
// exactly the state after.
#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <unistd.h>
#endif

#include <cerrno>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/errors.h"
#include "result_file_helpers.h"
#include "core/storage/save_set.h"
#include "core/storage/seen_files.h"
#include "core/storage/temp_file.h"
#include "storage_helpers.h"

namespace kalvimo {
namespace {

using testing::FailStep;
using testing::ReadAll;
using testing::TempDir;

std::string Results(const std::string& stem, int from, int to)
{
    std::string out;
    for (int k = from; k <= to; ++k)
        out += stem + " " + std::to_string(k) + "\r\n" + std::to_string(10 + k) + ".000000 (1." +
               std::to_string(k % 10) + " Mpts)\r\n";
    return out;
}

// The file contents of one state of the folder; a missing entry is no file.
using State = std::map<std::string, std::string>;

// A save as the upload set builder leaves it: results.txt poured into the
// bunker and a new set taken out, or (with an empty set) results.txt deleted.
struct Scenario {
    const char* name;
    State before;
    State after;
};

const Scenario kScenarios[] = {
    {"three files written",
     {{"results.dat", Results("dat", 1, 5)},
      {"results.txt", Results("txt", 1, 3)},
      {"bunker.rst", Results("bunker", 1, 20)}},
     {{"results.dat", Results("dat", 1, 6)},
      {"results.txt", Results("bunker", 1, 2)},
      {"bunker.rst", Results("bunker", 3, 20) + Results("txt", 1, 3)}}},
    {"bunker written, results.txt deleted",
     {{"results.txt", Results("txt", 1, 3)}, {"bunker.rst", Results("bunker", 1, 5)}},
     {{"bunker.rst", Results("bunker", 1, 5) + Results("txt", 1, 3)}}},
};
const char* const kNames[] = {"results.dat", "results.txt", "bunker.rst"};

void Lay(const TempDir& dir, const State& state)
{
    for (const char* name : kNames)
        std::filesystem::remove(dir.Path(name));
    for (const auto& [name, bytes] : state)
        dir.Write(name, bytes);
}

State Current(const TempDir& dir)
{
    State out;
    for (const char* name : kNames)
        if (std::filesystem::is_directory(dir.Path(name)))
            out[name] = "<folder>";
        else if (std::filesystem::exists(dir.Path(name)))
            out[name] = ReadAll(dir.Path(name));
    return out;
}

std::vector<SaveItem> ItemsFor(const TempDir& dir, const Scenario& s)
{
    std::vector<SaveItem> items;
    for (const char* name : kNames) {
        const auto in = s.after.find(name);
        if (in != s.after.end()) {
            const std::string bytes = in->second;
            items.push_back({dir.Path(name), [bytes](ByteSink& sink) {
                                 sink.Write(bytes.data(), bytes.size() / 2);
                                 sink.Write(bytes.data() + bytes.size() / 2, bytes.size() - bytes.size() / 2);
                             }});
        } else if (s.before.count(name)) {
            items.push_back({dir.Path(name), {}});
        }
    }
    return items;
}

// The results (design line + score line) held in the given bytes.
std::set<std::string> ResultsIn(const std::string& bytes)
{
    std::set<std::string> out;
    std::istringstream lines(bytes);
    std::string design, score;
    while (std::getline(lines, design) && std::getline(lines, score))
        out.insert(design + "|" + score);
    return out;
}

// Everything a later start can still find: the destination files, and the
// complete temporaries a recovery record lists.
std::set<std::string> Recoverable(const TempDir& dir)
{
    std::set<std::string> out;
    for (const auto& [name, bytes] : Current(dir))
        for (const std::string& r : ResultsIn(bytes))
            out.insert(r);
    std::istringstream record(ReadAll(dir.Path(kSaveRecordName)));
    for (std::string line; std::getline(record, line);)
        if (line.rfind("put\t", 0) == 0) {
            // put TARGET TEMPORARY BEFORE: the temporary lies beside its target.
            const size_t name = line.find('\t', 4) + 1;
            const std::string temp = line.substr(name, line.find('\t', name) - name);
            if (std::filesystem::exists(dir.Path(temp)))
                for (const std::string& r : ResultsIn(ReadAll(dir.Path(temp))))
                    out.insert(r);
        }
    return out;
}

std::set<std::string> SortedWords(const std::string& text)
{
    std::set<std::string> out;
    std::istringstream words(text);
    for (std::string w; words >> w;)
        out.insert(w);
    return out;
}

// Runs the save in a child process that ends itself at the nth fault point;
// true when the child got that far (false: the save finished before it).
bool SaveKilledAt(const std::vector<SaveItem>& items, int n)
{
    return testing::SaveKilledWhere(items, {std::nullopt, "", "", n});
}

TEST(SaveAsWhole, PutsEveryFileInPlaceAndLeavesNothingElse)
{
    for (const Scenario& s : kScenarios) {
        SCOPED_TRACE(s.name);
        TempDir dir;
        Lay(dir, s.before);
        SaveAsWhole(ItemsFor(dir, s), nullptr);
        EXPECT_EQ(Current(dir), s.after);
        std::string names;
        for (const auto& [name, bytes] : s.after)
            names += name + " ";
        EXPECT_EQ(SortedWords(testing::Listing(dir.Root())), SortedWords(names));
        EXPECT_EQ(RecoverInterruptedSave(dir.Root().string()), "");
    }
}

// Every step of the save failing in turn, for each file: open, part-way,
// flush, close, second name, rename, deletion, and the recovery record.
TEST(SaveAsWhole, AFailureAtAnyStepChangesNoFileAndSaysNothingWasSaved)
{
    struct Point {
        WriteStep step;
        const char* file; // the path the step works on ends with this
        int nth;
    };
    const Point points[] = {
        {WriteStep::Create, "results.dat", 1},   {WriteStep::Create, "results.txt", 1},
        {WriteStep::Create, "bunker.rst", 1},    {WriteStep::Write, "results.dat", 1},
        {WriteStep::Write, "results.txt", 2},    {WriteStep::Write, "bunker.rst", 2},
        {WriteStep::Sync, "results.dat", 1},     {WriteStep::Sync, "bunker.rst", 1},
        {WriteStep::Close, "results.txt", 1},    {WriteStep::Rename, "results.dat", 1},
        {WriteStep::Rename, "results.txt", 1},   {WriteStep::Rename, "bunker.rst", 1},
        {WriteStep::Remove, "results.txt", 1},   {WriteStep::Create, kSaveRecordName, 1},
        {WriteStep::Rename, kSaveRecordName, 1}, {WriteStep::Write, kSaveRecordName, 1},
    };
    int tried = 0;
    for (const Scenario& s : kScenarios)
        for (const Point& p : points) {
            // Only the steps the scenario has: a deletion has no temporary, a write no removal.
            const bool written = s.after.count(p.file) > 0;
            const bool deleted = !written && s.before.count(p.file) > 0;
            const bool record = std::string(p.file) == kSaveRecordName;
            if (!record && (p.step == WriteStep::Remove ? !deleted : !written))
                continue;
            SCOPED_TRACE(std::string(s.name) + ", step " + std::to_string(static_cast<int>(p.step)) + " of " + p.file);
            ++tried;
            TempDir dir;
            Lay(dir, s.before);
            const std::string listing = testing::Listing(dir.Root());
            std::string message;
            {
                FailStep fail(p.step, p.file, ENOSPC, p.nth);
                try {
                    SaveAsWhole(ItemsFor(dir, s), nullptr);
                } catch (const IoError& e) {
                    message = e.what();
                }
            }
            EXPECT_EQ(Current(dir), s.before);
            EXPECT_EQ(testing::Listing(dir.Root()), listing);
            EXPECT_NE(message.find("Kein Speicherplatz mehr auf dem Gerät"), std::string::npos) << message;
            EXPECT_NE(message.find("Es wurde nichts gesichert, alle Dateien sind unverändert."), std::string::npos)
                << message;
            if (!record) {
                EXPECT_NE(message.find(std::string("Datei '") + dir.Path(p.file) + "'"), std::string::npos) << message;
            }
        }
    std::printf("failure points tried: %d\n", tried);
    EXPECT_GE(tried, 20);
}

TEST(SaveAsWhole, AFolderWhereAFileGoesRefusesBeforeWriting)
{
    TempDir dir;
    const Scenario& s = kScenarios[0];
    Lay(dir, s.before);
    std::filesystem::remove(dir.Path("bunker.rst"));
    std::filesystem::create_directory(dir.Path("bunker.rst"));
    const State before = Current(dir);
    const std::string listing = testing::Listing(dir.Root());
    try {
        SaveAsWhole(ItemsFor(dir, s), nullptr);
        ADD_FAILURE() << "no error";
    } catch (const IoError& e) {
        EXPECT_EQ(std::string(e.what()), "Datei '" + dir.Path("bunker.rst") +
                                             "' kann nicht geschrieben werden: Ist ein Verzeichnis.\r\nEs wurde "
                                             "nichts gesichert, alle Dateien sind unverändert.");
    }
    EXPECT_EQ(Current(dir), before);
    EXPECT_EQ(testing::Listing(dir.Root()), listing);
}

// A file the results were read from changed while the new files were
// written (a mapped file cut short): the save stops as a change on disk, and
// says once that nothing was saved.
TEST(SaveAsWhole, AChangeOnDiskFoundWhileWritingStopsTheSaveAsSuch)
{
    TempDir dir;
    const std::string path = dir.Write("results.dat", "a\r\n1.000000 (0.1 Mpts)\r\n");
    const std::string message = ChangedOnDiskMessage(path);
    try {
        SaveAsWhole({{path, [&](ByteSink&) { throw ChangedOnDiskError(message); }}}, nullptr);
        ADD_FAILURE() << "no error";
    } catch (const ChangedOnDiskError& e) {
        EXPECT_EQ(std::string(e.what()), message);
    } catch (const IoError& e) {
        ADD_FAILURE() << "not as a change on disk: " << e.what();
    }
    EXPECT_EQ(ReadAll(path), "a\r\n1.000000 (0.1 Mpts)\r\n");
    EXPECT_EQ(testing::Listing(dir.Root()), "results.dat");
}

// Without second names for the old files (a file system without hard links)
// a failure after the first rename cannot go back: the record stays and the
// next start finishes the save.
TEST(SaveAsWhole, ARenameThatFailsWithoutAWayBackIsFinishedByTheNextStart)
{
    TempDir dir;
    const Scenario& s = kScenarios[0];
    Lay(dir, s.before);
    std::string message;
    {
        int renames = 0;
        SetFaultHook([&](const FaultPoint& p) {
            if (p.step == WriteStep::Link)
                return EPERM;
            if (p.step == WriteStep::Rename && p.path.find(kSaveRecordName) == std::string::npos && ++renames == 2)
                return EIO;
            return 0;
        });
        try {
            SaveAsWhole(ItemsFor(dir, s), nullptr);
        } catch (const IoError& e) {
            message = e.what();
        }
        SetFaultHook({});
    }
    EXPECT_NE(message.find("der nächste Start von Kalvimo führt die Sicherung zu Ende"), std::string::npos) << message;
    const std::set<std::string> all = [&] {
        std::set<std::string> r;
        for (const auto& [n, b] : s.before)
            for (const std::string& x : ResultsIn(b))
                r.insert(x);
        return r;
    }();
    const std::set<std::string> found = Recoverable(dir);
    for (const std::string& r : all)
        EXPECT_TRUE(found.count(r)) << r;
    const std::string recovered = RecoverInterruptedSave(dir.Root().string());
    EXPECT_NE(recovered.find("wurde unterbrochen und ist jetzt zu Ende geführt"), std::string::npos) << recovered;
    EXPECT_EQ(Current(dir), s.after);
    EXPECT_EQ(testing::Listing(dir.Root()), "bunker.rst results.dat results.txt");
}

// The save killed at every fault point in turn, in a child process.
TEST(SaveAsWhole, KilledAtAnyMomentNoResultIsLostAndTheNextStartRepairs)
{
    int total = 0;
    for (const Scenario& s : kScenarios) {
        SCOPED_TRACE(s.name);
        int points = 0, endedBefore = 0, endedAfter = 0;
        for (int n = 1;; ++n) {
            TempDir dir;
            Lay(dir, s.before);
            const std::vector<SaveItem> items = ItemsFor(dir, s);
            if (!SaveKilledAt(items, n)) {
                EXPECT_EQ(Current(dir), s.after); // got through: the save is complete
                break;
            }
            SCOPED_TRACE("killed at point " + std::to_string(n));
            ++points;
            // Every result of the state before is in a file; once the record
            // is in place, every result of the state after is too.
            const std::set<std::string> found = Recoverable(dir);
            const bool recorded = std::filesystem::exists(dir.Path(kSaveRecordName));
            for (const State* state : {&s.before, &s.after})
                for (const auto& [name, bytes] : *state)
                    for (const std::string& r : ResultsIn(bytes))
                        if (state == &s.before || recorded) {
                            EXPECT_TRUE(found.count(r)) << r << (recorded ? " (record in place)" : "");
                        }

            const bool leftovers = SortedWords(testing::Listing(dir.Root())).size() != Current(dir).size();
            const std::string message = RecoverInterruptedSave(dir.Root().string());
            EXPECT_EQ(!message.empty(), leftovers) << message;
            const State now = Current(dir);
            EXPECT_TRUE(now == s.before || now == s.after);
            endedBefore += now == s.before;
            endedAfter += now == s.after;
            // Nothing but the result files is left.
            std::string names;
            for (const auto& [name, bytes] : now)
                names += (names.empty() ? "" : " ") + name;
            EXPECT_EQ(SortedWords(testing::Listing(dir.Root())), SortedWords(names));
            EXPECT_EQ(RecoverInterruptedSave(dir.Root().string()), ""); // nothing left to do
        }
        std::printf("%s: killed at %d points, recovered to the state before %d times, after %d times\n", s.name, points,
                    endedBefore, endedAfter);
        EXPECT_GT(endedBefore, 0);
        EXPECT_GT(endedAfter, 0);
        total += points;
    }
    EXPECT_GE(total, 30);
}

TEST(RecoverInterruptedSave, AFileChangedMeanwhileIsNotReplaced)
{
    TempDir dir;
    const Scenario& s = kScenarios[0];
    Lay(dir, s.before);
    // Killed just after the recovery record is in place.
    ASSERT_TRUE(testing::SaveKilledWhere(ItemsFor(dir, s), {WriteStep::Rename, "", kSaveRecordName, 1}));
    ASSERT_TRUE(std::filesystem::exists(dir.Path(kSaveRecordName)));
    // The client appends to results.txt before the next start; a file rescued
    // by an earlier recovery stands beside it.
    dir.Write("results.txt", Results("txt", 1, 4));
    dir.Write("results.txt.gesichert", "rescued before\r\n");
    const std::string message = RecoverInterruptedSave(dir.Root().string());
    EXPECT_NE(message.find("Inzwischen von einem anderen Programm geändert und daher nicht ersetzt: results.txt "
                           "(gesichert als results.txt.gesichert-2)."),
              std::string::npos)
        << message;
    EXPECT_EQ(ReadAll(dir.Path("results.txt")), Results("txt", 1, 4));
    EXPECT_EQ(ReadAll(dir.Path("results.txt.gesichert")), "rescued before\r\n");
    EXPECT_EQ(ReadAll(dir.Path("results.txt.gesichert-2")), s.after.at("results.txt"));
    EXPECT_EQ(ReadAll(dir.Path("bunker.rst")), s.after.at("bunker.rst"));
    EXPECT_EQ(ReadAll(dir.Path("results.dat")), s.after.at("results.dat"));
}

// A save into a folder where an interrupted one left its record finishes
// that one first and says so, then saves.
TEST(SaveAsWhole, FinishesAnEarlierInterruptedSaveFirst)
{
    struct Messages : Host {
        void ShowMessage(const std::string& text) override { shown.push_back(text); }
        std::vector<std::string> shown;
    } host;
    TempDir dir;
    const Scenario& s = kScenarios[0];
    Lay(dir, s.before);
    int n = 1;
    for (; n < 100 && !std::filesystem::exists(dir.Path(kSaveRecordName)); ++n) {
        Lay(dir, s.before);
        ASSERT_TRUE(SaveKilledAt(ItemsFor(dir, s), n));
    }
    ASSERT_TRUE(std::filesystem::exists(dir.Path(kSaveRecordName)));
    const std::string later = Results("dat", 1, 9);
    SaveAsWhole({{dir.Path("results.dat"), [&](ByteSink& sink) { sink.Write(later.data(), later.size()); }}}, &host);
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_NE(host.shown[0].find("wurde unterbrochen und ist jetzt zu Ende geführt"), std::string::npos)
        << host.shown[0];
    State expected = s.after;
    expected["results.dat"] = later;
    EXPECT_EQ(Current(dir), expected);
    EXPECT_EQ(testing::Listing(dir.Root()), "bunker.rst results.dat results.txt");
}

TEST(RecoverInterruptedSave, StaleTemporariesWithoutARecordAreRemoved)
{
    TempDir dir;
    dir.Write("results.txt", "old\r\n");
    dir.Write(".results.txt.kalvimo-abc123", "half");
    dir.Write("notes.txt", "mine");
    const std::string message = RecoverInterruptedSave(dir.Root().string());
    EXPECT_NE(message.find("wurde abgebrochen, bevor eine Datei ersetzt war"), std::string::npos) << message;
    EXPECT_EQ(testing::Listing(dir.Root()), "notes.txt results.txt");
    EXPECT_EQ(RecoverInterruptedSave(dir.Root().string()), "");
    EXPECT_EQ(RecoverInterruptedSave(dir.Path("missing")), "");
}

} // namespace
} // namespace kalvimo
