#pragma once
// A table's results as the results window lists them: a view order of
// positions into the table (the table itself is never reordered), filtered
// by a lowest percentage, lowest points and a part of the design line, and
// sorted by one column; and which results repeat a score line of the table.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/results/result_table.h"

namespace kalvimo {

// The columns of the list, in their order on screen.
enum class ListColumn { Position = 0, Percent, Points, Repeated, Design };

// What a result must have to be listed; an empty part lets every result through.
struct ListFilter {
    std::optional<double> minPercent;
    std::optional<int32_t> minPoints; // tenths of Mpts
    std::string designContains;       // bytes of the design line, case as typed
};

// For each result of table[1..count] (index k - 1), 1 when its score line
// occurs more than once in table[1..count], else 0. Results with the same
// score line have the same percentage and points, so only those are
// compared: O(count log count).
std::vector<uint8_t> RepeatedScoreLines(const ResultTable& table, int32_t count);

// The positions 1..count that pass filter, in the table's order.
std::vector<int32_t> FilteredPositions(const ResultTable& table, int32_t count, const ListFilter& filter);

// Sorts positions (each in 1..count) by column, ascending or descending;
// results with equal values keep their order among each other (a stable
// sort), so a sort of the table's order lists equal values by position.
// repeated is RepeatedScoreLines of the same table (for ListColumn::Repeated).
void SortPositions(const ResultTable& table, int32_t count, std::vector<int32_t>& positions, ListColumn column,
                   bool descending, std::span<const uint8_t> repeated);

} // namespace kalvimo
