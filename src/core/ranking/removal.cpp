#include "core/ranking/removal.h"

#include <algorithm>
#include <functional>
#include <queue>
#include <utility>
#include <vector>

#include "core/numbers/convert.h"
#include "core/ranking/duplicates.h"
#include "core/ranking/rank_table.h"
#include "core/ranking/sorts.h"

namespace kalvimo {

namespace {

bool RankedByPointsFromZero(const ResultStore& store)
{
    const int32_t n = store.Dat.Figures.Count;
    if (n <= 0)
        return true;
    if (n > store.Dat.Table.Capacity())
        return false;
    const TResult* entries = store.Dat.Table.Entries(n);
    for (int32_t k = 1; k <= n; ++k)
        if (entries[k].Points < 0 || (k > 1 && entries[k].Points > entries[k - 1].Points))
            return false;
    return true;
}

// The rounds over a table ranked by points from 0 up. A round gives its
// duplicates 0 points, and the points ranking then leaves every other entry
// in its order (SortByPointsAfterZeroing): the table left is the table
// without them. The scan of that table pairs each entry with the next later
// one of the same points and score line that is left; it records the second
// of each pair, in the order of the first. So every duplicate keeps the key
// of the entry before it with its line, a round takes the 250 lowest keys,
// and taking out an entry gives the next one with its line the key of the
// entry before it.
// found: the pairs (i, j) of the points scan of the table as it stands, in
// the scan's order.
using Keyed = std::pair<int32_t, int32_t>; // (key, duplicate)
int64_t RemoveFromRankedTable(ResultStore& store, ResultTable& removed, std::vector<Keyed> found)
{
    const int32_t n = store.Dat.Figures.Count;
    std::vector<int32_t> before(static_cast<size_t>(n) + 1, 0); // the entry before with the same line, 0: none
    std::vector<int32_t> after(static_cast<size_t>(n) + 1, 0);  // the entry after with the same line, 0: none
    for (const auto& [i, j] : found) {
        before[static_cast<size_t>(j)] = i;
        after[static_cast<size_t>(i)] = j;
    }
    // In the scan's order, which is the keys' order: already a heap.
    std::priority_queue<Keyed, std::vector<Keyed>, std::greater<>> queue(std::greater<>{}, std::move(found));
    std::vector<uint8_t> gone(static_cast<size_t>(n) + 1, 0);

    int64_t total = 0;
    int32_t points = store.Dat.Figures.Points;
    std::vector<int32_t> round;
    std::vector<int32_t> followers;
    auto finish = [&] {
        store.Dat.Figures.Count = KeepUnmarked(store.Dat.Table, n, gone);
        store.Dat.Figures.Points = points;
        store.Dat.Figures.Best = GreatestPercent(store.Dat.Table, store.Dat.Figures.Count);
        // Every entry left with an entry before it of its line is a duplicate.
        int32_t left = 0;
        for (int32_t k = 1; k <= n; ++k)
            if (gone[static_cast<size_t>(k)] == 0 && before[static_cast<size_t>(k)] != 0)
                ++left;
        store.DupCount = left;
    };
    while (!queue.empty()) {
        round.clear();
        while (!queue.empty() && round.size() < static_cast<size_t>(kDupListSize)) {
            const auto [key, j] = queue.top();
            queue.pop();
            if (gone[static_cast<size_t>(j)] == 0 && before[static_cast<size_t>(j)] == key)
                round.push_back(j);
        }
        if (round.empty())
            break;
        int32_t roundPoints = 0;
        try {
            for (const int32_t j : round)
                roundPoints = CheckedAdd(roundPoints, store.Dat.Table[j].Points);
            points = CheckedSub(points, roundPoints);
        } catch (...) {
            finish();
            throw;
        }
        followers.clear();
        for (const int32_t j : round) {
            removed[static_cast<int32_t>(++total)] = store.Dat.Table[j];
            gone[static_cast<size_t>(j)] = 1;
            const int32_t i = before[static_cast<size_t>(j)];
            const int32_t k = after[static_cast<size_t>(j)];
            after[static_cast<size_t>(i)] = k;
            if (k != 0) {
                before[static_cast<size_t>(k)] = i;
                followers.push_back(k);
            }
        }
        // Only now, for the next round's scan: the followers left get their new keys.
        for (const int32_t k : followers)
            if (gone[static_cast<size_t>(k)] == 0)
                queue.emplace(before[static_cast<size_t>(k)], k);
    }
    finish();
    return total;
}

// The rounds themselves, one after another, into removed.
int64_t RemoveInRounds(ResultStore& store, ResultTable& removed, Host* host)
{
    int64_t total = 0;
    while (store.DupCount > 0)
        RemoveDuplicatesRound(
            store,
            [&](const ResultTable& dups, int32_t m) {
                for (int32_t k = 1; k <= m; ++k)
                    removed[static_cast<int32_t>(total + k)] = dups[k];
                total += m;
            },
            host);
    return total;
}

} // namespace

RemovalRound RemoveDuplicatesRound(ResultStore& store, const DupWriter& write, Host* host)
{
    RemovalRound round;
    if (store.DupCount <= 0)
        return round;
    const int32_t m = std::min(store.DupCount, kDupListSize);
    for (int32_t k = 1; k <= m; ++k) {
        const TResult& dup = store.Dat.Table[store.DupList[static_cast<size_t>(k)]];
        store.WorkTable[k] = dup;
        round.removedPoints = CheckedAdd(round.removedPoints, dup.Points);
    }
    write(store.WorkTable, m);

    // Written: only now do the duplicates lose their points. They are marked,
    // ranked along with the rest, and exactly they are left behind when the
    // ranked table is taken back.
    const int32_t n = store.Dat.Figures.Count;
    std::vector<uint8_t> removed(static_cast<size_t>(n) + 1, 0);
    for (int32_t k = 1; k <= m; ++k) {
        const int32_t at = store.DupList[static_cast<size_t>(k)];
        store.Dat.Table[at].Points = 0;
        removed[static_cast<size_t>(at)] = 1;
    }
    // The table is ranked by points but for the duplicates just set to 0 (the
    // scan ran on it so); the ranking that follows is then worked out in one
    // walk, and only a table that is not so is ranked anew.
    if (n > store.WorkTable.Capacity() || !SortByPointsAfterZeroing(store.Dat.Table, n, host, removed))
        RankTable(store, store.Dat.Table, n, SortKey::Points, host, removed);
    store.Dat.Figures.Count = KeepUnmarked(store.Dat.Table, n, removed);
    store.Dat.Figures.Points = CheckedSub(store.Dat.Figures.Points, round.removedPoints);
    store.Dat.Figures.Best = GreatestPercent(store.Dat.Table, store.Dat.Figures.Count);
    FindDuplicates(store, DupKey::Points);
    round.removed = n - store.Dat.Figures.Count;
    return round;
}

int64_t RemoveAllDuplicates(ResultStore& store, ResultTable& removed, Host* host)
{
    // DupCount and DupList come from a points scan of the table as it
    // stands, which the scan made again gives once more.
    if (store.DupCount <= 0)
        return 0;
    return FindAndRemoveAllDuplicates(store, removed, host, {});
}

int64_t FindAndRemoveAllDuplicates(ResultStore& store, ResultTable& removed, Host* host,
                                   const std::function<void()>& found)
{
    if (!RankedByPointsFromZero(store)) {
        FindDuplicates(store, DupKey::Points);
        if (found)
            found();
        return store.DupCount > 0 ? RemoveInRounds(store, removed, host) : 0;
    }
    std::vector<Keyed> pairs;
    FindDuplicates(store, DupKey::Points, [&pairs](int32_t i, int32_t j) { pairs.emplace_back(i, j); });
    if (found)
        found();
    return store.DupCount > 0 ? RemoveFromRankedTable(store, removed, std::move(pairs)) : 0;
}

} // namespace kalvimo
