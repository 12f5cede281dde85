#pragma once
// One round of the duplicate removal of results.dat: the recorded duplicates
// leave Dat.Table, which is left ranked by points and scanned again.
#include <cstdint>
#include <functional>

#include "core/host.h"
#include "core/results/result_table.h"

namespace kalvimo {

// Receives the duplicates of a round, dups[1..count] in the order the scan
// found them, and writes them out (results.dup). It runs before Dat.Table
// changes at all: when it throws, the round ends and nothing has changed.
using DupWriter = std::function<void(const ResultTable& dups, int32_t count)>;

// How many results a round took out and what they were worth (tenths).
struct RemovalRound {
    int32_t removed = 0;
    int32_t removedPoints = 0;
};

// One round, for store.DupCount > 0 (otherwise nothing happens and the round
// is empty): takes the first min(DupCount, kDupListSize) entries of DupList,
// copies those entries into WorkTable[1..m] and hands them to write; then
// gives them 0 points, ranks Dat.Table by points (progress through host) and
// drops exactly those m entries, whatever else is worth 0 or less. Dat.Figures.Count,
// Dat.Figures.Points and Dat.Figures.Best are set for the table left, and DupCount and DupList
// come from a fresh points scan of it, so a further round acts on indexes of
// the table as it now stands.
// Throws RangeError when the removed points leave int32 (before the writer
// runs), and whatever write or the ranking throws.
RemovalRound RemoveDuplicatesRound(ResultStore& store, const DupWriter& write, Host* host);

// Rounds of RemoveDuplicatesRound one after another until no duplicate is
// left, for a Dat.Table whose DupCount and DupList come from a points scan of
// it as it stands: the results each round would hand to its writer go into
// removed[1..total], round after round, in that order (removed must not be
// WorkTable and must hold them all), and Dat.Figures.Count, Dat.Table[1..Dat.Figures.Count],
// Dat.Figures.Points, Dat.Figures.Best and DupCount end as after the last round. Returns total.
// A table ranked by points with no entry below 0 (as the points ranking
// leaves a table that was read) is worked through in time O(n + d log d)
// for d duplicates: every round leaves the others in their order, so only
// the scan's pairs are followed; any other table goes through the rounds
// themselves (progress through host). What lies above Dat.Figures.Count afterwards
// and DupList are not part of the result. Throws RangeError as a round does,
// with the rounds before it made.
int64_t RemoveAllDuplicates(ResultStore& store, ResultTable& removed, Host* host);

// The points scan (FindDuplicates) of Dat.Table as it stands, found() once
// its DupCount and DupList are set, then RemoveAllDuplicates: the same
// result, with one scan of the table instead of two where the table is
// ranked by points from 0 up.
int64_t FindAndRemoveAllDuplicates(ResultStore& store, ResultTable& removed, Host* host,
                                   const std::function<void()>& found);

} // namespace kalvimo
