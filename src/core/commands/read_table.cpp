#include "core/commands/read_table.h"

#include "core/storage/seen_files.h"

namespace kalvimo {

TableReadOutcome ReadFileTable(ResultStore& store, TableId id, const std::string& path, const std::string& name,
                               SeenFiles& seen, Host* host, const std::function<void()>& onEmptied)
{
    FileTable& file = store.File(id);
    file.Figures = {};
    file.Ranked = Ranked::No;
    file.Unsaved = false;
    if (id == TableId::Dat)
        store.DupCount = 0;
    if (onEmptied)
        onEmptied();

    // Through WorkTable, or straight into the table when the whole file
    // reads: the same table either way.
    TableReadOutcome outcome;
    outcome.read =
        ReadResultFileInto(path, store, file.Table, file.Figures.Count, file.Figures.Points, file.Figures.Best, host);
    if (id == TableId::Dat)
        store.DupCount = 0;
    if (outcome.read.OddLineCount()) {
        seen.RememberLoneLastLine(path, outcome.read.Lines);
        outcome.note = OddLineCountMessage(name, outcome.read.Lines);
    }
    return outcome;
}

} // namespace kalvimo
