#include "ranking/rank_table.h"

#include <stdexcept>
#include <utility>

#include "ranking/sorts.h"

namespace kalvimo {

namespace {
void SwapEntries(ResultTable& a, ResultTable& b, int32_t count)
{
    for (int32_t k = 1; k <= count; ++k)
        std::swap(a[k], b[k]);
}
} // namespace

void RankTable(ResultStore& store, ResultTable& table, int32_t count, SortKey key, Host* host,
               std::span<uint8_t> companion)
{
    if (count <= 1)
        return;
    ResultTable& work = store.WorkTable;
    if (count > table.Capacity() || count > work.Capacity())
        throw std::out_of_range("ranking beyond a table's capacity");
    if (&table == &work) {
        (key == SortKey::Percent ? SortByPercent : SortByPoints)(work, count, host, companion);
        return;
    }
    SwapEntries(work, table, count);
    try {
        (key == SortKey::Percent ? SortByPercent : SortByPoints)(work, count, host, companion);
    } catch (...) {
        SwapEntries(work, table, count);
        throw;
    }
    SwapEntries(work, table, count);
}

} // namespace kalvimo
