#pragma once
// The result data of one run of kalvimo-cli: the tables the windows use,
// filled from files the way "Daten lesen" fills them, and written back
// through one save that first checks that no file read has changed since.
#include <array>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/results/reader.h"
#include "core/results/result_table.h"
#include "core/storage/save_set.h"
#include "core/storage/seen_files.h"
#include "core/storage/table_files.h"
#include "cli/terminal_host.h"

namespace cli {

// Which of the windows' tables holds a file: results.txt and bunker.rst by
// their names (100000 results each), any other file results.dat's (500000).
kalvimo::TableId TableFor(const std::string& path);

// "-" for a file: standard input to read, or standard output to write.
inline constexpr const char* kStandardStream = "-";

struct Args;
// Refuses "-" anywhere in the call of a command that writes its files back
// in place (UsageError).
void RefuseStandardStreams(const Args& args, const char* command);

class Session {
public:
    Session();
    // Frees the tables too: their lines hold no texts of their own, so even
    // 500000 results are given back in a few milliseconds.
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    kalvimo::ResultStore& Store() { return *store_; }
    TerminalHost& Host() { return host_; }
    // What this run saw of the files it read and wrote.
    kalvimo::SeenFiles& Seen() { return seen_; }
    kalvimo::FileTable& Table(kalvimo::TableId id) { return store_->File(id); }

    // Takes the folder lock (the window's) of every folder that the files at
    // paths are in, and of the folder of the file a link among them names,
    // for the rest of the run: a command that writes calls it for every file
    // it reads or writes before anything else. The folders are locked in the
    // order of their full paths. While another Kalvimo holds one, it waits
    // up to about five seconds (saying so on a terminal), then refuses
    // (Failure) with nothing read or written. A folder that can have no
    // lock at all is named in a warning line, and the work goes on.
    void LockFoldersOf(const std::vector<std::string>& paths);

    // Reads the file at path into the table of id, replacing what it held
    // (ReadFileTable).
    // An error names the file. A missing file is an error unless missingIsEmpty.
    // A save of an earlier run that was interrupted in the file's folder is
    // finished first, when this run holds that folder's lock.
    kalvimo::FileTable& Load(const std::string& path, kalvimo::TableId id, bool missingIsEmpty = false);
    // The figures Load would give the table of id,
    // with the same messages, without keeping the results; also of a file
    // beyond the table's capacity, whose count is then above it (the table's
    // entries are left as they were unless the read fails). Only reads: an
    // interrupted save in the file's folder is left as it is, and a line
    // says that it waits there.
    kalvimo::Figures Figures(const std::string& path, kalvimo::TableId id);

    // Writes the files as one save. A file of this run's reads is replaced
    // only when it is still as it was read. Any other file that holds
    // results is replaced only when each of them is in a table this run
    // read or writes; otherwise the save is refused (Failure) and names it.
    // own are files the command keeps beside the tables (the duplicates
    // file), left out of that check. step names the work in the progress
    // line ("Schreibe <first file>" when empty).
    void Save(const std::vector<kalvimo::SaveItem>& files, const std::string& step = {},
              const std::vector<std::string>& own = {});

private:
    // The file to read for path: for "-" a private copy of standard input,
    // made once and removed when the session ends.
    std::string Readable(const std::string& path);
    std::string stdinCopy_;

    std::unique_ptr<kalvimo::ResultStore> store_;
    TerminalHost host_;
    // Finishes an interrupted save in path's folder, once per folder, when
    // this run holds the folder's lock.
    void RecoverFolderOf(const std::string& path);
    // Says once per folder when an interrupted save waits in path's folder.
    void NoteInterruptedSave(const std::string& path);
    // Runs read, a read of the file at path, with the progress line of
    // reading it; its errors name the file.
    void Read(const std::string& path, const std::function<void()>& read);

    // One save per run: what it writes is never compared again, so it is
    // remembered without a check sum.
    kalvimo::SeenFiles seen_{false};
    std::set<std::string> recovered_;     // folders looked at for an interrupted save
    kalvimo::TableFiles read_;            // every file this run read (or found missing)
    std::array<int32_t, 3> readCounts_{}; // each table's count as its read left it
    std::set<std::string> guarded_;       // full paths of the folders this run locked
    std::vector<int> locks_;              // their open lock files
};

// The same file for two paths (one may not exist yet).
bool SameFile(const std::string& a, const std::string& b);

} // namespace cli
