#include "results/result_table.h"

#include <stdexcept>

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

} // namespace kalvimo
