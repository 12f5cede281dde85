// stats, rank, dedupe and top1k: the work of the sort commands, "Löschen"
// (RemoveAllDups) and "Top1k sichern" (PrepareTop1k) on one file.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/args.h"
#include "cli/commands.h"
#include "cli/session.h"
#include "cli/stats_output.h"
#include "core/commands/remove_duplicates.h"
#include "core/commands/write_top1k.h"
#include "core/numbers/convert.h"
#include "core/ranking/rank_table.h"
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

// The file at path gets the first n results of the table ranked by key; the
// ranking runs while the file is written.
SaveItem RankedFile(const std::string& path, ResultStore& store, FileTable& table, SortKey key, Host* host)
{
    return {path, [&store, &table, key, host](ByteSink& sink) {
                const int32_t count = table.Figures.Count;
                RankTableAndWrite(store, table.Table, count, key, count, sink, host);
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
        const TableId id = TableFor(path);
        const Figures f = session.Figures(path, id);
        const int32_t capacity = session.Table(id).Table.Capacity();
        if (f.Count > capacity)
            session.Host().ShowMessage(path + " hat " + IntToStr(f.Count) +
                                       " Results; die Tabelle des Fensters fasst nur " + IntToStr(capacity) + ".");
        output.Add(path, f.Count, f.Best, f.Points);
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
    FileTable& t = session.Load(io.file, TableFor(io.file));
    const SortKey key = by == "percent" ? SortKey::Percent : SortKey::Points;
    session.Save({RankedFile(io.out, session.Store(), t, key, &session.Host())}, "Sortiere " + io.file);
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
    session.Load(io.file, TableId::Dat);
    const DedupeOutcome outcome = RemoveAllDups(
        session.Store(), io.out, dupPath, &session.Seen(), &session.Host(), [&](DedupeStep step, int32_t dups) {
            session.Host().Begin(step == DedupeStep::Ranking
                                     ? "Sortiere " + io.file
                                     : "Entferne Dups aus " + io.file + " (" + IntToStr(dups) + " übrig)");
        });
    session.Save(outcome.files, {}, {dupPath});
    std::printf("%s\n", IntToStr(outcome.removed).c_str());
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
    session.Load(io.file, TableId::Dat);
    const Top1kOutcome outcome = PrepareTop1k(session.Store(), io.out, Top1kRanking::WhileWriting, &session.Host());
    if (outcome.refusal)
        throw Failure(outcome.refusal->text);
    session.Save({outcome.file}, "Sortiere " + io.file);
    return 0;
}

} // namespace cli
