#include "core/commands/read_table.h"

#include "core/storage/seen_files.h"

namespace kalvimo {

TableReadOutcome ReadFileTable(ResultStore& store, TableId id, const std::string& path, const std::string& name,
                               SeenFiles& seen, FailedRead failed, Host* host, const std::function<void()>& onEmptied)
{
    FileTable& file = store.File(id);
    file.Figures = {};
    file.Ranked = Ranked::No;
    file.Unsaved = false;
    if (id == TableId::Dat)
        store.DupCount = 0;
    if (onEmptied)
        onEmptied();

    // Through WorkTable, or straight into the table: the same table either
    // way when the file reads.
    TableReadOutcome outcome;
    outcome.read = failed == FailedRead::KeepsTable
                       ? ReadResultFileInto(path, store, file.Table, file.Figures, host)
                       : ReadResultFile(path, file.Table, file.Table.Capacity(), file.Figures, host);
    if (id == TableId::Dat)
        store.DupCount = 0;
    if (outcome.read.OddLineCount()) {
        seen.RememberLoneLastLine(path, outcome.read.Lines);
        outcome.note = OddLineCountMessage(name, outcome.read.Lines);
    }
    return outcome;
}

} // namespace kalvimo
