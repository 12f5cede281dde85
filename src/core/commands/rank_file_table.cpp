#include "core/commands/rank_file_table.h"

#include "core/ranking/duplicates.h"

namespace kalvimo {

void RankFileTable(ResultStore& store, TableId id, SortKey key, Host* host)
{
    FileTable& file = store.File(id);
    if (file.Figures.Count <= 1)
        return;
    RankTable(store, file.Table, file.Figures.Count, key, host);
    if (id == TableId::Dat)
        FindDuplicates(store, key == SortKey::Points ? DupKey::Points : DupKey::Percent);
    file.Ranked = key == SortKey::Points ? Ranked::ByPoints : Ranked::ByPercent;
    file.Unsaved = true;
}

} // namespace kalvimo
