#pragma once
// Merging a result file into a table: the results of several machines in
// one file, without losing or doubling one. Both front ends merge through
// MergeResultFileInto; the windows' row and kalvimo-cli's merge command only
// choose the files.
#include <cstdint>
#include <string>

#include "core/host.h"
#include "core/results/result_table.h"

namespace kalvimo {

// The three result files, each merged only into a table of its own kind:
// results.txt and bunker.rst by their names, any other file is a results.dat.
enum class ResultFileKind { Dat, Txt, Bunker };
ResultFileKind KindOfResultFile(const std::string& path);
// "results.dat", "results.txt", "bunker.rst".
const char* NameOfKind(ResultFileKind kind);
// Why a file of kind other is not merged into a table of kind into.
std::string OtherKindMessage(const std::string& path, ResultFileKind into);

// What a merge did: results appended, and results of the file that the
// table already held (exact pairs, also those that the file itself repeats).
// A merge that added nothing left the table as it was.
struct MergeOutcome {
    int32_t Added = 0;
    int32_t Skipped = 0;
    bool Changed() const noexcept { return Added > 0; }
};

// Appends to table[1..figures.Count], in the file's order, every result of
// the file at path whose design line and score line the table does not
// already hold as that same pair (compared byte for byte, line ends aside: a
// file with CR LF, LF or lone CR line ends gives the same lines). Results with the same
// score line under another design line are other results and are kept.
// The file is read as ReadResultFile reads it, into a table of its own.
// figures (Count, Points, Best) become the figures that reading the merged
// table's file would give. Nothing changes when the merge is refused:
// - a file that does not read, with the reader's error (a score line outside
//   the format, a number, anything but a regular file, more results than the
//   table's capacity), and a file with an odd number of lines (FormatError
//   with OddLineCountMessage: its last line belongs to no result);
// - a merge that would pass the table's capacity (CapacityError naming the
//   results there would be and the capacity);
// - a points sum beyond int32 (RangeError, as the reader of the merged file
//   would meet it).
// Entries above the new figures.Count keep what they held. host may be null.
MergeOutcome MergeResultFile(ResultTable& table, Figures& figures, const std::string& path, Host* host);

// MergeResultFile into the file table of kind of store, with its figures. A
// file of another kind is refused (FormatError, OtherKindMessage) before it
// is read: a merge never moves results between the kinds of file. When
// results.dat's table changes, its duplicates found by the last scan are
// forgotten (DupCount 0): the table is no longer ranked, and the next
// removal needs a ranking and a scan first. The caller shows a changed table
// as unsaved and clears its ranking marks.
MergeOutcome MergeResultFileInto(ResultStore& store, ResultFileKind kind, const std::string& path, Host* host);

} // namespace kalvimo
