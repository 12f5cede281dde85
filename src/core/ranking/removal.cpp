#include "ranking/removal.h"

#include <algorithm>
#include <vector>

#include "numbers/convert.h"
#include "ranking/duplicates.h"
#include "ranking/rank_table.h"

namespace kalvimo {

RemovalRound RemoveDuplicatesRound(ResultStore& store, const DupWriter& write, Host* host)
{
    RemovalRound round;
    if (store.DupCount <= 0)
        return round;
    const int32_t m = std::min(store.DupCount, kDupListSize);
    for (int32_t k = 1; k <= m; ++k) {
        const TResult& dup = store.DatTable[store.DupList[static_cast<size_t>(k)]];
        store.WorkTable[k] = dup;
        round.removedPoints = CheckedAdd(round.removedPoints, dup.Points);
    }
    write(store.WorkTable, m);

    // Written: only now do the duplicates lose their points. They are marked,
    // ranked along with the rest, and exactly they are left behind when the
    // ranked table is taken back.
    const int32_t n = store.DatCount;
    std::vector<uint8_t> removed(static_cast<size_t>(n) + 1, 0);
    for (int32_t k = 1; k <= m; ++k) {
        const int32_t at = store.DupList[static_cast<size_t>(k)];
        store.DatTable[at].Points = 0;
        removed[static_cast<size_t>(at)] = 1;
    }
    RankTable(store, store.DatTable, n, SortKey::Points, host, removed);
    store.DatCount = KeepUnmarked(store.DatTable, n, removed);
    store.DatPoints = CheckedSub(store.DatPoints, round.removedPoints);
    store.DatBest = GreatestPercent(store.DatTable, store.DatCount);
    FindDuplicates(store, DupKey::Points);
    round.removed = n - store.DatCount;
    return round;
}

} // namespace kalvimo
