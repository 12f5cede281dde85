#pragma once
// Adding the results of another machine's folder to a table: the main
// window's row takes the file of its own name from a folder the user picks;
// kalvimo-cli merge --into takes each file of every folder named.
#include <optional>
#include <string>

#include "core/commands/outcome.h"
#include "core/results/merge.h"

namespace kalvimo {

// The file of kind in folder (as given; "" is the working folder, which
// gives the bare name).
std::string ResultFileInFolder(const std::string& folder, ResultFileKind kind);

// The file of kind in folder, when the folder has one: any name there, also
// a link or a folder of that name (the merge refuses anything but a regular
// file with the reader's message). Nothing when it has none: that machine
// keeps no such file.
std::optional<std::string> MergedFileIn(const std::string& folder, ResultFileKind kind);

// The refusal of a merge into the table of id before a folder is chosen:
// the table must stand for its file in the source folder (read there by
// "Daten lesen", or a read found none there), as the upload set builder asks
// it before pouring. A merge into a table that was never read would later be
// dropped by "Daten lesen" or refused by the save's check of unread files.
std::optional<Notice> CheckMergeInto(const RunState& run, TableId id);

struct FolderMergeOutcome {
    std::optional<Notice> refusal; // nothing has changed
    MergeOutcome merged;
    std::string done; // "12 Results hinzugefügt, 3 waren schon da."
};

// Merges the file of the table's name in folder (as picked, with or without
// a separator at its end) into the table of id (MergeResultFileInto): the
// table is then unranked and unsaved when anything was added, its figures
// those of the merged table. Refused, with nothing changed:
// - CheckMergeInto;
// - the source folder (its file is the table's own, which "Daten lesen"
//   reads again) and the destination folder (the save replaces its file):
//   a merge only reads the files of another folder, and nothing of the run
//   ever writes them;
// - a folder with an interrupted save (.kalvimo-save): its files may not be
//   what that save left, and only a writing Kalvimo there finishes it;
// - a folder without the file;
// - whatever MergeResultFileInto refuses, with its message in an error box.
FolderMergeOutcome MergeFolderIntoTable(ResultStore& store, TableId id, const std::string& folder, const RunState& run,
                                        Host* host);

// "12 Results hinzugefügt, 3 waren schon da.", singular for 1.
std::string MergedText(const MergeOutcome& merged);

} // namespace kalvimo
