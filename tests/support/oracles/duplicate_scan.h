#pragma once
// The duplicate scan as a plain double loop: for each result whose key
// equals the next one's, the first later result of its run of equal keys with
// the same score line is a duplicate. The reference that the core tests and
// the ranking fuzz target hold the fast scan against.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/ranking/duplicates.h"
#include "core/results/result.h"

namespace kalvimo::oracle {

// The table positions (1 for records[0]) of every duplicate found in
// records, in the order found, the list beyond DupList's size included.
inline std::vector<int32_t> LiteralDuplicateScan(std::span<const TResult> records, DupKey mode)
{
    auto equalKeys = [&](size_t a, size_t b) {
        return mode == DupKey::Percent ? records[a].Percent == records[b].Percent
                                       : records[a].Points == records[b].Points;
    };
    std::vector<int32_t> found;
    const size_t n = records.size();
    for (size_t i = 0; i + 1 < n; ++i) {
        if (!equalKeys(i, i + 1))
            continue;
        for (size_t j = i + 1; j < n; ++j) {
            if (!equalKeys(j, i))
                break;
            if (records[j].ScoreLine == records[i].ScoreLine) {
                found.push_back(static_cast<int32_t>(j + 1));
                break;
            }
        }
    }
    return found;
}

} // namespace kalvimo::oracle
