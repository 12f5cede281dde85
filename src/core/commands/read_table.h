#pragma once
// "Daten lesen" for one file (and every read of kalvimo-cli): the file's
// table is replaced by its results.
#include <functional>
#include <string>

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

// Reads the file at path, which the note calls name, into the table of id: first its figures go to 0,
// it is neither ranked nor unsaved (for results.dat no duplicates are
// known), and onEmptied (may be empty) runs; then the file is read
// (ReadResultFileInto, its errors and messages). A last line that belongs
// to no result may be one the client is writing: seen then keeps the file
// from being replaced until it is read again.
TableReadOutcome ReadFileTable(ResultStore& store, TableId id, const std::string& path, const std::string& name,
                               SeenFiles& seen, Host* host, const std::function<void()>& onEmptied = {});

} // namespace kalvimo
