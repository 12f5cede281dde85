#pragma once
// The ranking as a plain selection sort: for each place in turn, the first
// strictly largest key from there on comes to it through one exchange. The
// reference that the core tests and the ranking fuzz target hold the fast
// ranking against.
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

#include "core/ranking/rank_table.h"
#include "core/results/result.h"

namespace kalvimo::oracle {

// Ranks records (all of them, the first at index 0) by key in place; stops
// after passes passes when fewer are asked for than the sort makes.
inline void LiteralSelectionSort(std::span<TResult> records, SortKey key, size_t passes = SIZE_MAX)
{
    const size_t n = records.size();
    for (size_t i = 0; i + 1 < n && i < passes; ++i) {
        size_t best = i;
        if (key == SortKey::Percent) {
            double bestKey = records[i].Percent;
            for (size_t j = i + 1; j < n; ++j)
                if (records[j].Percent > bestKey) {
                    bestKey = records[j].Percent;
                    best = j;
                }
        } else {
            int32_t bestKey = records[i].Points;
            for (size_t j = i + 1; j < n; ++j)
                if (records[j].Points > bestKey) {
                    bestKey = records[j].Points;
                    best = j;
                }
        }
        if (best != i)
            std::swap(records[i], records[best]);
    }
}

} // namespace kalvimo::oracle
