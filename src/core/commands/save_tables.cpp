#include "core/commands/save_tables.h"

#include "core/storage/save_set.h"

namespace kalvimo {

namespace {
const char* const kFileNames[kFileTableCount] = {"results.dat", "results.txt", "bunker.rst"};
}

DestinationLock::DestinationLock(const std::string& folder) : folder_(folder.empty() ? "." : folder)
{
    const platform::FileStatus here = platform::StatusOf("."), there = platform::StatusOf(folder_);
    needed_ = there.directory && (there.device != here.device || there.inode != here.inode);
}

DestinationLock::~DestinationLock() { platform::UnlockFile(handle_); }

platform::LockOutcome DestinationLock::Take(int milliseconds, const std::function<void()>& whileWaiting)
{
    if (!needed_ || handle_ >= 0)
        return platform::LockOutcome::Taken;
    return platform::LockFolderWithin(folder_, milliseconds, handle_, whileWaiting);
}

std::string BusyFolderText(const std::string& folder)
{
    return "Es arbeitet gerade ein anderes Kalvimo (Fenster oder kalvimo-cli) im Ordner " + folder;
}

std::string NoDestinationLockText(const std::string& folder)
{
    return "Kalvimo kann im Ordner " + folder +
           " keine Sperre anlegen, weder dort noch im Laufzeitordner des Benutzers; ein anderes Kalvimo dort wird "
           "beim Sichern nicht erkannt.";
}

SaveOutcome SaveTables(ResultStore& store, const SaveInputs& inputs, RunState& records, Host* host)
{
    // The boxes are looked at once: the files of one save go to disk as a whole.
    std::vector<SaveRow> rows;
    for (size_t at = 0; at < kFileTableCount; ++at)
        rows.push_back(
            {kFileNames[at], inputs.ticked[at], store.File(static_cast<TableId>(at)).Figures, records.ReadThisRun[at]});
    const SavePlan plan = PlanSave(rows, records.SaveLinks);

    SaveOutcome outcome;
    std::vector<SaveItem> items;
    std::vector<FileOfTable> replaced;
    std::vector<HeldTable> held;
    for (size_t at = 0; at < kFileTableCount; ++at) {
        const SaveAction action = plan.actions[at];
        if (action == SaveAction::Leave)
            continue;
        const std::string path = inputs.destDir + rows[at].file;
        replaced.push_back({path, &records.FilesOfTable[at]});
        if (action == SaveAction::Delete) {
            items.push_back({path, {}});
            outcome.done.push_back(rows[at].file + " gelöscht");
            continue;
        }
        const TableId id = static_cast<TableId>(at);
        const FileTable& file = store.File(id);
        held.push_back({&file.Table, file.Figures.Count});
        items.push_back({path, [&inputs, id, item = TableFileItem(path, file, host)](ByteSink& sink) {
                             if (inputs.onWriting)
                                 inputs.onWriting(id);
                             item.produce(sink);
                         }});
        outcome.done.push_back(WrittenText(rows[at].file, file.Figures.Count));
    }
    const auto refuse = [&](const std::string& why) {
        outcome.refusal = Notice::ErrorBox(why);
        outcome.done.clear();
        return outcome;
    };
    if (!plan.refusal.empty())
        return refuse(plan.refusal);

    DestinationLock lock(inputs.destDir);
    const platform::LockOutcome locked = lock.Take(kDestinationLockWaitMilliseconds, inputs.whileWaiting);
    if (locked == platform::LockOutcome::Held)
        return refuse(
            BusyFolderText(inputs.destShown) +
            "; bitte gleich noch einmal sichern.\r\nEs wurde nichts gesichert, alle Dateien sind unverändert.");
    if (locked == platform::LockOutcome::NoLock && host)
        host->ShowMessage(NoDestinationLockText(inputs.destShown));

    const SaveInto into = SameFolder(inputs.sourceDir, inputs.destDir) ? SaveInto::SourceFolder : SaveInto::OtherFolder;
    const ReplaceCheck check = CheckReplacedFiles(replaced, held, into, host);
    if (check.verdict == ReplaceVerdict::Refuse)
        return refuse(check.message);
    if (check.verdict == ReplaceVerdict::Ask && !(inputs.ask && inputs.ask(check.message))) {
        outcome.declined = true;
        outcome.done.clear();
        return outcome;
    }
    try {
        SaveAsWhole(items, host, &records.Seen);
    } catch (const ChangedOnDiskError& changed) {
        return refuse(changed.what());
    }
    records.SaveLinks.SavedTogether(rows);
    for (size_t at = 0; at < kFileTableCount; ++at) {
        if (plan.actions[at] == SaveAction::Write)
            records.FilesOfTable[at].Add(inputs.destDir + rows[at].file);
        if (rows[at].ticked)
            store.File(static_cast<TableId>(at)).Unsaved = false;
    }
    return outcome;
}

} // namespace kalvimo
