#pragma once
// Ranking a result table by one of the two sorts, with the outcome of moving
// its entries into WorkTable, ranking them there and moving them back.
#include <cstdint>
#include <span>

#include "core/host.h"
#include "core/results/result_table.h"
#include "core/results/writer.h"

namespace kalvimo {

enum class SortKey { Percent, Points };

// Ranks table[1..count] with SortByPercent or SortByPoints, in place: the
// entries end as a ranking through store.WorkTable would leave them, and
// WorkTable keeps what it held. Nothing happens for count <= 1.
// host (may be null) receives the sort's progress and message processing.
// companion (optional, indexed 1..count, size > count) is exchanged along with
// the entries, so marks set on entries before the ranking follow them.
// Throws InternalError when count exceeds either table's capacity (nothing
// moved); when the sort throws, the table gets back its entries in the order
// the sort had reached.
void RankTable(ResultStore& store, ResultTable& table, int32_t count, SortKey key, Host* host,
               std::span<uint8_t> companion = {});

// RankTable, and the first n of the ranked results written to sink, the
// bytes WriteResults(table, n, sink, ...) would write after it. They go out
// while the ranking runs, each stretch as soon as its places are settled and
// on a thread of its own, so that a large file is on its way to the disk
// before the ranking ends. host receives the ranking's calls only.
// Throws InternalError, before anything is written, when n is not within
// 0..count or count exceeds a table's capacity; the sink's errors stop the
// ranking with the table in the order it had reached.
void RankTableAndWrite(ResultStore& store, ResultTable& table, int32_t count, SortKey key, int32_t n, ByteSink& sink,
                       Host* host);

// The first n of the ranked results written to sink, the bytes
// RankTableAndWrite would write, from a ranking that goes only as far as
// those n: its first n passes settle them, and the passes after never touch
// them again. The other entries stay in the table in an order of no use.
// host receives the progress of those passes. Throws as RankTableAndWrite.
void RankFirstAndWrite(ResultStore& store, ResultTable& table, int32_t count, SortKey key, int32_t n, ByteSink& sink,
                       Host* host);

} // namespace kalvimo
