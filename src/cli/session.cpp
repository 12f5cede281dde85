#include "session.h"

#include <filesystem>
#include <utility>

#include "errors.h"
#include "platform/platform.h"
#include "results/reader.h"

namespace cli {

namespace {

std::string FullPath(const std::string& path)
{
    std::error_code ignored;
    const std::filesystem::path full = std::filesystem::weakly_canonical(kalvimo::platform::PathOf(path), ignored);
    return full.empty() ? path : kalvimo::platform::Utf8Of(full);
}

std::string BaseName(const std::string& path)
{
    return kalvimo::platform::Utf8Of(kalvimo::platform::PathOf(path).filename());
}

} // namespace

TableKind TableFor(const std::string& path)
{
    const std::string name = BaseName(path);
    if (name == "results.txt")
        return TableKind::Txt;
    if (name == "bunker.rst")
        return TableKind::Bunker;
    return TableKind::Dat;
}

bool SameFile(const std::string& a, const std::string& b) { return FullPath(a) == FullPath(b); }

Session::Session() : store_(std::make_unique<kalvimo::ResultStore>()) {}

Session::~Session()
{
    // Still reachable through this pointer when the program ends.
    static kalvimo::ResultStore* keptUntilExit = nullptr;
    delete keptUntilExit; // a second session of the same run frees the first one's
    keptUntilExit = store_.release();
}

TableRef Session::Table(TableKind kind)
{
    kalvimo::ResultStore& s = *store_;
    switch (kind) {
    case TableKind::Txt: return {s.TxtTable, s.TxtCount, s.TxtBest, s.TxtPoints};
    case TableKind::Bunker: return {s.BunkerTable, s.BunkerCount, s.BunkerBest, s.BunkerPoints};
    default: return {s.DatTable, s.DatCount, s.DatBest, s.DatPoints};
    }
}

TableRef Session::Load(const std::string& path, TableKind kind, bool missingIsEmpty)
{
    const TableRef t = Emptied(path, kind);
    seen_.RememberBeforeRead(path);
    std::error_code ignored;
    if (missingIsEmpty && !std::filesystem::exists(kalvimo::platform::PathOf(path), ignored))
        return t;
    // Straight into the file's table: the windows read into WorkTable and
    // move the entries over, which ends with the same table.
    const kalvimo::ReadOutcome read = Read(path, t, kalvimo::ReadResultFile);
    // A line that belongs to no result may be one the client is writing: the
    // file is then not replaced.
    if (read.OddLineCount())
        seen_.RememberLoneLastLine(path, read.Lines);
    return t;
}

TableRef Session::Figures(const std::string& path, TableKind kind)
{
    const TableRef t = Emptied(path, kind);
    Read(path, t, kalvimo::ReadResultFigures);
    return t;
}

TableRef Session::Emptied(const std::string& path, TableKind kind)
{
    TableRef t = Table(kind);
    t.count = 0;
    t.best = 0.0;
    t.points = 0;
    RecoverFolderOf(path);
    return t;
}

kalvimo::ReadOutcome Session::Read(const std::string& path, const TableRef& t, ReadFunction read)
{
    host_.Begin("Lese " + path);
    kalvimo::ReadOutcome outcome;
    try {
        outcome = read(path, t.table, t.table.Capacity(), t.count, t.points, t.best, &host_);
    } catch (const kalvimo::Error& e) {
        // Every message of a read says which file it is about.
        const std::string text = e.what();
        if (text.find(BaseName(path)) != std::string::npos)
            throw;
        throw kalvimo::Error(e.Kind(), path + ": " + text);
    }
    host_.End();
    return outcome;
}

void Session::RecoverFolderOf(const std::string& path)
{
    const std::string folder = kalvimo::platform::Utf8Of(kalvimo::platform::PathOf(path).parent_path());
    if (!recovered_.insert(FullPath(folder.empty() ? "." : folder)).second)
        return;
    const std::string message = kalvimo::RecoverInterruptedSave(folder);
    if (!message.empty())
        host_.ShowMessage(message);
}

void Session::Save(const std::vector<kalvimo::SaveItem>& files, const std::string& step)
{
    for (const kalvimo::SaveItem& f : files)
        RecoverFolderOf(f.path);
    host_.Begin(step.empty() ? "Schreibe " + files.front().path : step);
    kalvimo::SaveAsWhole(files, &host_, &seen_);
    host_.End();
}

} // namespace cli
