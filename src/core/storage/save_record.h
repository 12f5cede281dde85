#pragma once
// The recovery record of a save as a whole (".kalvimo-save" in the save's
// folder): which complete temporary goes onto which file, which file is
// deleted, and which second names of old files the save made. It is the only
// thing a later start acts on after an interruption, so it is read strictly:
// every entry must name work that a save of Kalvimo does, or the whole
// record is left alone.
//
//   kalvimo save 2
//   put     TARGET  TEMPORARY-NAME  BEFORE
//   delete  TARGET  BEFORE
//   backup  TARGET  SECOND-NAME
//
// Fields are separated by a tab, every line ends with LF. TARGET is a bare
// name in the record's folder or an absolute path; TEMPORARY-NAME and
// SECOND-NAME are names Kalvimo makes for exactly that target, in its
// folder. BEFORE is the target's identity before the save ("-" for none). A
// backslash, tab, CR or LF inside a field is written as \\, \t, \r or \n.
// Records of the first version ("kalvimo save 1", put TEMPORARY TARGET
// BEFORE, delete TARGET BEFORE, backup SECOND-NAME, no escapes) are read too.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kalvimo {

struct RecordEntry {
    enum class Kind { Put, Delete, Backup };
    Kind kind = Kind::Put;
    std::string target; // as written: a bare name or an absolute path
    std::string name;   // Put: the temporary's name; Backup: the second name
    std::string before; // Put and Delete
};

struct SaveRecord {
    std::vector<RecordEntry> entries;
};

// A record larger than this is not read.
inline constexpr size_t kMaxSaveRecordSize = 256 * 1024;

std::string FormatSaveRecord(const SaveRecord& record);

// Reads text as a record. False, with the reason in problem (German, naming
// the line), when it is not one that a save of Kalvimo writes: an unknown
// header, a line cut short, a field too many, a path outside these rules, a
// temporary or second name not made for its target, a delete of a file that
// Kalvimo never deletes.
bool ParseSaveRecord(std::string_view text, SaveRecord& record, std::string& problem);

// The files a save may delete: the three result files.
bool IsDeletableName(const std::string& name);

} // namespace kalvimo
