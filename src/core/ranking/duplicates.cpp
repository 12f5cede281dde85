#include "core/ranking/duplicates.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/compiler.h"
#include "core/errors.h"

namespace kalvimo {

namespace {

// Runs up to this length are searched pair by pair; longer ones through a hash
// table of score lines, so that a run costs time linear in its length.
constexpr int32_t kShortRun = 24;
constexpr int32_t kPrefetchAhead = 32;

// A quick hash for short lines: eight bytes at a time, multiplied and folded.
uint64_t HashLine(std::string_view line)
{
    constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;
    uint64_t h = line.size() * kMul;
    const char* p = line.data();
    size_t left = line.size();
    for (; left >= 8; p += 8, left -= 8) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        h = (h ^ word) * kMul;
        h ^= h >> 29;
    }
    if (left > 0) {
        uint64_t word = 0;
        std::memcpy(&word, p, left);
        h = (h ^ word) * kMul;
    }
    h ^= h >> 32;
    return h * kMul;
}

// record(i, j) is told each entry j the scan records, with the entry i that
// found it.
template <typename Recorder>
class Scan {
public:
    Scan(const ResultStore& store, Recorder record) : store_(store), record_(record) {}

    // The scan proper: every entry i that has a later entry with the same key
    // in a row records the first such later entry whose score line equals its
    // own, if any; entries i are taken in ascending order. Equal keys stand in
    // maximal runs (equality is transitive on the keys that are equal to
    // anything at all; a NaN percentage ends every run), so the scan works run
    // by run.
    template <typename KeyOf>
    void Run(KeyOf keyOf)
    {
        const int32_t count = store_.Dat.Figures.Count;
        if (count > store_.Dat.Table.Capacity())
            throw InternalError("Dup-Suche über " + std::to_string(count) + " Results, die Tabelle fasst " +
                                std::to_string(store_.Dat.Table.Capacity()));
        if (count <= 0)
            return;
        const TResult* table = store_.Dat.Table.Entries(count);

        int32_t first = 1;
        while (first < count) {
            const auto key = keyOf(table[first]);
            int32_t last = first;
            while (last < count && keyOf(table[last + 1]) == key)
                ++last;
            if (last - first + 1 <= kShortRun)
                ShortRun(table, first, last);
            else
                LongRun(table, first, last);
            first = last + 1;
        }
    }

private:
    void ShortRun(const TResult* table, int32_t first, int32_t last)
    {
        for (int32_t i = first; i < last; ++i) {
            const std::string_view line = table[i].ScoreLine;
            for (int32_t j = i + 1; j <= last; ++j) {
                if (table[j].ScoreLine == line) {
                    record_(i, j);
                    break;
                }
            }
        }
    }

    // Walks the run backwards, noting for each entry the next later entry with
    // the same score line, then records those in ascending order of the entry.
    // The lines seen so far sit in an open-addressing table sized to the run:
    // each slot holds the line's hash and the latest (lowest) entry with it.
    void LongRun(const TResult* table, int32_t first, int32_t last)
    {
        const auto length = static_cast<size_t>(last - first + 1);
        size_t slots = 1;
        while (slots < 2 * length)
            slots *= 2;
        const size_t mask = slots - 1;
        slots_.assign(slots, Slot{});
        next_.assign(length, 0);

        for (int32_t k = last; k >= first; --k) {
            // The lines may lie anywhere in their blocks: fetch a few ahead.
            if (k - kPrefetchAhead >= first)
                KALVIMO_PREFETCH(table[k - kPrefetchAhead].ScoreLine.data());
            const std::string_view line = table[k].ScoreLine;
            const uint32_t hash = static_cast<uint32_t>(HashLine(line) >> 32);
            for (size_t at = hash & mask;; at = (at + 1) & mask) {
                Slot& slot = slots_[at];
                if (slot.entry == 0) {
                    slot = Slot{hash, k};
                    break;
                }
                if (slot.hash == hash && table[slot.entry].ScoreLine == line) {
                    next_[static_cast<size_t>(k - first)] = slot.entry;
                    slot.entry = k;
                    break;
                }
            }
        }
        for (size_t offset = 0; offset + 1 < length; ++offset)
            if (next_[offset] != 0)
                record_(first + static_cast<int32_t>(offset), next_[offset]);
    }

    struct Slot {
        uint32_t hash = 0; // the upper half of the line's hash
        int32_t entry = 0; // 0: free
    };

    const ResultStore& store_;
    Recorder record_;
    std::vector<Slot> slots_;
    std::vector<int32_t> next_;
};

template <typename Recorder>
void ScanTable(const ResultStore& store, DupKey mode, Recorder record)
{
    Scan<Recorder> scan(store, record);
    if (mode == DupKey::Percent)
        scan.Run([](const TResult& r) { return r.Percent; });
    else
        scan.Run([](const TResult& r) { return r.Points; });
}

// The scan that records DupCount and DupList, telling pair(i, j) of each
// entry it records.
template <typename Pair>
void RecordDuplicates(ResultStore& store, DupKey mode, const Pair& pair)
{
    int32_t found = 0;
    std::array<int32_t, kDupListSize + 1>& list = store.DupList;
    ScanTable(store, mode, [&found, &list, &pair](int32_t i, int32_t j) {
        ++found;
        if (found <= kDupListSize)
            list[static_cast<size_t>(found)] = j;
        pair(i, j);
    });
    store.DupCount = found;
}

} // namespace

void FindDuplicates(ResultStore& store, DupKey mode)
{
    RecordDuplicates(store, mode, [](int32_t, int32_t) {});
}

void FindDuplicates(ResultStore& store, DupKey mode, const std::function<void(int32_t, int32_t)>& pair)
{
    RecordDuplicates(store, mode, pair);
}

} // namespace kalvimo
