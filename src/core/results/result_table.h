#pragma once
// The fixed result tables and their figures. Tables are 1-based and hold their
// capacity for the whole run; entries above a table's count keep what they hold.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "results/result.h"

namespace kalvimo {

constexpr int32_t kWorkCapacity = 500000;
constexpr int32_t kDatCapacity = 500000;
constexpr int32_t kTxtCapacity = 100000;
constexpr int32_t kBunkerCapacity = 100000;
constexpr int32_t kDupListSize = 250;

class ResultTable {
public:
    explicit ResultTable(int32_t capacity) : entries_(static_cast<size_t>(capacity) + 1), capacity_(capacity) {}
    ResultTable(const ResultTable&) = delete;
    ResultTable& operator=(const ResultTable&) = delete;

    int32_t Capacity() const noexcept { return capacity_; }
    // Entry k, 1 <= k <= Capacity(); outside that throws std::out_of_range.
    TResult& operator[](int32_t k) { return entries_.at(Index(k)); }
    const TResult& operator[](int32_t k) const { return entries_.at(Index(k)); }

private:
    static size_t Index(int32_t k) { return k < 1 ? static_cast<size_t>(-1) : static_cast<size_t>(k); }
    std::vector<TResult> entries_; // entry 0 is never used
    int32_t capacity_;
};

// Positions of the eight command buttons in CommandEnabled.
enum Command : int {
    CmdButton1 = 0,    // "Daten lesen"
    CmdButton2,        // "Löschen"
    CmdButton4,        // "Sortieren" by percentage
    CmdButton5,        // "Sortieren" by points
    CmdButton7,        // "Top1k sichern"
    CmdButton8,        // "Daten sichern"
    CmdButton9,        // "Rechner"
    CmdBtnGenResults,  // "results.txt"
    CommandCount
};

// All result data of a run: the four tables, the figures of the three file
// tables, the duplicates found and the saved enabled states of the commands.
struct ResultStore {
    ResultTable WorkTable{kWorkCapacity};
    ResultTable DatTable{kDatCapacity};
    ResultTable TxtTable{kTxtCapacity};
    ResultTable BunkerTable{kBunkerCapacity};

    int32_t DatCount = 0;
    double DatBest = 0.0;
    int32_t DatPoints = 0;
    int32_t TxtCount = 0;
    double TxtBest = 0.0;
    int32_t TxtPoints = 0;
    int32_t BunkerCount = 0;
    double BunkerBest = 0.0;
    int32_t BunkerPoints = 0;

    int32_t DupCount = 0;
    std::array<int32_t, kDupListSize + 1> DupList{}; // 1-based; DupList[0] unused

    std::array<bool, CommandCount> CommandEnabled{};
};

// WorkTable[k] := table[k] for k = 1..n; nothing for n <= 0.
void CopyToWorkTable(ResultStore& store, const ResultTable& table, int32_t n);
// table[k] := WorkTable[k] for k = 1..n; nothing for n <= 0.
void CopyFromWorkTable(ResultStore& store, ResultTable& table, int32_t n);

// Moves the entries k of table[1..n] whose marked[k] is 0 to the front, in
// their order, and returns how many there are; the marked entries end above
// that count. marked is indexed 1..n.
int32_t KeepUnmarked(ResultTable& table, int32_t n, std::span<const uint8_t> marked);

// The highest Percent of table[1..count], or 0 when none is above 0.
double GreatestPercent(const ResultTable& table, int32_t count);

} // namespace kalvimo
