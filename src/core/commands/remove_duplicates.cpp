#include "core/commands/remove_duplicates.h"

#include "core/ranking/duplicates.h"
#include "core/ranking/rank_table.h"
#include "core/ranking/removal.h"
#include "core/results/writer.h"
#include "core/storage/save_set.h"
#include "core/storage/seen_files.h"

namespace kalvimo {

DedupeOutcome RemoveAllDups(ResultStore& store, const std::string& outPath, const std::string& dupPath, SeenFiles* seen,
                            Host* host, const std::function<void(DedupeStep, int32_t)>& onStep)
{
    const auto step = [&](DedupeStep s, int32_t dups) {
        if (onStep)
            onStep(s, dups);
    };
    step(DedupeStep::Ranking, 0);
    RankTable(store, store.Dat.Table, store.Dat.Figures.Count, SortKey::Points, host);

    // The removed results wait in a table of their own (records only, their
    // lines stay in the file's bytes) and are written straight from it into
    // the duplicates file by the save.
    auto removed = std::make_shared<ResultTable>(kDatCapacity);
    DedupeOutcome outcome;
    outcome.removed =
        FindAndRemoveAllDuplicates(store, *removed, host, [&] { step(DedupeStep::Removing, store.DupCount); });
    store.Dat.Ranked = Ranked::ByPoints;
    store.Dat.Unsaved = true;
    const int32_t total = static_cast<int32_t>(outcome.removed);
    const ResultsAppend append(
        dupPath, outcome.removed, [removed, total, host](ByteSink& sink) { WriteResults(*removed, total, sink, host); },
        seen, host);
    outcome.files.push_back(TableFileItem(outPath, store.Dat, host));
    if (append.Needed())
        outcome.files.push_back(append.Item());
    return outcome;
}

} // namespace kalvimo
