#pragma once
// What one "Daten sichern" does with each result file, and whether it may:
// a ticked table with results is written, a ticked table that was read in
// this run and has become empty has its file deleted, everything else is
// left alone. Tables between which results were moved in memory are linked:
// saving only one of them would leave those results in no file, so such a
// save is refused until both are ticked.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/results/result_table.h"

namespace kalvimo {

enum class SaveAction { Leave, Write, Delete };

struct SaveRow {
    std::string file; // the file name, which is also the caption of its check box
    bool ticked = false;
    Figures figures; // the table's, as it stands
    bool readThisRun = false;
};

// Pairs of rows (indices into the save's rows) whose results were moved
// between them since both were last saved together. Reading one of a pair
// again brings back its file's state but not the other's: until the other
// is read again too, writing the other would lose what moved.
class TableLinks {
public:
    struct Pair {
        size_t a = 0, b = 0;
        bool aReadAgain = false, bReadAgain = false;
    };
    // Results moved between a and b (again): a pair already linked keeps
    // what it knows of reads since.
    void Link(size_t a, size_t b);
    // The table of row is about to be replaced by its file; a pair whose
    // two tables have both been read again is no longer linked.
    void ReadAgain(size_t row);
    // The links of every pair the finished save has both ticked end.
    void SavedTogether(const std::vector<SaveRow>& rows);
    const std::vector<Pair>& Pairs() const { return pairs_; }

private:
    std::vector<Pair> pairs_;
};

struct SavePlan {
    std::vector<SaveAction> actions; // one per row
    std::string refusal;             // not empty: nothing may be saved, show this
};

SavePlan PlanSave(const std::vector<SaveRow>& rows, const TableLinks& links);

} // namespace kalvimo
