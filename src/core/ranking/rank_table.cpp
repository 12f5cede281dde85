#include "ranking/rank_table.h"

#include <algorithm>
#include <string>

#include "errors.h"
#include "ranking/sorts.h"

namespace kalvimo {

namespace {
void CheckCount(const ResultStore& store, const ResultTable& table, int32_t count)
{
    if (count > table.Capacity() || count > store.WorkTable.Capacity())
        throw InternalError("Sortierung von " + std::to_string(count) + " Results über die Größe einer Tabelle hinaus");
}
} // namespace

void RankTable(ResultStore& store, ResultTable& table, int32_t count, SortKey key, Host* host,
               std::span<uint8_t> companion)
{
    if (count <= 1)
        return;
    CheckCount(store, table, count);
    // Moving the entries into WorkTable, ranking them there and moving them
    // back leaves every table as ranking them where they are: the sort's
    // order depends only on the entries, and WorkTable would get its own
    // entries back. So they are ranked in place, which touches no page of
    // WorkTable and walks the entries once less each way.
    (key == SortKey::Percent ? SortByPercent : SortByPoints)(table, count, host, companion, {});
}

void RankTableAndWrite(ResultStore& store, ResultTable& table, int32_t count, SortKey key, int32_t n, ByteSink& sink,
                       Host* host)
{
    CheckCount(store, table, count);
    if (n < 0 || n > count)
        throw InternalError("Schreiben von " + std::to_string(n) + " der " + std::to_string(count) +
                            " sortierten Results");
    ResultWriter writer(sink, host);
    int32_t written = 0;
    auto writeUpTo = [&](int32_t settled) {
        const int32_t upTo = std::min(settled, n);
        if (upTo > written) {
            writer.Write(table.Entries(upTo), written + 1, upTo);
            written = upTo;
        }
    };
    if (count > 1)
        (key == SortKey::Percent ? SortByPercent : SortByPoints)(table, count, host, {}, writeUpTo);
    writeUpTo(n);
    writer.Finish();
}

} // namespace kalvimo
