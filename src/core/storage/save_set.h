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

#include "host.h"
#include "results/writer.h"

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
// remembered in it (a changed file throws ChangedOnDiskError). Throws
// IoError naming the failing file; unless the message says otherwise, no
// file has changed.
void SaveAsWhole(const std::vector<SaveItem>& items, Host* host, SeenFiles* seen = nullptr);

// Finishes a save in folder that was interrupted while its files were put in
// place, and removes the unfinished files of a save interrupted before that.
// Returns the message for the user, empty when there was nothing to do.
std::string RecoverInterruptedSave(const std::string& folder);

// The name of the recovery record in a destination folder.
inline constexpr const char* kSaveRecordName = ".kalvimo-save";

} // namespace kalvimo
