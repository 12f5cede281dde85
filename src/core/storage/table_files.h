#pragma once
// A table that was never read must not replace its file. Each result table
// knows the files it holds: the file its latest read read, and every file
// this run's saves wrote it to since. A save that would replace or delete a
// file with results that its table does not hold is looked at before
// anything is written: into the source folder it is refused (the file is to
// be read first); into another folder it is the copy the user asked for and
// goes ahead when every result of the file is in the tables saved, and is
// asked about otherwise; on the command line it is refused unless every
// result is held. The upload set builder does not pour into a table whose
// file lies unread in the source folder.
#include <cstdint>
#include <string>
#include <vector>

#include "core/host.h"
#include "core/results/result_table.h"

namespace kalvimo {

// The files whose results a table holds, by canonical path.
class TableFiles {
public:
    // The table was just read from the file at path: it holds that file and
    // no other.
    void Read(const std::string& path);
    // The table's read failed: it holds no file.
    void Clear() { keys_.clear(); }
    // The table was written to path, or a read found no file there (the
    // table then stands for that path too: a file appearing there later is
    // a change on disk, which the save's own check refuses).
    void Add(const std::string& path);
    bool Holds(const std::string& path) const;

private:
    std::vector<std::string> keys_;
};

// A file and the table that stands for it: a file a save is about to
// replace or delete, with the table written there (for a deletion the
// emptied one), or a file of the source folder the upload set builder
// works on, with its table.
struct FileOfTable {
    std::string path;
    const TableFiles* table = nullptr;
};

// Whether two folders, each given as the settings give one (a prefix put
// directly before a file name, empty for the working folder), are the same
// folder: by identity when both exist, else by canonical path.
bool SameFolder(const std::string& prefixA, const std::string& prefixB);

// Results the save keeps: table[1..count].
struct HeldTable {
    const ResultTable* table = nullptr;
    int32_t count = 0;
};

// A file of the save that holds results although its table does not hold it.
struct UnreadFile {
    std::string path;
    int64_t results = 0; // results in the file
    int64_t lost = 0;    // of them, those in none of the held tables; a result
                         // there several times counts once (counted only with held)
};

// The files among files that exist as regular files, hold at least one
// result and are not held by their table, with their results counted and,
// with held given, also those that none of the held tables holds (design
// and score line compared exactly). The files are streamed, not kept; the
// held tables are looked up through one small record per result. Throws
// IoError as the reader does when such a file cannot be read (also when it
// is no longer a regular file).
std::vector<UnreadFile> FindUnreadFiles(const std::vector<FileOfTable>& files, const std::vector<HeldTable>* held,
                                        Host* host);

// Where a save goes, which decides what becomes of an unread file.
enum class SaveInto {
    SourceFolder, // the window's destination folder is its source folder: refused
    OtherFolder,  // another folder: asked when results would be in no file
    CommandLine,  // kalvimo-cli: refused when results would be in no file
};
enum class ReplaceVerdict { Go, Refuse, Ask };
struct ReplaceCheck {
    ReplaceVerdict verdict = ReplaceVerdict::Go;
    std::string message; // the refusal, or the question (Ja: go ahead)
};

// What the save of files may do, before anything is written. held are the
// tables the save keeps (the window: the tables it writes; kalvimo-cli:
// also every table as the run read it).
ReplaceCheck CheckReplacedFiles(const std::vector<FileOfTable>& files, const std::vector<HeldTable>& held,
                                SaveInto into, Host* host);

// The refusal of the upload set builder when a file of the source folder
// (results.txt, bunker.rst) exists but its table does not hold it: the
// table was not read, or its read failed. Empty when it may pour.
std::string CheckReadBeforePouring(const std::vector<FileOfTable>& sources);

} // namespace kalvimo
