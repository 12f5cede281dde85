#pragma once
// Duplicate scan of a ranked results.dat table.
#include <cstdint>
#include <functional>

#include "core/results/result_table.h"

namespace kalvimo {

enum class DupKey { Percent = 1, Points = 2 };

// Mode Percent keys the scan on Percent (compared with ==); any other mode on
// Points. Scans store.Dat.Table[1..store.Dat.Figures.Count]: sets DupCount and fills DupList
// (1-based, first 250 found, in the order found); DupList is not cleared.
// An entry is recorded when it is the next entry, within the run of equal keys
// that starts at some i, whose ScoreLine equals that of entry i.
// Linear in the length of a run of equal keys. Throws InternalError when
// Dat.Figures.Count exceeds the table's capacity.
void FindDuplicates(ResultStore& store, DupKey mode);

// FindDuplicates that also tells pair(i, j) of every entry j it records and
// the entry i whose score line it repeats (the entry before j in the run
// with that line), in the order the scan records them: one scan for both.
void FindDuplicates(ResultStore& store, DupKey mode, const std::function<void(int32_t, int32_t)>& pair);

} // namespace kalvimo
