#include "core/commands/remove_duplicates.h"
#include "core/ranking/removal.h"
#include "core/results/writer.h"
#include "core/storage/save_set.h"
#include "core/storage/seen_files.h"

namespace kalvimo {

std::optional<Notice> CheckDupRound(const ResultStore& store, bool datTicked)
{
    if (!datTicked || store.DupCount == 0)
        return Notice::Message(kNoDupsMessage);
    return std::nullopt;
}

DupRoundOutcome RemoveOneDupRound(ResultStore& store, bool datTicked, const std::string& dupPath, Host* host)
{
    DupRoundOutcome outcome;
    if ((outcome.refusal = CheckDupRound(store, datTicked)))
        return outcome;
    const RemovalRound round = RemoveDuplicatesRound(
        store,
        [&](const ResultTable& dups, int32_t m) {
            // The duplicates file is never read: what another program does
            // to it matters only from the copy on.
            SeenFiles dupSeen;
            const ResultsAppend append(
                dupPath, m, [&](ByteSink& sink) { WriteResults(dups, m, sink, host); }, &dupSeen, host);
            SaveAsWhole({append.Item()}, host, &dupSeen);
            outcome.appended = append.Appended();
            outcome.held = append.Held();
        },
        host);
    store.Dat.Ranked = Ranked::ByPoints;
    store.Dat.Unsaved = true;
    outcome.removed = round.removed;
    outcome.done = AppendedText(dupPath, outcome.appended, outcome.held);
    return outcome;
}

} // namespace kalvimo
