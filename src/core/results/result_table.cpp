#include "results/result_table.h"

#include <stdexcept>
#include <utility>

namespace kalvimo {

namespace {
void CheckCount(const ResultTable& a, const ResultTable& b, int32_t n)
{
    if (n > a.Capacity() || n > b.Capacity())
        throw std::out_of_range("copy beyond a table's capacity");
}
} // namespace

void CopyToWorkTable(ResultStore& store, const ResultTable& table, int32_t n)
{
    if (n <= 0 || &table == &store.WorkTable)
        return;
    CheckCount(table, store.WorkTable, n);
    for (int32_t k = 1; k <= n; ++k)
        store.WorkTable[k] = table[k];
}

void CopyFromWorkTable(ResultStore& store, ResultTable& table, int32_t n)
{
    if (n <= 0 || &table == &store.WorkTable)
        return;
    CheckCount(table, store.WorkTable, n);
    for (int32_t k = 1; k <= n; ++k)
        table[k] = store.WorkTable[k];
}

int32_t KeepUnmarked(ResultTable& table, int32_t n, std::span<const uint8_t> marked)
{
    if (n <= 0)
        return 0;
    if (n > table.Capacity() || marked.size() <= static_cast<size_t>(n))
        throw std::out_of_range("marks do not cover the table");
    int32_t kept = 0;
    for (int32_t k = 1; k <= n; ++k) {
        if (marked[static_cast<size_t>(k)])
            continue;
        ++kept;
        if (kept != k)
            std::swap(table[kept], table[k]);
    }
    return kept;
}

double GreatestPercent(const ResultTable& table, int32_t count)
{
    double best = 0.0;
    for (int32_t k = 1; k <= count; ++k)
        if (table[k].Percent > best)
            best = table[k].Percent;
    return best;
}

} // namespace kalvimo
