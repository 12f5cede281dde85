#pragma once
// Duplicate scan of a ranked results.dat table.
#include <cstdint>

#include "results/result_table.h"

namespace kalvimo {

enum class DupKey { Percent = 1, Points = 2 };

// Mode Percent keys the scan on Percent (compared with ==); any other mode on
// Points. Scans store.DatTable[1..store.DatCount]: sets DupCount and fills DupList
// (1-based, first 250 found, in the order found); DupList is not cleared.
// An entry is recorded when it is the next entry, within the run of equal keys
// that starts at some i, whose ScoreLine equals that of entry i.
// Linear in the length of a run of equal keys. Throws InternalError when
// DatCount exceeds the table's capacity.
void FindDuplicates(ResultStore& store, DupKey mode);

} // namespace kalvimo
