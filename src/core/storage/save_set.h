#pragma once
// Several files saved as a whole. Every file of one save is first written
// completely beside its destination and flushed to the disk; only when all
// are complete are they put in place, and a failure before that changes no
// file at all. While they are put in place, a recovery record in the
// destination folder lists the complete files, so that a save interrupted
// there (the process killed, the power gone) is finished by the next start.
#include <functional>
#include <string>
#include <vector>

#include "core/host.h"
#include "core/results/writer.h"

namespace kalvimo {

class SeenFiles;

struct SaveItem {
    std::string path;
    // Writes the file's bytes; empty: delete the file if there is one.
    std::function<void(ByteSink&)> produce;
};

// Saves the items as a whole; the recovery record goes into the folder of the
// first item. With seen given, every file to be replaced or deleted must
// still be what this run last saw there (checked before writing and again
// just before the first file is put in place), and what the save leaves is
// remembered in it (a changed file throws ChangedOnDiskError; so does a file
// whose read ended with half a result). Only a regular file or a missing name
// in an existing folder is written (links are followed). What a writer
// appended to an old file after the check is added to the new one, or the
// old file is kept beside it; host is told. Throws IoError naming the failing
// file; unless the message says otherwise, no file has changed.
void SaveAsWhole(const std::vector<SaveItem>& items, Host* host, SeenFiles* seen = nullptr);

// Finishes a save in folder that was interrupted while its files were put in
// place, and removes the unfinished files of a save interrupted before that
// (those of no running Kalvimo, also beside the files that links in folder
// lead to). A record that is not a regular file of this user's that nobody
// else may change, or that names anything but a save's own work, is left
// alone with its files. Returns the message for the user, empty when there
// was nothing to do. The caller holds the folder's lock.
std::string RecoverInterruptedSave(const std::string& folder);

// Whether a recovery record lies in folder (it is not read).
bool InterruptedSaveWaits(const std::string& folder);

// The name of the recovery record in a destination folder.
inline constexpr const char* kSaveRecordName = ".kalvimo-save";

} // namespace kalvimo
