#include "core/results/listing.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <string_view>

#include "core/errors.h"

namespace kalvimo {

std::vector<uint8_t> RepeatedScoreLines(const ResultTable& table, int32_t count)
{
    if (count <= 0)
        return {};
    const TResult* entries = table.Entries(count);
    // Equal score lines have equal numbers: sorted by the numbers (kept side
    // by side with the position, so that the sort stays in one array), the
    // results with the same numbers stand together, and only those lines
    // are compared.
    struct Key {
        double percent;
        int32_t points;
        int32_t position;
    };
    std::vector<Key> keys(static_cast<size_t>(count));
    for (int32_t k = 1; k <= count; ++k)
        keys[static_cast<size_t>(k - 1)] = {entries[k].Percent, entries[k].Points, k};
    std::sort(keys.begin(), keys.end(), [](const Key& x, const Key& y) {
        return x.percent < y.percent || (x.percent == y.percent && x.points < y.points);
    });
    std::vector<uint8_t> repeated(static_cast<size_t>(count), 0);
    std::vector<int32_t> group;
    for (size_t begin = 0; begin < keys.size();) {
        size_t end = begin + 1;
        while (end < keys.size() && keys[end].percent == keys[begin].percent && keys[end].points == keys[begin].points)
            ++end;
        if (end - begin > 1) {
            group.clear();
            for (size_t i = begin; i < end; ++i)
                group.push_back(keys[i].position);
            const auto line = [entries](int32_t k) { return entries[k].ScoreLine.View(); };
            std::sort(group.begin(), group.end(), [&](int32_t x, int32_t y) { return line(x) < line(y); });
            for (size_t i = 1; i < group.size(); ++i)
                if (line(group[i - 1]) == line(group[i]))
                    repeated[static_cast<size_t>(group[i - 1] - 1)] = repeated[static_cast<size_t>(group[i] - 1)] = 1;
        }
        begin = end;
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

// Sorts positions by a key taken once per position into one array beside
// it, so that the sort does not reach into the table for every comparison;
// equal keys keep their order.
template <class Key, class KeyOf, class Less>
void SortByKey(std::vector<int32_t>& positions, bool descending, KeyOf keyOf, Less less)
{
    std::vector<std::pair<Key, int32_t>> keyed(positions.size());
    for (size_t i = 0; i < positions.size(); ++i)
        keyed[i] = {keyOf(positions[i]), positions[i]};
    if (descending)
        std::stable_sort(keyed.begin(), keyed.end(),
                         [&](const auto& a, const auto& b) { return less(b.first, a.first); });
    else
        std::stable_sort(keyed.begin(), keyed.end(),
                         [&](const auto& a, const auto& b) { return less(a.first, b.first); });
    for (size_t i = 0; i < positions.size(); ++i)
        positions[i] = keyed[i].second;
}

// A design line for its sort: its first eight bytes as one number, which
// decides most comparisons, and the whole line for the rest.
struct DesignKey {
    uint64_t head;
    std::string_view line;
};

DesignKey DesignKeyOf(std::string_view line)
{
    uint64_t head = 0;
    for (size_t i = 0; i < 8; ++i)
        head = (head << 8) | (i < line.size() ? static_cast<unsigned char>(line[i]) : 0u);
    return {head, line};
}

bool DesignLess(const DesignKey& a, const DesignKey& b)
{
    if (a.head != b.head)
        return a.head < b.head;
    return a.line < b.line;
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
    case ListColumn::Position:
        SortByKey<int32_t>(
            positions, descending, [](int32_t k) { return k; }, std::less<int32_t>());
        break;
    case ListColumn::Percent:
        SortByKey<double>(
            positions, descending, [entries](int32_t k) { return entries[k].Percent; }, std::less<double>());
        break;
    case ListColumn::Points:
        SortByKey<int32_t>(
            positions, descending, [entries](int32_t k) { return entries[k].Points; }, std::less<int32_t>());
        break;
    case ListColumn::Repeated:
        if (repeated.size() < static_cast<size_t>(count))
            throw InternalError("Die Liste der doppelten Results ist zu kurz");
        SortByKey<uint8_t>(
            positions, descending, [repeated](int32_t k) { return repeated[static_cast<size_t>(k - 1)]; },
            std::less<uint8_t>());
        break;
    case ListColumn::Design:
        SortByKey<DesignKey>(
            positions, descending, [entries](int32_t k) { return DesignKeyOf(entries[k].DesignLine.View()); },
            DesignLess);
        break;
    }
}

} // namespace kalvimo
