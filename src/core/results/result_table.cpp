#include "core/results/result_table.h"

#include <bit>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "core/platform/platform.h"

namespace kalvimo {

ResultTable::ResultTable(int32_t capacity) : capacity_(capacity < 0 ? 0 : capacity)
{
    bytes_ = (static_cast<size_t>(capacity_) + 1) * sizeof(TResult);
    // Zeroed memory holds empty records: empty lines, Percent 0, Points 0.
    entries_ = static_cast<TResult*>(platform::ReserveZeroed(bytes_));
    if (!entries_)
        throw std::bad_alloc();
}

ResultTable::~ResultTable()
{
    for (int32_t k = 1; k <= used_; ++k)
        entries_[k].~TResult();
    platform::FreeReserved(entries_, bytes_);
}

void ResultTable::ThrowIndex(int32_t k) const
{
    throw InternalError("Eintrag " + std::to_string(k) + " liegt außerhalb der Tabelle (1 bis " +
                        std::to_string(capacity_) + ")");
}

void ResultTable::ReleaseAll() noexcept
{
    // Only records that hold something are written: the pages of empty ones
    // may have been given back already, and writing would take them again.
    for (int32_t k = 1; k <= used_; ++k) {
        TResult& e = entries_[k];
        if (e.DesignLine.Block() != 0 || e.ScoreLine.Block() != 0 || std::bit_cast<uint64_t>(e.Percent) != 0 ||
            e.Points != 0)
            e = TResult{};
    }
    platform::DiscardPages(entries_ + 1, static_cast<size_t>(used_) * sizeof(TResult));
    used_ = 0;
}

namespace {

void CheckCount(const ResultTable& a, const ResultTable& b, int32_t n)
{
    if (n > a.Capacity() || n > b.Capacity())
        throw InternalError("Kopie von " + std::to_string(n) + " Results über die Größe einer Tabelle hinaus");
}

// Lines of the entries from..last that are the only holders of a block of
// which they use less than half are copied into one new block.
void PackStale(TResult* entries, int32_t from, int32_t last)
{
    if (from > last)
        return;
    struct Use {
        uint32_t block;
        uint32_t refs;
        size_t bytes;
    };
    std::vector<Use> uses;
    auto useOf = [&](uint32_t block) -> Use& {
        for (Use& u : uses)
            if (u.block == block)
                return u;
        uses.push_back(Use{block, 0, 0});
        return uses.back();
    };
    uint32_t lastBlock = 0;
    Use* lastUse = nullptr;
    auto note = [&](const Line& line) {
        if (line.Block() == 0)
            return;
        if (line.Block() != lastBlock) {
            lastBlock = line.Block();
            lastUse = &useOf(lastBlock);
        }
        ++lastUse->refs;
        lastUse->bytes += line.size();
    };
    for (int32_t k = from; k <= last; ++k) {
        note(entries[k].DesignLine);
        note(entries[k].ScoreLine);
    }

    size_t packedBytes = 0;
    std::vector<uint32_t> packed;
    for (const Use& u : uses) {
        if (u.refs == blocks::RefsOf(u.block) && 2 * u.bytes < blocks::SizeOf(u.block) &&
            u.bytes <= blocks::kMaxBytes - packedBytes) {
            packed.push_back(u.block);
            packedBytes += u.bytes;
        }
    }
    if (packed.empty())
        return;

    char* bytes = nullptr;
    const uint32_t target = blocks::Create(packedBytes, &bytes);
    size_t at = 0;
    auto move = [&](Line& line) {
        if (line.Block() == 0)
            return;
        bool found = false;
        for (uint32_t b : packed)
            found = found || b == line.Block();
        if (!found)
            return;
        std::memcpy(bytes + at, line.data(), line.size());
        line = Line::InBlock(target, bytes + at, line.size());
        at += line.size();
    };
    for (int32_t k = from; k <= last; ++k) {
        move(entries[k].DesignLine);
        move(entries[k].ScoreLine);
    }
    blocks::Discard(target); // only when nothing went in
}

} // namespace

void CopyToWorkTable(ResultStore& store, const ResultTable& table, int32_t n)
{
    if (n <= 0 || &table == &store.WorkTable)
        return;
    CheckCount(table, store.WorkTable, n);
    const TResult* from = table.Entries(n);
    TResult* to = store.WorkTable.Entries(n);
    for (int32_t k = 1; k <= n; ++k)
        to[k] = from[k];
}

void CopyFromWorkTable(ResultStore& store, ResultTable& table, int32_t n)
{
    if (n <= 0 || &table == &store.WorkTable)
        return;
    CheckCount(table, store.WorkTable, n);
    const TResult* from = store.WorkTable.Entries(n);
    TResult* to = table.Entries(n);
    for (int32_t k = 1; k <= n; ++k)
        to[k] = from[k];
}

void MoveFromWorkTable(ResultStore& store, ResultTable& table, int32_t n)
{
    if (&table == &store.WorkTable)
        return;
    if (n > 0) {
        CheckCount(table, store.WorkTable, n);
        TResult* from = store.WorkTable.Entries(n);
        TResult* to = table.Entries(n);
        // The moved-from records are emptied and their pages given back as
        // the move goes, so that the two tables are never both full.
        constexpr int32_t kChunk = 1 << 15;
        int32_t chunkStart = 1;
        for (int32_t k = 1; k <= n; ++k) {
            to[k] = std::move(from[k]);
            from[k].Percent = 0.0;
            from[k].Points = 0;
            if (k - chunkStart + 1 == kChunk || k == n) {
                platform::DiscardPages(from + chunkStart, static_cast<size_t>(k - chunkStart + 1) * sizeof(TResult));
                chunkStart = k + 1;
            }
        }
    }
    PackEntriesAbove(table, n);
}

void PackEntriesAbove(ResultTable& table, int32_t n)
{
    TResult* entries = table.Entries(0);
    PackStale(entries, n < 0 ? 1 : n + 1, table.Used());
}

int32_t KeepUnmarked(ResultTable& table, int32_t n, std::span<const uint8_t> marked)
{
    if (n <= 0)
        return 0;
    if (n > table.Capacity() || marked.size() <= static_cast<size_t>(n))
        throw InternalError("Markierungen decken die Tabelle nicht ab");
    TResult* entries = table.Entries(n);
    int32_t kept = 0;
    for (int32_t k = 1; k <= n; ++k) {
        if (marked[static_cast<size_t>(k)])
            continue;
        ++kept;
        if (kept != k)
            std::swap(entries[kept], entries[k]);
    }
    return kept;
}

double GreatestPercent(const ResultTable& table, int32_t count)
{
    if (count <= 0)
        return 0.0;
    const TResult* entries = table.Entries(count);
    double best = 0.0;
    for (int32_t k = 1; k <= count; ++k)
        if (entries[k].Percent > best)
            best = entries[k].Percent;
    return best;
}

} // namespace kalvimo
