#pragma once
// How kalvimo-cli puts its files on disk: every file of one command is
// written completely beside its destination first, and the destinations are
// replaced only when all are complete. A file this run read is replaced only
// while it is still what was read.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "results/writer.h"

namespace cli {

// What this run saw of a file when it read it.
struct FileStamp {
    bool exists = false;
    uintmax_t size = 0;
    int64_t modified = 0; // nanoseconds since the epoch
};

FileStamp StampOf(const std::string& path);

// Throws kalvimo::IoError naming the file when it no longer matches what was
// seen (also when it was missing then and exists now).
void CheckUnchanged(const std::string& path, const FileStamp& seen);

struct OutputFile {
    std::string path;
    std::function<void(kalvimo::ByteSink&)> produce;
};

// Writes all files as one save: a failure before the files are put in place
// changes none of them and leaves no temporary file. Throws kalvimo::IoError.
void WriteAsWhole(const std::vector<OutputFile>& files);

} // namespace cli
