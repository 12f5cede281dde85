#include "core/commands/write_top1k.h"

#include "core/commands/rank_file_table.h"
#include "core/results/top1k.h"
#include "core/results/writer.h"

namespace kalvimo {

std::optional<Notice> CheckTop1k(const ResultStore& store)
{
    if (store.Dat.Figures.Count < kTop1kCount)
        return Notice::Message(kTooFewForTop1kMessage);
    return std::nullopt;
}

Top1kOutcome PrepareTop1k(ResultStore& store, const std::string& path, Top1kRanking ranking, Host* host,
                          const std::function<void()>& onRanking)
{
    Top1kOutcome outcome;
    FileTable& dat = store.Dat;
    if ((outcome.refusal = CheckTop1k(store)))
        return outcome;
    if (ranking == Top1kRanking::WhileWriting) {
        // Only the 1000 best are written: the ranking stops once they are in place.
        const int32_t count = dat.Figures.Count;
        outcome.file = {path, [&store, &dat, count, host](ByteSink& sink) {
                            RankFirstAndWrite(store, dat.Table, count, SortKey::Percent, kTop1kCount, sink, host);
                        }};
        dat.Ranked = Ranked::No;
    } else {
        if (dat.Ranked != Ranked::ByPercent) {
            if (onRanking)
                onRanking();
            RankFileTable(store, TableId::Dat, SortKey::Percent, host);
            outcome.ranked = true;
        }
        outcome.file = {path, [&dat, host](ByteSink& sink) { WriteResults(dat.Table, kTop1kCount, sink, host); }};
    }
    outcome.done = WrittenText(path, kTop1kCount);
    return outcome;
}

} // namespace kalvimo
