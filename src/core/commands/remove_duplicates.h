#pragma once
// Removing the duplicates of results.dat: one round of at most 250 ("Löschen"),
// or every round at once (kalvimo-cli dedupe). The removed results are
// appended to the duplicates file (results.dup).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/commands/outcome.h"
#include "core/storage/append_results.h"

namespace kalvimo {

class SeenFiles;

inline constexpr const char* kNoDupsMessage =
    "Dups können nur entfernt werden, wenn für die results.dat gilt:\r\n\r\n  1. eingelesen\r\n  2. sortiert\r\n"
    "  3. ausgewählt\r\n\r\nund außerdem müssen auch Dups existieren ...";

struct DupRoundOutcome {
    std::optional<Notice> refusal; // nothing was done
    int32_t removed = 0;
    int64_t appended = 0; // results appended to the duplicates file
    int64_t held = 0;     // results in it after that
    std::string done;     // the status line (AppendedText)
};

// The refusal of "Löschen" without a ticked results.dat with duplicates found.
std::optional<Notice> CheckDupRound(const ResultStore& store, bool datTicked);

// CheckDupRound, then one round of RemoveDuplicatesRound on results.dat (datTicked: its box is
// ticked), whose removed results are appended to dupPath, saved as a whole
// on their own before the table changes. Refused without a ticked
// results.dat with duplicates found. Dat ends ranked by points and unsaved.
// host receives the ranking's progress. Throws what the round and the
// append throw, with Dat's state as it was.
DupRoundOutcome RemoveOneDupRound(ResultStore& store, bool datTicked, const std::string& dupPath, Host* host);

enum class DedupeStep { Ranking, Removing };

struct DedupeOutcome {
    int64_t removed = 0;
    // The files of the one save: out with the results left, the duplicates
    // file with the removed ones appended when there are any (or when it is
    // not there yet). They write from the store as it stands then.
    std::vector<SaveItem> files;
};

// kalvimo-cli dedupe: ranks Dat by points, scans it and removes every round
// at once (RemoveAllDuplicates), with the removed results held in a table
// of their own until the save writes them behind the duplicates file's
// bytes (seen remembers that file right before it is copied). onStep (may
// be empty) hears each step begin; Removing with the duplicates found.
DedupeOutcome RemoveAllDups(ResultStore& store, const std::string& outPath, const std::string& dupPath, SeenFiles* seen,
                            Host* host, const std::function<void(DedupeStep, int32_t)>& onStep);

} // namespace kalvimo
