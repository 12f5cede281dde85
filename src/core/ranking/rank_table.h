#pragma once
// Ranking a result table: its entries go into WorkTable, are ranked there by
// one of the two sorts and come back in the ranked order.
#include <cstdint>
#include <span>

#include "host.h"
#include "results/result_table.h"

namespace kalvimo {

enum class SortKey { Percent, Points };

// Ranks table[1..count] through store.WorkTable with SortByPercent or
// SortByPoints. Nothing happens for count <= 1. The entries are moved into
// WorkTable and back (not copied), so the texts are never duplicated; WorkTable
// [1..count] holds stale entries afterwards, those above count are untouched.
// host (may be null) receives the sort's progress and message processing.
// companion (optional, indexed 1..count, size > count) is exchanged along with
// the entries, so marks set on entries before the ranking follow them.
// Throws InternalError (also a std::out_of_range) when count exceeds either table's capacity (nothing
// moved); when the sort throws, the table gets back its entries in the order
// the sort had reached.
void RankTable(ResultStore& store, ResultTable& table, int32_t count, SortKey key, Host* host,
               std::span<uint8_t> companion = {});

} // namespace kalvimo
