#pragma once
// The fixed result tables and their figures. Tables are 1-based and hold their
// capacity for the whole run; entries above a table's count keep what they hold.
#include <array>
#include <cstdint>
#include <span>

#include "core/results/result.h"

namespace kalvimo {

#if defined(KALVIMO_TINY_TABLES)
// Only for the yardstick build of the start-up benchmark.
constexpr int32_t kWorkCapacity = 1000;
constexpr int32_t kDatCapacity = 1000;
constexpr int32_t kTxtCapacity = 1000;
constexpr int32_t kBunkerCapacity = 1000;
#else
constexpr int32_t kWorkCapacity = 500000;
constexpr int32_t kDatCapacity = 500000;
constexpr int32_t kTxtCapacity = 100000;
constexpr int32_t kBunkerCapacity = 100000;
#endif
constexpr int32_t kDupListSize = 250;

// A fixed table of results, 1-based. Its capacity is reserved when it is
// made, as zeroed memory whose pages the system hands out only when an entry
// is first written: an unused table costs no memory, however large.
class ResultTable {
public:
    explicit ResultTable(int32_t capacity);
    ~ResultTable();
    ResultTable(const ResultTable&) = delete;
    ResultTable& operator=(const ResultTable&) = delete;

    int32_t Capacity() const noexcept { return capacity_; }
    // Entry k, 1 <= k <= Capacity(); outside that throws InternalError.
    TResult& operator[](int32_t k)
    {
        CheckIndex(k);
        if (k > used_)
            used_ = k;
        return entries_[k];
    }
    const TResult& operator[](int32_t k) const
    {
        CheckIndex(k);
        return entries_[k];
    }

    // The entries for a loop over 1..last whose bound is checked here once:
    // p[1] .. p[last] (p[0] is never used). last above the capacity throws
    // InternalError. The writable form counts them as written.
    TResult* Entries(int32_t last)
    {
        CheckLast(last);
        if (last > used_)
            used_ = last;
        return entries_;
    }
    const TResult* Entries(int32_t last) const
    {
        CheckLast(last);
        return entries_;
    }

    // The highest entry ever handed out for writing; entries above it are empty.
    int32_t Used() const noexcept { return used_; }
    // Empties every entry and gives its memory back (for scratch tables).
    void ReleaseAll() noexcept;

private:
    void CheckIndex(int32_t k) const
    {
        if (k < 1 || k > capacity_)
            ThrowIndex(k);
    }
    void CheckLast(int32_t last) const
    {
        if (last > capacity_)
            ThrowIndex(last);
    }
    [[noreturn]] void ThrowIndex(int32_t k) const;

    TResult* entries_ = nullptr; // capacity + 1 records, entry 0 never used
    size_t bytes_ = 0;
    int32_t capacity_;
    int32_t used_ = 0;
};

// A table's figures, as the grid shows them: how many results, the best
// muon percentage and the points sum (tenths of Mpts).
struct Figures {
    int32_t Count = 0;
    double Best = 0.0;
    int32_t Points = 0;
};

// By which key a table was last ranked; No once a read, a pour or a removal
// of some of its results has left it in another order.
enum class Ranked { No, ByPercent, ByPoints };

// One file's table: its results, their figures and what the run knows of
// them; the windows show this state, they do not keep it.
struct FileTable {
    explicit FileTable(int32_t capacity) : Table(capacity) {}
    ResultTable Table;
    kalvimo::Figures Figures;
    kalvimo::Ranked Ranked = Ranked::No;
    // Changed in memory since it was last read or saved.
    bool Unsaved = false;
};

// The three file tables in the order of the grid's rows.
enum class TableId : size_t { Dat = 0, Txt = 1, Bunker = 2 };
constexpr size_t kFileTableCount = 3;

// All result data of a run: the work table, the three file tables with
// their figures and state, and the duplicates found in results.dat.
struct ResultStore {
    ResultTable WorkTable{kWorkCapacity};
    FileTable Dat{kDatCapacity};
    FileTable Txt{kTxtCapacity};
    FileTable Bunker{kBunkerCapacity};

    int32_t DupCount = 0;
    std::array<int32_t, kDupListSize + 1> DupList{}; // 1-based; DupList[0] unused

    FileTable& File(TableId id) { return id == TableId::Dat ? Dat : id == TableId::Txt ? Txt : Bunker; }
    const FileTable& File(TableId id) const { return id == TableId::Dat ? Dat : id == TableId::Txt ? Txt : Bunker; }
};

// WorkTable[k] := table[k] for k = 1..n; nothing for n <= 0.
void CopyToWorkTable(ResultStore& store, const ResultTable& table, int32_t n);
// table[k] := WorkTable[k] for k = 1..n; nothing for n <= 0.
void CopyFromWorkTable(ResultStore& store, ResultTable& table, int32_t n);
// As CopyFromWorkTable, but the records are moved: WorkTable[1..n] are left
// empty, and their memory is given back as the move goes. The entries of table above n keep their records; lines among them
// that alone keep a block alive that is mostly unused are copied into one
// block of their own, so that a shrinking table gives the rest back.
void MoveFromWorkTable(ResultStore& store, ResultTable& table, int32_t n);
// What MoveFromWorkTable does to the entries of table above n, for a table
// whose entries 1..n have been filled some other way.
void PackEntriesAbove(ResultTable& table, int32_t n);

// Moves the entries k of table[1..n] whose marked[k] is 0 to the front, in
// their order, and returns how many there are; the marked entries end above
// that count. marked is indexed 1..n.
int32_t KeepUnmarked(ResultTable& table, int32_t n, std::span<const uint8_t> marked);

// The highest Percent of table[1..count], or 0 when none is above 0.
double GreatestPercent(const ResultTable& table, int32_t count);

} // namespace kalvimo
