// Fuzz target: the two rankings and the duplicate scan, held against plain
// transcriptions of the selection sort and of the scan. Keys come from small
// palettes so that ties, NaN, both zeros and both infinities are common; a
// host that throws part-way must leave every record in the table once. The
// first passes alone, and the ranking in one walk after a removal round, are
// held against the same transcription.
//
// Input: byte 0 picks the host call that throws (0: none), byte 1 the scan
// mode of the unranked table; then two bytes per record: the low four bits
// of the first pick the percentage, the high four the points, the second
// byte the score line.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "fuzz_check.h"
#include "core/ranking/duplicates.h"
#include "core/ranking/sorts.h"
#include "core/results/result_table.h"
#include "tests/support/oracles/duplicate_scan.h"
#include "tests/support/oracles/selection_sort.h"

namespace kalvimo::fuzz {
namespace {

constexpr int32_t kMaxRecords = 600;

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kPercents[16] = {
    0.0,
    -0.0,
    std::numeric_limits<double>::quiet_NaN(),
    kInf,
    -kInf,
    1.0,
    2.0,
    2.0,
    -1.0,
    std::numeric_limits<double>::max(),
    std::numeric_limits<double>::denorm_min(),
    12.345678,
    7.5,
    7.5,
    -std::numeric_limits<double>::max(),
    99.999999,
};
const int32_t kPoints[16] = {
    0,
    0,
    1,
    -1,
    5,
    5,
    7,
    45,
    std::numeric_limits<int32_t>::min(),
    std::numeric_limits<int32_t>::max(),
    1234,
    -7,
    100,
    2,
    std::numeric_limits<int32_t>::min() + 1,
    std::numeric_limits<int32_t>::max() - 1,
};

struct Input {
    int throwAt = 0;
    DupKey unrankedMode = DupKey::Percent;
    std::vector<TResult> records; // records[k - 1] is entry k; DesignLine "r<k>" names it
};

Input Decode(const uint8_t* data, size_t size)
{
    Input in;
    if (size < 2)
        return in;
    in.throwAt = data[0];
    in.unrankedMode = data[1] % 2 ? DupKey::Points : DupKey::Percent;
    for (size_t i = 2; i + 1 < size && in.records.size() < kMaxRecords; i += 2) {
        TResult r;
        r.DesignLine = "r" + std::to_string(in.records.size() + 1);
        r.Percent = kPercents[data[i] & 15];
        r.Points = kPoints[data[i] >> 4];
        r.ScoreLine = "s" + std::to_string(data[i + 1] % 8);
        in.records.push_back(r);
    }
    return in;
}

int32_t Id(const TResult& r) { return std::stoi(r.DesignLine.substr(1)); }

// The ranking of records by Key's sort (double: percent, int32_t: points),
// through the plain selection sort; after the given number of passes only.
template <typename Key>
std::vector<TResult> PlainSelectionSort(std::vector<TResult> t, size_t passes = SIZE_MAX)
{
    oracle::LiteralSelectionSort(t, std::is_same_v<Key, double> ? SortKey::Percent : SortKey::Points, passes);
    return t;
}

struct HostThrows : std::runtime_error {
    HostThrows() : std::runtime_error("host") {}
};

class RecordingHost : public Host {
public:
    explicit RecordingHost(int throwAt) : throwAt_(throwAt) {}
    void ProcessMessages() override
    {
        ++processed;
        Call();
    }
    void SetProgress(int percent) override
    {
        progress.push_back(percent);
        Call();
    }
    int processed = 0;
    std::vector<int> progress;

private:
    void Call()
    {
        if (++calls_ == throwAt_)
            throw HostThrows();
    }
    int throwAt_;
    int calls_ = 0;
};

void Fill(ResultTable& table, const std::vector<TResult>& records)
{
    for (size_t k = 0; k < records.size(); ++k)
        table[static_cast<int32_t>(k) + 1] = records[k];
}

bool SameRecord(const TResult& a, const TResult& b)
{
    return a.DesignLine == b.DesignLine && a.ScoreLine == b.ScoreLine && a.Points == b.Points &&
           (a.Percent == b.Percent || (std::isnan(a.Percent) && std::isnan(b.Percent))) &&
           std::signbit(a.Percent) == std::signbit(b.Percent);
}

// Every record of the input once, unchanged, and the companion moved with it.
void CheckSameRecords(const ResultTable& table, const std::vector<uint8_t>& companion,
                      const std::vector<TResult>& records)
{
    const auto n = static_cast<int32_t>(records.size());
    std::vector<bool> seen(records.size() + 1, false);
    for (int32_t k = 1; k <= n; ++k) {
        const int32_t id = Id(table[k]);
        FUZZ_CHECK(id >= 1 && id <= n && !seen[static_cast<size_t>(id)]);
        seen[static_cast<size_t>(id)] = true;
        FUZZ_CHECK(SameRecord(table[k], records[static_cast<size_t>(id) - 1]));
        FUZZ_CHECK(companion[static_cast<size_t>(k)] == static_cast<uint8_t>(id));
    }
}

template <typename Key, typename Sort>
std::vector<TResult> CheckSort(const Input& in, Sort sort)
{
    const auto n = static_cast<int32_t>(in.records.size());
    const std::vector<TResult> expected = PlainSelectionSort<Key>(in.records);
    // The host calls of each pass, at its start: the gauge when it changes,
    // then every 10th pass the message processing.
    std::vector<int> expectedProgress;
    int expectedProcessed = 0;
    int32_t throwingPass = 0; // the pass whose host call throws, 0 for none
    for (int32_t i = 1; i <= n - 1; ++i) {
        const int gauge = static_cast<int>(std::nearbyint(static_cast<double>(i) / n * 100.0));
        if (expectedProgress.empty() || expectedProgress.back() != gauge)
            expectedProgress.push_back(gauge);
        expectedProcessed += i % 10 == 0;
        if (throwingPass == 0 && in.throwAt > 0 &&
            static_cast<int>(expectedProgress.size()) + expectedProcessed >= in.throwAt)
            throwingPass = i;
    }

    ResultTable table(std::max(n, 1));
    std::vector<uint8_t> companion(static_cast<size_t>(n) + 1);
    for (int32_t k = 0; k <= n; ++k)
        companion[static_cast<size_t>(k)] = static_cast<uint8_t>(k);
    Fill(table, in.records);
    RecordingHost host(0);
    sort(table, n, &host, std::span<uint8_t>(companion));
    for (int32_t k = 1; k <= n; ++k) {
        FUZZ_CHECK(SameRecord(table[k], expected[static_cast<size_t>(k) - 1]));
        FUZZ_CHECK(companion[static_cast<size_t>(k)] == static_cast<uint8_t>(Id(table[k])));
    }
    FUZZ_CHECK(host.progress == expectedProgress);
    FUZZ_CHECK(host.processed == expectedProcessed);

    if (in.throwAt > 0) {
        Fill(table, in.records);
        for (int32_t k = 0; k <= n; ++k)
            companion[static_cast<size_t>(k)] = static_cast<uint8_t>(k);
        RecordingHost throwing(in.throwAt);
        bool thrown = false;
        try {
            sort(table, n, &throwing, std::span<uint8_t>(companion));
        } catch (const HostThrows&) {
            thrown = true;
        }
        FUZZ_CHECK(thrown == (throwingPass > 0));
        CheckSameRecords(table, companion, in.records);
        // A throw leaves the table as the passes before the throwing one have it.
        if (thrown) {
            const std::vector<TResult> partial =
                PlainSelectionSort<Key>(in.records, static_cast<size_t>(throwingPass) - 1);
            for (int32_t k = 1; k <= n; ++k)
                FUZZ_CHECK(SameRecord(table[k], partial[static_cast<size_t>(k) - 1]));
        }
    }
    return expected;
}

ResultStore& Store()
{
    static ResultStore store;
    return store;
}

void CheckScan(const std::vector<TResult>& records, DupKey mode)
{
    ResultStore& store = Store();
    Fill(store.Dat.Table, records);
    store.Dat.Figures.Count = static_cast<int32_t>(records.size());
    store.DupCount = -3;
    store.DupList.fill(-5);
    FindDuplicates(store, mode);
    const std::vector<int32_t> found = oracle::LiteralDuplicateScan(records, mode);
    FUZZ_CHECK(store.DupCount == static_cast<int32_t>(found.size()));
    for (size_t k = 1; k <= static_cast<size_t>(kDupListSize); ++k)
        FUZZ_CHECK(store.DupList[k] == (k <= found.size() ? found[k - 1] : -5));
}

// The first passes only: the first n records as the whole sort leaves them.
template <typename Key, typename SortFirst>
void CheckFirst(const Input& in, const std::vector<TResult>& expected, SortFirst sortFirst)
{
    const auto n = static_cast<int32_t>(in.records.size());
    const int32_t first = n == 0 ? 0 : in.throwAt % (n + 1);
    ResultTable table(std::max(n, 1));
    Fill(table, in.records);
    sortFirst(table, n, first, nullptr);
    for (int32_t k = 1; k <= first; ++k)
        FUZZ_CHECK(SameRecord(table[k], expected[static_cast<size_t>(k) - 1]));
}

// A points-ranked table whose marked records (a third of them, chosen by
// byte 0) were given 0 points: the ranking in one walk is the plain one, or
// the walk refuses the table and leaves it as it was.
void CheckZeroing(const Input& in, std::vector<TResult> ranked)
{
    const auto n = static_cast<int32_t>(ranked.size());
    const auto marked = [&](const TResult& r) { return Id(r) % 3 == in.throwAt % 3; };
    bool suited = true;
    const TResult* before = nullptr;
    for (TResult& r : ranked) {
        if (marked(r)) {
            r.Points = 0;
            continue;
        }
        suited = suited && r.Points >= 0 && (!before || r.Points <= before->Points);
        before = &r;
    }
    ResultTable table(std::max(n, 1));
    Fill(table, ranked);
    std::vector<uint8_t> marks(static_cast<size_t>(n) + 1, 0);
    for (int32_t k = 1; k <= n; ++k)
        marks[static_cast<size_t>(k)] = marked(table[k]) ? 1 : 0;
    RecordingHost host(0);
    const bool done = SortByPointsAfterZeroing(table, n, &host, marks);
    FUZZ_CHECK(done == (suited || n <= 1));
    const std::vector<TResult> expected = done ? PlainSelectionSort<int32_t>(ranked) : ranked;
    for (int32_t k = 1; k <= n; ++k) {
        FUZZ_CHECK(SameRecord(table[k], expected[static_cast<size_t>(k) - 1]));
        FUZZ_CHECK(marks[static_cast<size_t>(k)] == (marked(table[k]) ? 1 : 0));
    }
}

} // namespace

void CheckRanking(const uint8_t* data, size_t size)
{
    const Input in = Decode(data, size);
    const auto byPercent = CheckSort<double>(
        in, [](ResultTable& t, int32_t n, Host* h, std::span<uint8_t> c) { SortByPercent(t, n, h, c); });
    const auto byPoints = CheckSort<int32_t>(
        in, [](ResultTable& t, int32_t n, Host* h, std::span<uint8_t> c) { SortByPoints(t, n, h, c); });
    CheckFirst<double>(in, byPercent, SortFirstByPercent);
    CheckFirst<int32_t>(in, byPoints, SortFirstByPoints);
    CheckZeroing(in, byPoints);
    CheckScan(byPercent, DupKey::Percent);
    CheckScan(byPoints, DupKey::Points);
    CheckScan(in.records, in.unrankedMode);
}

} // namespace kalvimo::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kalvimo::fuzz::CheckRanking(data, size);
    return 0;
}
