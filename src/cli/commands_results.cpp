// stats, rank, dedupe and top1k: the work of the sort commands, "Löschen" and
// "Top1k sichern" on one file.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/args.h"
#include "cli/commands.h"
#include "core/numbers/convert.h"
#include "core/ranking/duplicates.h"
#include "core/ranking/rank_table.h"
#include "core/ranking/removal.h"
#include "core/results/top1k.h"
#include "core/results/writer.h"
#include "cli/session.h"
#include "cli/stats_output.h"
#include "core/storage/append_results.h"

using namespace kalvimo;

namespace cli {

namespace {

// FILE and -o OUT of a one-file command.
struct InOut {
    std::string file;
    std::string out;
};

InOut OneFileAndOut(const Args& args)
{
    if (args.words.size() != 1)
        throw UsageError(args.words.empty() ? "die Datei fehlt" : "nur eine Datei erwartet");
    return {args.words[0], args.Required("-o")};
}

SaveItem TableFile(const std::string& path, const ResultTable& table, int32_t count, Host* host)
{
    return {path, [&table, count, host](ByteSink& sink) { WriteResults(table, count, sink, host); }};
}

// The file at path gets the first n results of the table ranked by key; the
// ranking runs while the file is written.
SaveItem RankedFile(const std::string& path, ResultStore& store, ResultTable& table, int32_t count, SortKey key,
                    int32_t n, Host* host)
{
    return {path, [&store, &table, count, key, n, host](ByteSink& sink) {
                RankTableAndWrite(store, table, count, key, n, sink, host);
            }};
}

} // namespace

int Stats(int argc, char** argv, int first)
{
    const Args args = ParseArgs(argc, argv, first, {"--format"});
    StatsOutput output(args);
    if (args.words.empty())
        throw UsageError("keine Datei angegeben");
    Session session;
    for (const std::string& path : args.words) {
        const TableRef t = session.Figures(path, TableFor(path));
        if (t.count > t.table.Capacity())
            session.Host().ShowMessage(path + " hat " + IntToStr(t.count) +
                                       " Results; die Tabelle des Fensters fasst nur " + IntToStr(t.table.Capacity()) +
                                       ".");
        output.Add(path, t.count, t.best, t.points);
    }
    std::fputs(output.Text().c_str(), stdout);
    return 0;
}

int Rank(int argc, char** argv, int first)
{
    const Args args = ParseArgs(argc, argv, first, {"--by", "-o"});
    const std::string& by = args.Required("--by");
    if (by != "percent" && by != "points")
        throw UsageError("--by erwartet percent oder points, nicht '" + by + "'");
    const InOut io = OneFileAndOut(args);
    Session session;
    session.LockFoldersOf({io.file, io.out});
    const TableRef t = session.Load(io.file, TableFor(io.file));
    const SortKey key = by == "percent" ? SortKey::Percent : SortKey::Points;
    session.Save({RankedFile(io.out, session.Store(), t.table, t.count, key, t.count, &session.Host())},
                 "Sortiere " + io.file);
    return 0;
}

int Dedupe(int argc, char** argv, int first)
{
    const Args args = ParseArgs(argc, argv, first, {"-o", "--dups"});
    RefuseStandardStreams(args, "dedupe");
    const InOut io = OneFileAndOut(args);
    const std::string& dupPath = args.Required("--dups");
    if (SameFile(dupPath, io.out) || SameFile(dupPath, io.file))
        throw UsageError("DUPFILE muss eine andere Datei sein als FILE und OUT");
    Session session;
    session.LockFoldersOf({io.file, io.out, dupPath});
    ResultStore& s = session.Store();
    session.Load(io.file, TableKind::Dat);
    session.Host().Begin("Sortiere " + io.file);
    RankTable(s, s.DatTable, s.DatCount, SortKey::Points, &session.Host());
    FindDuplicates(s, DupKey::Points);

    // Every round at once; the removed results wait in a table of their own
    // (records only, their lines stay in the file's bytes) and are written
    // straight from it into the dups file by the save.
    session.Host().Begin("Entferne Dups aus " + io.file + " (" + IntToStr(s.DupCount) + " übrig)");
    ResultTable removed(kDatCapacity);
    const int64_t total = RemoveAllDuplicates(s, removed, &session.Host());
    const ResultsAppend dups(
        dupPath, total,
        [&](ByteSink& sink) { WriteResults(removed, static_cast<int32_t>(total), sink, &session.Host()); },
        &session.Seen(), &session.Host());
    std::vector<SaveItem> files{TableFile(io.out, s.DatTable, s.DatCount, &session.Host())};
    if (dups.Needed())
        files.push_back(dups.Item());
    session.Save(files, {}, {dupPath});
    std::printf("%s\n", IntToStr(total).c_str());
    return 0;
}

int Top1k(int argc, char** argv, int first)
{
    const Args args = ParseArgs(argc, argv, first, {"-o"});
    const InOut io = OneFileAndOut(args);
    // The 1000 best over the file itself would leave the others in no file.
    if (io.file != kStandardStream && SameFile(io.file, io.out))
        throw UsageError(
            "OUT muss eine andere Datei sein als FILE (sie hielte sonst nur noch die 1000 besten Results)");
    Session session;
    session.LockFoldersOf({io.file, io.out});
    ResultStore& s = session.Store();
    session.Load(io.file, TableKind::Dat);
    if (s.DatCount < kTop1kCount)
        throw Failure(kTooFewForTop1kMessage);
    // Only the 1000 best are written: the ranking stops once they are in place.
    ResultTable& table = s.DatTable;
    const int32_t count = s.DatCount;
    Host* host = &session.Host();
    session.Save({{io.out,
                   [&s, &table, count, host](ByteSink& sink) {
                       RankFirstAndWrite(s, table, count, SortKey::Percent, kTop1kCount, sink, host);
                   }}},
                 "Sortiere " + io.file);
    return 0;
}

} // namespace cli
