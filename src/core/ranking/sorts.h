#pragma once
// Ranking of WorkTable-style tables in descending order of a key.
//
// The order left is exactly that of this selection sort: for i = 1..count-1,
// take the first position of the largest key in i..count (strict comparison),
// and exchange it with i when it differs. It is computed in O(n log n).
#include <cstdint>
#include <functional>
#include <span>

#include "core/host.h"
#include "core/results/result_table.h"

namespace kalvimo {

// Rank table[1..count] by Percent / by Points. Nothing happens for count <= 1.
// host (may be null): SetProgress(round_half_even(i / count * 100)) at the start
// of pass i whenever the value changes; ProcessMessages() every 10th pass.
// While the host is called the records may lag a few hundred passes behind;
// they are in place when the sort returns or a host call throws.
// companion (optional, indexed 1..count, size > count) is exchanged along with
// the records, so a caller can follow where entries went.
// settled (optional) is called with p whenever records 1..p have reached
// their final places, with p rising and last with count; the sort does not
// touch those records again, so they can be written out while it goes on.
// Throws InternalError when count exceeds the table's capacity or a
// companion is given that is too short; the table is then left unchanged.
using Settled = std::function<void(int32_t)>;
void SortByPercent(ResultTable& table, int32_t count, Host* host, std::span<uint8_t> companion = {},
                   const Settled& settled = {});
void SortByPoints(ResultTable& table, int32_t count, Host* host, std::span<uint8_t> companion = {},
                  const Settled& settled = {});

// The first n passes of SortByPercent / SortByPoints (all of them for
// n >= count - 1): records 1..n end exactly as the whole sort leaves them,
// since no later pass touches them, the others hold the rest in an order of
// no use. In O(count + n log count). host gets the gauge over the passes made.
void SortFirstByPercent(ResultTable& table, int32_t count, int32_t n, Host* host);
void SortFirstByPoints(ResultTable& table, int32_t count, int32_t n, Host* host);

// SortByPoints(table, count, host, zeroed) for a table that was ranked by
// points before the entries marked in zeroed (indexed 1..count, size > count)
// were given 0 points: the same order, the same exchanges of zeroed and the
// same host calls, in time linear in count. Returns false, with nothing
// changed and no host called, when the table is not such a table (a marked
// entry not worth 0, an unmarked entry below 0 or above the unmarked one
// before it) or count exceeds its capacity; the caller then ranks it anew.
bool SortByPointsAfterZeroing(ResultTable& table, int32_t count, Host* host, std::span<uint8_t> zeroed);

// Whether SortByPercent ranks table[1..count] by whole millionths (32-bit
// keys, half the memory): when every percentage is exactly n / 1e6 for an n
// of 32 bits, as the reader makes them. The order is the same either way.
bool RanksAsMillionths(const ResultTable& table, int32_t count);

// The gauge value of pass i of count: i / count * 100 rounded, halves to even.
int GaugeValue(int32_t i, int32_t count);

} // namespace kalvimo
