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
    if (store.BunkerCount == 0 && store.TxtCount == 0)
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
    return static_cast<int64_t>(store.BunkerCount) + store.TxtCount <= store.BunkerTable.Capacity();
}

std::string BunkerFullMessage()
{
    return "Der Bunker fasst höchstens " + IntToStr(kBunkerCapacity) + " Results; results.txt passt nicht mehr hinein.";
}

void PourTxtIntoBunker(ResultStore& store)
{
    if (!TxtFitsIntoBunker(store))
        throw CapacityError(BunkerFullMessage());
    const int32_t points = CheckedAdd(store.BunkerPoints, store.TxtPoints);
    for (int32_t i = 1; i <= store.TxtCount; ++i) {
        ++store.BunkerCount;
        store.BunkerTable[store.BunkerCount] = std::move(store.TxtTable[i]);
        store.TxtTable[i] = TResult{};
    }
    store.TxtCount = 0;
    store.BunkerPoints = points;
    store.TxtPoints = 0;
    if (store.TxtBest > store.BunkerBest)
        store.BunkerBest = store.TxtBest;
    store.TxtBest = 0.0;
}

bool BunkerHoldsEnoughFor(const ResultStore& store, int32_t target)
{
    const int32_t n = store.BunkerCount;
    if (n < kMinBunkerCount || store.BunkerPoints < target)
        return false;
    int64_t last = 0;
    for (int32_t j = n - kLastEntriesChecked + 1; j <= n; ++j)
        last += store.BunkerTable[j].Points;
    return target >= last;
}

void TakeUploadSet(ResultStore& store, int32_t target, Host* host)
{
    const int32_t n = store.BunkerCount;
    std::vector<int32_t> points(static_cast<size_t>(n));
    for (int32_t j = 1; j <= n; ++j)
        points[static_cast<size_t>(j - 1)] = store.BunkerTable[j].Points;
    const UploadSet set = ChooseUploadSet(points, target);

    // The taken entries are marked and given 0 points, ranked along with the
    // rest, and exactly they leave the bunker, whatever else is worth 0.
    std::vector<uint8_t> taken(static_cast<size_t>(n) + 1, 0);
    store.TxtCount = static_cast<int32_t>(set.positions.size());
    store.TxtPoints = set.sum;
    for (int32_t k = 1; k <= store.TxtCount; ++k) {
        const int32_t at = set.positions[static_cast<size_t>(k - 1)];
        store.TxtTable[k] = store.BunkerTable[at];
        store.BunkerTable[at].Points = 0;
        taken[static_cast<size_t>(at)] = 1;
    }
    store.TxtBest = GreatestPercent(store.TxtTable, store.TxtCount);

    RankTable(store, store.BunkerTable, n, SortKey::Points, host, taken);
    store.BunkerCount = KeepUnmarked(store.BunkerTable, n, taken);
    store.BunkerBest = GreatestPercent(store.BunkerTable, store.BunkerCount);
    store.BunkerPoints = CheckedSub(store.BunkerPoints, store.TxtPoints);
}

} // namespace kalvimo
