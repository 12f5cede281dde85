#include "core/upload/bunker.h"

#include <utility>
#include <vector>

#include "core/errors.h"
#include "core/numbers/convert.h"
#include "core/ranking/rank_table.h"
#include "core/upload/choose_upload_set.h"
#include "core/upload/target.h"

namespace kalvimo {

UploadCheck CheckBeforePouring(const ResultStore& store, std::string_view targetText)
{
    if (store.Bunker.Figures.Count == 0 && store.Txt.Figures.Count == 0)
        return {UploadRefusal::NoData, kNoDataMessage};
    if (!TxtFitsIntoBunker(store))
        return {UploadRefusal::BunkerFull, BunkerFullMessage()};
    try {
        (void)ParseTarget(targetText);
    } catch (const RangeError& e) {
        return {UploadRefusal::BadTarget, e.what()};
    } catch (const ConvertError&) {
    }
    return {};
}

bool TxtFitsIntoBunker(const ResultStore& store)
{
    return static_cast<int64_t>(store.Bunker.Figures.Count) + store.Txt.Figures.Count <= store.Bunker.Table.Capacity();
}

std::string BunkerFullMessage()
{
    return "Der Bunker fasst höchstens " + IntToStr(kBunkerCapacity) + " Results; results.txt passt nicht mehr hinein.";
}

void PourTxtIntoBunker(ResultStore& store)
{
    if (!TxtFitsIntoBunker(store))
        throw CapacityError(BunkerFullMessage());
    const int32_t points = CheckedAdd(store.Bunker.Figures.Points, store.Txt.Figures.Points);
    for (int32_t i = 1; i <= store.Txt.Figures.Count; ++i) {
        ++store.Bunker.Figures.Count;
        store.Bunker.Table[store.Bunker.Figures.Count] = std::move(store.Txt.Table[i]);
        store.Txt.Table[i] = TResult{};
    }
    store.Txt.Figures.Count = 0;
    store.Bunker.Figures.Points = points;
    store.Txt.Figures.Points = 0;
    if (store.Txt.Figures.Best > store.Bunker.Figures.Best)
        store.Bunker.Figures.Best = store.Txt.Figures.Best;
    store.Txt.Figures.Best = 0.0;
}

bool BunkerHoldsEnoughFor(const ResultStore& store, int32_t target)
{
    const int32_t n = store.Bunker.Figures.Count;
    if (n < kMinBunkerCount || store.Bunker.Figures.Points < target)
        return false;
    int64_t last = 0;
    for (int32_t j = n - kLastEntriesChecked + 1; j <= n; ++j)
        last += store.Bunker.Table[j].Points;
    return target >= last;
}

void TakeUploadSet(ResultStore& store, int32_t target, Host* host)
{
    const int32_t n = store.Bunker.Figures.Count;
    std::vector<int32_t> points(static_cast<size_t>(n));
    for (int32_t j = 1; j <= n; ++j)
        points[static_cast<size_t>(j - 1)] = store.Bunker.Table[j].Points;
    const UploadSet set = ChooseUploadSet(points, target);

    // The taken entries are marked and given 0 points, ranked along with the
    // rest, and exactly they leave the bunker, whatever else is worth 0.
    std::vector<uint8_t> taken(static_cast<size_t>(n) + 1, 0);
    store.Txt.Figures.Count = static_cast<int32_t>(set.positions.size());
    store.Txt.Figures.Points = set.sum;
    for (int32_t k = 1; k <= store.Txt.Figures.Count; ++k) {
        const int32_t at = set.positions[static_cast<size_t>(k - 1)];
        store.Txt.Table[k] = store.Bunker.Table[at];
        store.Bunker.Table[at].Points = 0;
        taken[static_cast<size_t>(at)] = 1;
    }
    store.Txt.Figures.Best = GreatestPercent(store.Txt.Table, store.Txt.Figures.Count);

    RankTable(store, store.Bunker.Table, n, SortKey::Points, host, taken);
    store.Bunker.Figures.Count = KeepUnmarked(store.Bunker.Table, n, taken);
    store.Bunker.Figures.Best = GreatestPercent(store.Bunker.Table, store.Bunker.Figures.Count);
    store.Bunker.Figures.Points = CheckedSub(store.Bunker.Figures.Points, store.Txt.Figures.Points);
}

} // namespace kalvimo
