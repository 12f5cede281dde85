#pragma once
// The upload set builder ("results.txt", kalvimo-cli upload): pours
// results.txt into the bunker, ranks the bunker by points and takes the next
// upload set of the target size out of it as the new results.txt.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/commands/outcome.h"
#include "core/storage/table_files.h"

namespace kalvimo {

// The steps the front end may show as they begin or end.
enum class UploadStep {
    Poured,        // results.txt is in the bunker
    RankingBunker, // the bunker's ranking by points begins
    BunkerRanked,  // and has ended
    TakingSet,     // the new results.txt is taken out of the bunker
};

struct UploadInputs {
    std::string targetText; // Mpts, as the target field holds it
    bool rankBunker = true; // the bunker is ranked by points before the search (bunker.rst ticked)
    // results.txt and bunker.rst of the source folder with the files their
    // tables hold: it does not pour into a table whose file there is unread.
    // Empty for kalvimo-cli, which reads the files it works on itself.
    std::vector<FileOfTable> sources;
    std::function<void(UploadStep)> onStep; // may be empty
};

struct UploadOutcome {
    bool poured = false; // results.txt went into the bunker (the two are linked for the save)
    bool taken = false;  // the new results.txt was taken out
    // Why it stopped: before pouring nothing has changed; after it the
    // bunker holds what was poured (and ranked).
    std::optional<Notice> refusal;
    Figures uploadSet; // the new results.txt's figures, once taken
};

// The checks before pouring, in this order: the unread sources, then
// CheckBeforePouring. Nothing changes; the window makes them before its
// command begins.
std::optional<Notice> CheckUploadSet(const ResultStore& store, const UploadInputs& inputs);

// CheckUploadSet, the pouring, the ranking, the target, the bunker check and the taking, in
// that order. Txt and Bunker get their figures and state: a ranked bunker
// is Ranked::ByPoints and unsaved, and once the set is taken both tables
// are unsaved. host receives the ranking's progress. Throws what pouring,
// ranking and taking throw.
UploadOutcome BuildUploadSet(ResultStore& store, const UploadInputs& inputs, Host* host);

} // namespace kalvimo
