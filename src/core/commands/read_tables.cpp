#include "core/commands/read_table.h"
#include "core/platform/platform.h"
#include "core/storage/seen_files.h"

namespace kalvimo {

ReadTablesOutcome ReadTables(ResultStore& store, const ReadTablesInputs& inputs, RunState& records, Host* host)
{
    static const char* const names[kFileTableCount] = {"results.dat", "results.txt", "bunker.rst"};
    ReadTablesOutcome outcome;
    for (size_t at = 0; at < kFileTableCount; ++at) {
        const TableId id = static_cast<TableId>(at);
        if (!inputs.ticked(id))
            continue;
        const std::string path = inputs.sourceDir + names[at];
        // What a later save must find there.
        records.Seen.RememberBeforeRead(path);
        const platform::FileStatus status = platform::StatusOf(path);
        const bool there = status.exists && !status.directory;
        if (there)
            records.SaveLinks.ReadAgain(at);
        if (!there) {
            outcome.missing.push_back(names[at]);
            records.FilesOfTable[at].Add(path); // the table stands for no file there
            continue;
        }
        outcome.anyRead = true;
        records.ReadThisRun[at] = false;
        records.FilesOfTable[at].Clear();
        const TableReadOutcome read =
            ReadFileTable(store, id, path, names[at], records.Seen, FailedRead::KeepsTable, host, [&] {
                if (inputs.onEmptied)
                    inputs.onEmptied(id);
            });
        records.ReadThisRun[at] = true;
        records.FilesOfTable[at].Read(path);
        if (inputs.onRead)
            inputs.onRead(id, read);
    }
    store.WorkTable.ReleaseAll();
    return outcome;
}

} // namespace kalvimo
