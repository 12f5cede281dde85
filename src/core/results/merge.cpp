#include "core/results/merge.h"

#include <algorithm>
#include <functional>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

#include "core/compiler.h"
#include "core/errors.h"
#include "core/platform/platform.h"
#include "core/results/reader.h"

namespace kalvimo {

namespace {

std::string FileName(const std::string& path) { return platform::Utf8Of(platform::PathOf(path).filename()); }

// How often the long loops let the windows breathe.
constexpr int32_t kMessageStep = 4096;

// The results a table holds, by their pair of lines: one check sum and one
// pointer per result, no copy of a line. Open addressing over twice as many
// slots as results, so that a look-up rarely passes more than one slot.
class PairIndex {
public:
    explicit PairIndex(size_t results)
    {
        size_t slots = 16;
        while (slots < 2 * results)
            slots <<= 1;
        slots_.resize(slots);
        mask_ = slots - 1;
    }

    // Takes in the pair of r unless an equal pair is in already; whether it
    // was taken in. r stays where it is while the index is used.
    bool Add(const TResult* r)
    {
        const uint64_t hash = HashOf(*r);
        for (size_t at = static_cast<size_t>(hash) & mask_;; at = (at + 1) & mask_) {
            Slot& slot = slots_[at];
            if (!slot.result) {
                slot = {hash, r};
                return true;
            }
            if (slot.hash == hash && slot.result->DesignLine == r->DesignLine && slot.result->ScoreLine == r->ScoreLine)
                return false;
        }
    }

private:
    struct Slot {
        uint64_t hash = 0;
        const TResult* result = nullptr;
    };

    static uint64_t HashOf(const TResult& r)
    {
        const std::hash<std::string_view> hash;
        uint64_t h = static_cast<uint64_t>(hash(r.DesignLine.View()));
        h ^= static_cast<uint64_t>(hash(r.ScoreLine.View())) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
        // The slot is taken from the low bits: every bit of the sum goes into them.
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdULL;
        h ^= h >> 33;
        return h;
    }

    std::vector<Slot> slots_;
    size_t mask_ = 0;
};

[[noreturn]] void ThrowOverflow(const std::string& fileName, int32_t k)
{
    throw RangeError("Fehler in " + fileName + ", Result " + std::to_string(k) + ": " + RangeError().what());
}

} // namespace

ResultFileKind KindOfResultFile(const std::string& path)
{
    const std::string name = FileName(path);
    if (name == "results.txt")
        return ResultFileKind::Txt;
    if (name == "bunker.rst")
        return ResultFileKind::Bunker;
    return ResultFileKind::Dat;
}

const char* NameOfKind(ResultFileKind kind)
{
    switch (kind) {
    case ResultFileKind::Txt: return "results.txt";
    case ResultFileKind::Bunker: return "bunker.rst";
    default: return "results.dat";
    }
}

std::string OtherKindMessage(const std::string& path, ResultFileKind into)
{
    return path + " ist eine " + NameOfKind(KindOfResultFile(path)) + ", das Ziel eine " + NameOfKind(into) +
           ": Zusammengeführt werden nur Dateien derselben Art (results.txt mit results.txt, bunker.rst mit "
           "bunker.rst; jede andere Datei gilt als results.dat).";
}

MergeOutcome MergeResultFile(ResultTable& table, Figures& figures, const std::string& path, Host* host)
{
    Host noHost;
    if (!host)
        host = &noHost;
    const std::string fileName = FileName(path);
    const int32_t capacity = table.Capacity();
    const int32_t have = std::clamp(figures.Count, 0, capacity);

    // The file's results, as a read of it into the table would take them;
    // their lines point into the file's bytes, which the appended ones keep.
    ResultTable incoming(capacity);
    Figures own;
    const ReadOutcome read = ReadResultFile(path, incoming, capacity, own, host);
    const int32_t n = own.Count;
    if (read.OddLineCount())
        throw FormatError(OddLineCountMessage(fileName, read.Lines));

    // Which of them are new: not in the table, and not earlier in the file.
    const TResult* held = std::as_const(table).Entries(have);
    const TResult* in = std::as_const(incoming).Entries(n);
    std::vector<int32_t> fresh;
    {
        PairIndex index(static_cast<size_t>(have) + static_cast<size_t>(n));
        for (int32_t k = 1; k <= have; ++k) {
            index.Add(&held[k]);
            if (k % kMessageStep == 0)
                host->ProcessMessages();
        }
        for (int32_t k = 1; k <= n; ++k) {
            if (index.Add(&in[k]))
                fresh.push_back(k);
            if (k % kMessageStep == 0)
                host->ProcessMessages();
        }
    }
    const int64_t total = int64_t{have} + static_cast<int64_t>(fresh.size());
    if (total > capacity)
        throw CapacityError("Mit " + fileName + " hätte die Tabelle " + std::to_string(total) +
                            " Results, Platz ist nur für " + std::to_string(capacity) +
                            ". Es wurde nichts hinzugefügt.");

    // The figures a read of the merged table's file gives: every result in
    // the table's order, the sum kept within int32 at every step.
    int32_t sum = 0;
    double highest = 0.0;
    for (int32_t k = 1; k <= have; ++k) {
        if (AddOverflows(sum, held[k].Points, &sum))
            throw RangeError();
        highest = std::max(highest, held[k].Percent);
    }
    for (const int32_t k : fresh) {
        if (AddOverflows(sum, in[k].Points, &sum))
            ThrowOverflow(fileName, k);
        highest = std::max(highest, in[k].Percent);
    }

    // Nothing can fail from here on but the packing, which is left out then.
    const auto last = static_cast<int32_t>(total);
    TResult* out = table.Entries(last);
    TResult* from = incoming.Entries(n);
    for (size_t i = 0; i < fresh.size(); ++i)
        out[have + 1 + static_cast<int32_t>(i)] = std::move(from[fresh[i]]);
    figures.Count = last;
    figures.Points = sum;
    figures.Best = highest;
    incoming.ReleaseAll();
    // A few results taken from a large file would keep all of its bytes.
    try {
        PackEntriesAbove(table, have);
    } catch (const std::bad_alloc&) {
    }
    return {static_cast<int32_t>(fresh.size()), n - static_cast<int32_t>(fresh.size())};
}

MergeOutcome MergeResultFileInto(ResultStore& store, ResultFileKind kind, const std::string& path, Host* host)
{
    if (KindOfResultFile(path) != kind)
        throw FormatError(OtherKindMessage(path, kind));
    FileTable& file = store.File(kind == ResultFileKind::Txt      ? TableId::Txt
                                 : kind == ResultFileKind::Bunker ? TableId::Bunker
                                                                  : TableId::Dat);
    const MergeOutcome outcome = MergeResultFile(file.Table, file.Figures, path, host);
    if (outcome.Changed()) {
        // No longer in the order of a ranking, and not in its file yet.
        file.Ranked = Ranked::No;
        file.Unsaved = true;
        if (kind == ResultFileKind::Dat)
            store.DupCount = 0;
    }
    return outcome;
}

} // namespace kalvimo
