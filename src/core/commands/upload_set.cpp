#include "core/commands/upload_set.h"

#include "core/errors.h"
#include "core/ranking/rank_table.h"
#include "core/upload/bunker.h"
#include "core/upload/target.h"

namespace kalvimo {

std::optional<Notice> CheckUploadSet(const ResultStore& store, const UploadInputs& inputs)
{
    if (const std::string unread = CheckReadBeforePouring(inputs.sources); !unread.empty())
        return Notice::Message(unread);
    const UploadCheck check = CheckBeforePouring(store, inputs.targetText);
    if (check.refusal == UploadRefusal::None)
        return std::nullopt;
    return check.refusal == UploadRefusal::BadTarget ? Notice::ErrorBox(check.message) : Notice::Message(check.message);
}

UploadOutcome BuildUploadSet(ResultStore& store, const UploadInputs& inputs, Host* host)
{
    UploadOutcome outcome;
    const auto step = [&](UploadStep s) {
        if (inputs.onStep)
            inputs.onStep(s);
    };
    if ((outcome.refusal = CheckUploadSet(store, inputs)))
        return outcome;

    PourTxtIntoBunker(store);
    store.Txt.Ranked = store.Bunker.Ranked = Ranked::No;
    outcome.poured = true;
    step(UploadStep::Poured);

    if (inputs.rankBunker && store.Bunker.Figures.Count > 1) {
        step(UploadStep::RankingBunker);
        RankTable(store, store.Bunker.Table, store.Bunker.Figures.Count, SortKey::Points, host);
        store.Bunker.Ranked = Ranked::ByPoints;
        store.Bunker.Unsaved = true;
        step(UploadStep::BunkerRanked);
    }

    int32_t target = 0;
    try {
        target = ParseTarget(inputs.targetText);
    } catch (const Error& e) {
        outcome.refusal = Notice{Notice::Shown::ErrorBox, e.what(), e.KindName()};
        return outcome;
    }
    if (!BunkerHoldsEnoughFor(store, target)) {
        outcome.refusal = Notice::Message(kTooLittleInBunkerMessage);
        return outcome;
    }
    store.Txt.Unsaved = store.Bunker.Unsaved = true;
    step(UploadStep::TakingSet);
    TakeUploadSet(store, target, host);
    outcome.taken = true;
    outcome.uploadSet = store.Txt.Figures;
    return outcome;
}

} // namespace kalvimo
