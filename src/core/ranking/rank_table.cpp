#include "ranking/rank_table.h"

#include <string>
#include <utility>

#include "errors.h"
#include "ranking/sorts.h"

namespace kalvimo {

namespace {
void SwapEntries(ResultTable& a, ResultTable& b, int32_t count)
{
    TResult* x = a.Entries(count);
    TResult* y = b.Entries(count);
    for (int32_t k = 1; k <= count; ++k)
        std::swap(x[k], y[k]);
}
} // namespace

void RankTable(ResultStore& store, ResultTable& table, int32_t count, SortKey key, Host* host,
               std::span<uint8_t> companion)
{
    if (count <= 1)
        return;
    ResultTable& work = store.WorkTable;
    if (count > table.Capacity() || count > work.Capacity())
        throw InternalError("Sortierung von " + std::to_string(count) + " Results über die Größe einer Tabelle hinaus");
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
