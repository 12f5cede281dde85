#pragma once
// "Sortieren" for one table: ranked by a key, and for results.dat its
// duplicates counted with the same key.
#include "core/host.h"
#include "core/ranking/rank_table.h"
#include "core/results/result_table.h"

namespace kalvimo {

// Ranks the table of id by key (RankTable; progress through host); results.dat
// is then scanned for duplicates by that key (FindDuplicates). The table ends
// Ranked by key and unsaved. For a table of one result or none nothing happens.
void RankFileTable(ResultStore& store, TableId id, SortKey key, Host* host);

} // namespace kalvimo
