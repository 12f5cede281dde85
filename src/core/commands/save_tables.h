#pragma once
// "Daten sichern": the ticked tables saved as a whole into the destination
// folder, under that folder's lock, after the checks of the save plan and of
// the files it would replace.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/commands/outcome.h"
#include "core/platform/platform.h"
#include "core/storage/save_plan.h"
#include "core/storage/seen_files.h"
#include "core/storage/table_files.h"

namespace kalvimo {

// How long a save (or the start's look for an interrupted save) waits for
// another Kalvimo in its destination folder.
constexpr int kDestinationLockWaitMilliseconds = 5000;

// The lock of a destination folder for one save, or for the start's look
// for an interrupted save there. The working folder's lock is the program's
// own from its start, so a destination that is the working folder needs no
// second one; nor does a folder that does not exist, which holds nothing.
class DestinationLock {
public:
    explicit DestinationLock(const std::string& folder);
    ~DestinationLock();
    DestinationLock(const DestinationLock&) = delete;
    DestinationLock& operator=(const DestinationLock&) = delete;

    // Takes the lock, trying for up to milliseconds while another Kalvimo
    // holds it, with whileWaiting called meanwhile. Taken when none is needed.
    platform::LockOutcome Take(int milliseconds, const std::function<void()>& whileWaiting);

private:
    std::string folder_;
    bool needed_ = false;
    int handle_ = -1;
};

// The refusal while another Kalvimo works in the folder (as the user reads it).
std::string BusyFolderText(const std::string& folder);
// The message when the folder can have no lock.
std::string NoDestinationLockText(const std::string& folder);

struct SaveInputs {
    std::string sourceDir, destDir; // as the settings give them
    std::string destShown;          // the destination folder as the user reads it
    std::array<bool, kFileTableCount> ticked{};
    std::function<void()> whileWaiting;          // while the lock is waited for
    std::function<bool(const std::string&)> ask; // the question of a copy into another folder; true: Ja
    std::function<void(TableId)> onWriting;      // a table's file is about to be written
};

struct SaveOutcome {
    std::optional<Notice> refusal; // nothing was saved (an error box)
    bool declined = false;         // the question was answered "Nein": nothing was saved
    std::vector<std::string> done; // what each file written or deleted had done to it
};

// PlanSave over the ticked rows; its refusal; the destination folder's
// lock (a refusal while another Kalvimo holds it, a message through host
// when there can be none); CheckReplacedFiles (refused or asked); then
// SaveAsWhole, whose ChangedOnDiskError is a refusal. A finished save ends
// the links of the tables saved together, adds the destination file to each
// written table's files and leaves the ticked tables not unsaved.
SaveOutcome SaveTables(ResultStore& store, const SaveInputs& inputs, RunState& records, Host* host);

} // namespace kalvimo
