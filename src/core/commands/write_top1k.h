#pragma once
// "Top1k sichern" (kalvimo-cli top1k): the 1000 best results of results.dat
// by muon percentage, for top1k.dat.
#include <functional>
#include <optional>
#include <string>

#include "core/commands/outcome.h"

namespace kalvimo {

enum class Top1kRanking {
    WholeTable,   // the window: Dat is ranked by percent (unless it is) and scanned for duplicates first
    WhileWriting, // kalvimo-cli: the file's writing ranks only as far as the 1000 it writes
};

struct Top1kOutcome {
    std::optional<Notice> refusal; // fewer than 1000 results: nothing done
    bool ranked = false;           // WholeTable: Dat was ranked by percent and scanned now
    SaveItem file;                 // to write (safely, as a whole)
    std::string done;              // the status line once it is written
};

// The refusal when results.dat holds fewer results than top1k.dat takes.
std::optional<Notice> CheckTop1k(const ResultStore& store);

// CheckTop1k, then the file to write. onRanking (may be empty) runs right before the WholeTable ranking.
// With WholeTable, Dat ends Ranked::ByPercent and, when it was ranked now,
// unsaved with DupCount and DupList from a percent scan. host receives the
// ranking's progress, also while the file is written.
Top1kOutcome PrepareTop1k(ResultStore& store, const std::string& path, Top1kRanking ranking, Host* host,
                          const std::function<void()>& onRanking = {});

} // namespace kalvimo
