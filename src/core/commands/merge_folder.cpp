#include "core/commands/merge_folder.h"

#include "core/errors.h"
#include "core/numbers/convert.h"
#include "core/platform/platform.h"
#include "core/storage/save_set.h"
#include "core/storage/table_files.h"

namespace kalvimo {

namespace {

const char* const kNothingAdded = " Es wurde nichts hinzugefügt.";

ResultFileKind KindOfTable(TableId id)
{
    switch (id) {
    case TableId::Txt: return ResultFileKind::Txt;
    case TableId::Bunker: return ResultFileKind::Bunker;
    default: return ResultFileKind::Dat;
    }
}

// A folder as the settings give one: a prefix put right before a file name.
std::string AsPrefix(const std::string& folder)
{
    return folder.empty() || platform::IsSeparator(folder.back()) ? folder : folder + platform::kSeparator;
}

// Why a merge from folder is refused before its file is read; empty when it may go ahead.
std::string FolderRefusal(const std::string& folder, const char* name, const RunState& run)
{
    const std::string shown = "'" + folder + "'";
    const std::string prefix = AsPrefix(folder);
    if (SameFolder(prefix, run.Settings.SourceDir))
        return shown + " ist der Quellordner, seine " + name +
               " die der Zeile selbst: Hinzugefügt wird aus einem anderen Ordner." + kNothingAdded;
    if (SameFolder(prefix, run.Settings.DestDir))
        return shown + " ist der Zielordner, dessen " + name +
               " „Daten sichern“ ersetzt: Hinzugefügt wird aus einem anderen Ordner." + kNothingAdded;
    if (InterruptedSaveWaits(folder))
        return "Im Ordner " + shown +
               " wartet eine unterbrochene Sicherung (.kalvimo-save), seine Dateien sind vielleicht nicht die, die "
               "sie hinterlässt. Der Start von Kalvimo dort oder der nächste schreibende Befehl von kalvimo-cli dort "
               "führt sie zu Ende." +
               kNothingAdded;
    return {};
}

} // namespace

std::string ResultFileInFolder(const std::string& folder, ResultFileKind kind)
{
    const char* name = NameOfKind(kind);
    return folder.empty() ? std::string(name) : platform::Utf8Of(platform::PathOf(folder) / name);
}

std::optional<std::string> MergedFileIn(const std::string& folder, ResultFileKind kind)
{
    std::string path = ResultFileInFolder(folder, kind);
    if (!platform::LinkStatusOf(path).exists)
        return std::nullopt;
    return path;
}

std::optional<Notice> CheckMergeInto(const RunState& run, TableId id)
{
    const std::string name = NameOfKind(KindOfTable(id));
    if (run.FilesOfTable[static_cast<size_t>(id)].Holds(run.Settings.SourceDir + name))
        return std::nullopt;
    return Notice::Message(name + " ist noch nicht aus dem Quellordner gelesen: Erst „Daten lesen“ mit angekreuzter " +
                           name + ", dann hinzufügen." + kNothingAdded);
}

FolderMergeOutcome MergeFolderIntoTable(ResultStore& store, TableId id, const std::string& folder, const RunState& run,
                                        Host* host)
{
    FolderMergeOutcome outcome;
    if ((outcome.refusal = CheckMergeInto(run, id)))
        return outcome;
    const ResultFileKind kind = KindOfTable(id);
    const char* name = NameOfKind(kind);
    if (const std::string why = FolderRefusal(folder, name, run); !why.empty()) {
        outcome.refusal = Notice::Message(why);
        return outcome;
    }
    const std::optional<std::string> path = MergedFileIn(folder, kind);
    if (!path) {
        outcome.refusal = Notice::Message("In Ordner '" + folder + "' gibt es keine " + name + "." + kNothingAdded);
        return outcome;
    }
    try {
        outcome.merged = MergeResultFileInto(store, kind, *path, host);
    } catch (const Error& e) {
        outcome.refusal = Notice::ErrorBox(e.what());
        return outcome;
    }
    outcome.done = MergedText(outcome.merged);
    return outcome;
}

std::string MergedText(const MergeOutcome& merged)
{
    return IntToStr(merged.Added) + (merged.Added == 1 ? " Result hinzugefügt, " : " Results hinzugefügt, ") +
           IntToStr(merged.Skipped) + (merged.Skipped == 1 ? " war schon da." : " waren schon da.");
}

} // namespace kalvimo
