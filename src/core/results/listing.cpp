#include "core/results/listing.h"

#include <algorithm>
#include <string_view>

#include "core/errors.h"

namespace kalvimo {

std::vector<uint8_t> RepeatedScoreLines(const ResultTable& table, int32_t count)
{
    if (count <= 0)
        return {};
    const TResult* entries = table.Entries(count);
    std::vector<int32_t> order(static_cast<size_t>(count));
    for (int32_t k = 1; k <= count; ++k)
        order[static_cast<size_t>(k - 1)] = k;
    // Equal score lines have equal numbers: sorted by the numbers first and
    // the line last, they stand side by side.
    std::sort(order.begin(), order.end(), [entries](int32_t a, int32_t b) {
        const TResult& x = entries[a];
        const TResult& y = entries[b];
        if (x.Percent != y.Percent)
            return x.Percent < y.Percent;
        if (x.Points != y.Points)
            return x.Points < y.Points;
        return x.ScoreLine.View() < y.ScoreLine.View();
    });
    std::vector<uint8_t> repeated(static_cast<size_t>(count), 0);
    for (size_t i = 1; i < order.size(); ++i) {
        const int32_t a = order[i - 1];
        const int32_t b = order[i];
        if (entries[a].ScoreLine.View() == entries[b].ScoreLine.View())
            repeated[static_cast<size_t>(a - 1)] = repeated[static_cast<size_t>(b - 1)] = 1;
    }
    return repeated;
}

std::vector<int32_t> FilteredPositions(const ResultTable& table, int32_t count, const ListFilter& filter)
{
    std::vector<int32_t> positions;
    if (count <= 0)
        return positions;
    const TResult* entries = table.Entries(count);
    positions.reserve(static_cast<size_t>(count));
    const std::string_view part = filter.designContains;
    for (int32_t k = 1; k <= count; ++k) {
        const TResult& r = entries[k];
        if (filter.minPercent && !(r.Percent >= *filter.minPercent))
            continue;
        if (filter.minPoints && r.Points < *filter.minPoints)
            continue;
        if (!part.empty() && r.DesignLine.View().find(part) == std::string_view::npos)
            continue;
        positions.push_back(k);
    }
    return positions;
}

namespace {

template <class Less>
void StableSort(std::vector<int32_t>& positions, bool descending, Less less)
{
    if (descending)
        std::stable_sort(positions.begin(), positions.end(), [&](int32_t a, int32_t b) { return less(b, a); });
    else
        std::stable_sort(positions.begin(), positions.end(), less);
}

} // namespace

void SortPositions(const ResultTable& table, int32_t count, std::vector<int32_t>& positions, ListColumn column,
                   bool descending, std::span<const uint8_t> repeated)
{
    for (const int32_t k : positions)
        if (k < 1 || k > count)
            throw InternalError("Position " + std::to_string(k) + " liegt außerhalb der Liste");
    if (positions.empty())
        return;
    const TResult* entries = table.Entries(count);
    switch (column) {
    case ListColumn::Position: StableSort(positions, descending, [](int32_t a, int32_t b) { return a < b; }); break;
    case ListColumn::Percent:
        StableSort(positions, descending,
                   [entries](int32_t a, int32_t b) { return entries[a].Percent < entries[b].Percent; });
        break;
    case ListColumn::Points:
        StableSort(positions, descending,
                   [entries](int32_t a, int32_t b) { return entries[a].Points < entries[b].Points; });
        break;
    case ListColumn::Repeated: {
        if (repeated.size() < static_cast<size_t>(count))
            throw InternalError("Die Liste der doppelten Results ist zu kurz");
        const auto mark = [repeated](int32_t k) { return repeated[static_cast<size_t>(k - 1)]; };
        StableSort(positions, descending, [mark](int32_t a, int32_t b) { return mark(a) < mark(b); });
        break;
    }
    case ListColumn::Design:
        StableSort(positions, descending, [entries](int32_t a, int32_t b) {
            return entries[a].DesignLine.View() < entries[b].DesignLine.View();
        });
        break;
    }
}

} // namespace kalvimo
