#pragma once
// "Daten lesen" for one file (and every read of kalvimo-cli): the file's
// table is replaced by its results.
#include <functional>
#include <string>
#include <vector>

#include "core/commands/outcome.h"
#include "core/results/reader.h"

namespace kalvimo {

class SeenFiles;

struct TableReadOutcome {
    ReadOutcome read;
    // The note for a file whose last line belongs to no result; empty when
    // every line does.
    std::string note;
};

// What a read that fails leaves of the table.
enum class FailedRead {
    KeepsTable, // the table as it was (the windows go on with it): read through WorkTable unless the whole file reads
    EndsRun,    // anything (kalvimo-cli ends then): read straight into the table
};

// Reads the file at path, which the note calls name, into the table of id:
// first its figures go to 0, it is neither ranked nor unsaved (for
// results.dat no duplicates are known), and onEmptied (may be empty) runs;
// then the file is read (ReadResultFileInto for KeepsTable, else
// ReadResultFile, with their errors and messages). A last line that belongs
// to no result may be one the client is writing: seen then keeps the file
// from being replaced until it is read again.
TableReadOutcome ReadFileTable(ResultStore& store, TableId id, const std::string& path, const std::string& name,
                               SeenFiles& seen, FailedRead failed, Host* host,
                               const std::function<void()>& onEmptied = {});

struct ReadTablesInputs {
    std::string sourceDir; // as the settings give it
    // Whether the table's box is ticked, looked at when its turn comes.
    std::function<bool(TableId)> ticked;
    std::function<void(TableId)> onEmptied;                       // may be empty
    std::function<void(TableId, const TableReadOutcome&)> onRead; // may be empty
};

struct ReadTablesOutcome {
    bool anyRead = false;
    std::vector<std::string> missing; // ticked, but not in the source folder
};

// "Daten lesen": each ticked table in turn, from its file in the source
// folder. Before it is read, records.Seen remembers what the file is and a
// link of the table to another ends once both have been read again. A
// missing file leaves the table as it was, standing for that path; a read
// one is the table's only file, read in this run. The scratch records of
// the reads are given back at the end.
ReadTablesOutcome ReadTables(ResultStore& store, const ReadTablesInputs& inputs, RunState& records, Host* host);

} // namespace kalvimo
