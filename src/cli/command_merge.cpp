// merge: the results of several machines' folders, or of several files, in
// one file, each result once.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cli/args.h"
#include "cli/commands.h"
#include "cli/session.h"
#include "core/errors.h"
#include "core/commands/merge_folder.h"
#include "core/numbers/convert.h"
#include "core/platform/platform.h"
#include "core/results/merge.h"
#include "core/results/reader.h"
#include "core/results/writer.h"
#include "core/storage/save_set.h"

using namespace kalvimo;

namespace cli {

namespace {

constexpr ResultFileKind kKinds[] = {ResultFileKind::Dat, ResultFileKind::Txt, ResultFileKind::Bunker};

TableId TableOf(ResultFileKind kind)
{
    switch (kind) {
    case ResultFileKind::Txt: return TableId::Txt;
    case ResultFileKind::Bunker: return TableId::Bunker;
    default: return TableId::Dat;
    }
}

std::string BaseName(const std::string& path) { return platform::Utf8Of(platform::PathOf(path).filename()); }

// The full path of the folder a file is in, to tell folders apart.
std::string FolderOf(const std::string& path)
{
    const std::filesystem::path folder = platform::PathOf(path).parent_path();
    std::error_code ignored;
    const std::filesystem::path full = std::filesystem::weakly_canonical(folder.empty() ? "." : folder, ignored);
    return platform::Utf8Of(full.empty() ? folder : full);
}

void RequireFolder(const std::string& folder)
{
    const platform::FileStatus status = platform::StatusOf(folder);
    if (!status.exists)
        throw Failure("Der Ordner '" + folder + "' ist nicht da.");
    if (!status.directory)
        throw Failure("'" + folder + "' ist kein Ordner.");
}

// The words after the command without --dry-run (which is looked for up to
// a "--"), and whether it was there.
struct Call {
    Args args;
    bool dryRun = false;
};

Call ParseCall(int argc, char** argv, int first)
{
    Call call;
    std::vector<char*> rest;
    bool optionsEnded = false;
    for (int i = first; i < argc; ++i) {
        optionsEnded = optionsEnded || !std::strcmp(argv[i], "--");
        if (!optionsEnded && !std::strcmp(argv[i], "--dry-run")) {
            if (call.dryRun)
                throw UsageError("--dry-run ist doppelt angegeben");
            call.dryRun = true;
            continue;
        }
        rest.push_back(argv[i]);
    }
    call.args = ParseArgs(static_cast<int>(rest.size()), rest.data(), 0, {"--into", "-o"});
    RefuseStandardStreams(call.args, "merge");
    return call;
}

// The work of one run: the session, the folders whose interrupted saves
// are finished, and the lines to print.
class Merging {
public:
    explicit Merging(bool dryRun) : dryRun_(dryRun) {}

    Session& Run() { return session_; }
    bool DryRun() const { return dryRun_; }

    // The folder lock of every file, unless nothing is to be written.
    void Lock(const std::vector<std::string>& paths)
    {
        if (!dryRun_)
            session_.LockFoldersOf(paths);
    }

    // Session::Load has read path: under the lock it has also finished an
    // interrupted save in its folder; a dry run names one that waits there.
    void Loaded(const std::string& path)
    {
        if (dryRun_)
            LookAtFolderOf(path);
        else
            looked_.insert(FolderOf(path));
    }

    // Merges the file at path into the table of kind. An interrupted save in
    // its folder is finished first (under the folder's lock), or, for a dry
    // run, named; a refusal names the file as given.
    MergeOutcome Merge(ResultFileKind kind, const std::string& path)
    {
        LookAtFolderOf(path);
        session_.Host().Begin("Füge " + path + " hinzu");
        MergeOutcome outcome;
        try {
            outcome = MergeResultFileInto(session_.Store(), kind, path, &session_.Host());
        } catch (const Error& e) {
            const std::string text = e.what();
            if (text.find(path) != std::string::npos)
                throw;
            throw Error(e.Kind(), path + ": " + text);
        }
        session_.Host().End();
        return outcome;
    }

    void Line(const std::string& name, int64_t added, int64_t skipped)
    {
        lines_ += name + "\t" + IntToStr(added) + "\t" + IntToStr(skipped) + "\n";
    }
    void Print() const { std::fputs(lines_.c_str(), stdout); }

    // The file of the table of kind, written as a whole with the others.
    SaveItem TableFile(const std::string& path, ResultFileKind kind)
    {
        const FileTable& t = session_.Table(TableOf(kind));
        Host* host = &session_.Host();
        return {path, [&table = t.Table, count = t.Figures.Count, host](ByteSink& sink) {
                    WriteResults(table, count, sink, host);
                }};
    }

private:
    void LookAtFolderOf(const std::string& path)
    {
        const std::string folder = FolderOf(path);
        if (!looked_.insert(folder).second)
            return;
        if (!dryRun_) {
            const std::string message = RecoverInterruptedSave(folder);
            if (!message.empty())
                session_.Host().ShowMessage(message);
        } else if (InterruptedSaveWaits(folder)) {
            session_.Host().ShowMessage("Im Ordner '" + folder +
                                        "' wartet eine unterbrochene Sicherung (.kalvimo-save); der nächste "
                                        "schreibende Befehl von kalvimo-cli oder der Start von Kalvimo führt sie zu "
                                        "Ende.");
        }
    }

    Session session_;
    bool dryRun_;
    std::set<std::string> looked_;
    std::string lines_;
};

// Merges the file of kind of every folder, in their order, into its table
// and prints the line of that file; whether the table changed.
bool MergeFromFolders(Merging& merging, ResultFileKind kind, const std::vector<std::string>& folders)
{
    int64_t added = 0;
    int64_t skipped = 0;
    for (const std::string& folder : folders) {
        const std::optional<std::string> path = MergedFileIn(folder, kind);
        if (!path)
            continue; // this machine keeps no such file
        const MergeOutcome outcome = merging.Merge(kind, *path);
        added += outcome.Added;
        skipped += outcome.Skipped;
    }
    merging.Line(NameOfKind(kind), added, skipped);
    return added > 0;
}

// merge [--into DIR] DIR...: each of the three files of every DIR into that of --into.
int MergeFolders(const Call& call)
{
    const std::vector<std::string>& folders = call.args.words;
    if (folders.empty())
        throw UsageError("kein Ordner angegeben");
    const auto intoValue = call.args.values.find("--into");
    const std::string into = intoValue == call.args.values.end() ? std::string() : intoValue->second;
    for (const std::string& folder : folders)
        RequireFolder(folder);
    if (!into.empty())
        RequireFolder(into);

    Merging merging(call.dryRun);
    Session& session = merging.Run();
    std::vector<std::string> files;
    for (const ResultFileKind kind : kKinds) {
        files.push_back(ResultFileInFolder(into, kind));
        for (const std::string& folder : folders)
            files.push_back(ResultFileInFolder(folder, kind));
    }
    merging.Lock(files);
    // The tables as the files of --into hold them (empty for a missing one).
    for (const ResultFileKind kind : kKinds) {
        const std::string target = ResultFileInFolder(into, kind);
        session.Load(target, TableOf(kind), true);
        merging.Loaded(target);
    }

    std::vector<SaveItem> changed;
    for (const ResultFileKind kind : kKinds)
        if (MergeFromFolders(merging, kind, folders))
            changed.push_back(merging.TableFile(ResultFileInFolder(into, kind), kind));
    if (!call.dryRun && !changed.empty())
        session.Save(changed);
    merging.Print();
    return 0;
}

// merge -o OUT FILE...: OUT gets the first file's results, then the new ones of the others.
int MergeFiles(const Call& call)
{
    const std::vector<std::string>& files = call.args.words;
    if (call.args.values.count("--into"))
        throw UsageError("--into und -o gehen nicht zusammen: --into nimmt Ordner, -o Dateien");
    if (files.empty())
        throw UsageError("keine Datei angegeben");
    const std::string& out = call.args.Required("-o");
    const ResultFileKind kind = KindOfResultFile(out);
    for (const std::string& file : files)
        if (KindOfResultFile(file) != kind)
            throw UsageError(OtherKindMessage(file, kind));

    Merging merging(call.dryRun);
    Session& session = merging.Run();
    std::vector<std::string> paths = files;
    paths.push_back(out);
    merging.Lock(paths);
    const std::string& first = files.front();
    const FileTable& t = session.Load(first, TableOf(kind));
    merging.Loaded(first);
    // Its last line belongs to no result: the file is refused as every other one is.
    if (const int64_t lines = session.Seen().LoneLastLine(first)) {
        const std::string text = OddLineCountMessage(BaseName(first), lines);
        throw FormatError(first == BaseName(first) ? text : first + ": " + text);
    }
    merging.Line(first, t.Figures.Count, 0);

    bool added = false;
    for (size_t k = 1; k < files.size(); ++k) {
        // OUT among them is replaced only as it was when it was read.
        if (SameFile(files[k], out))
            session.Seen().RememberBeforeRead(files[k]);
        const MergeOutcome outcome = merging.Merge(kind, files[k]);
        added = added || outcome.Changed();
        merging.Line(files[k], outcome.Added, outcome.Skipped);
    }
    if (!call.dryRun && (added || !SameFile(first, out)))
        session.Save({merging.TableFile(out, kind)});
    merging.Print();
    return 0;
}

} // namespace

int Merge(int argc, char** argv, int first)
{
    const Call call = ParseCall(argc, argv, first);
    return call.args.values.count("-o") ? MergeFiles(call) : MergeFolders(call);
}

} // namespace cli
