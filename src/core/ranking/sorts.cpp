#include "core/ranking/sorts.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>
#include <vector>

#include "core/compiler.h"
#include "core/errors.h"
#include "core/large_array.h"
#include "core/speed_devices.h"

namespace kalvimo {

namespace {

// The ranking is a selection sort: pass i takes the first position of the
// largest key in i..count and exchanges it with i. Run literally that is
// count^2/2 comparisons, so the same passes are answered by a tournament tree
// over the keys still in play: each node holds the winner of its range (the
// largest key, the lower position on equal keys), the root answers a pass in
// O(1) and every change of a key costs one walk up, O(log n).
//
// A pass changes the keys in two places only: position i leaves play, and
// the position it was exchanged with now holds the old key of i. The record
// order that results is the selection sort's, exchange for exchange.
//
// A node is one unsigned number, the key in its high part in an order-keeping
// encoding and the complement of the position in its low part, so that the
// winner of two nodes is simply the larger number: the larger key, then the
// lower position. 0 is an empty node and loses against every real one.

// Signed 32-bit keys with the sign bit flipped; 64-bit nodes.
struct Int32Order {
    using Key = int32_t;
    using Node = uint64_t;
    static bool InPlay(Key) { return true; }
    static uint32_t Encode(Key key) { return static_cast<uint32_t>(key) ^ 0x8000'0000u; }
    static Node Pack(Key key, int32_t pos)
    {
        return (static_cast<Node>(Encode(key)) << 32) | (0xFFFF'FFFFu - static_cast<uint32_t>(pos));
    }
    static int32_t PosOf(Node node) { return static_cast<int32_t>(0xFFFF'FFFFu - static_cast<uint32_t>(node)); }
    // Whether the key of node is greater than key (never for an empty node).
    static bool Beats(Node node, Key key) { return static_cast<uint32_t>(node >> 32) > Encode(key); }
};

struct PointsOrder : Int32Order {
    static Key KeyOf(const TResult& r) { return r.Points; }
};

// The percentage p as a whole number of millionths n, when p is exactly what
// the reader makes of such a number (n / 1e6, bit for bit) and n fits in 32
// bits; false otherwise (-0.0, NaN, infinities, other fractions).
bool AsMillionths(double p, int32_t& n)
{
    if (!(std::fabs(p) <= 2148.0)) // NaN and infinities too; the range of n is checked below
        return false;
    const long long m = std::llround(p * 1e6);
    if (m < INT32_MIN || m > INT32_MAX ||
        std::bit_cast<uint64_t>(static_cast<double>(m) / 1e6) != std::bit_cast<uint64_t>(p))
        return false;
    n = static_cast<int32_t>(m);
    return true;
}

// Percentages that are all whole millionths, as every one the reader takes
// from a score line's usual field: ranked by those numbers. n / 1e6 grows
// strictly with n (the division rounds the same way for all, and these
// quotients lie far further apart than a double's steps), so comparing the
// numbers gives the same answers as comparing the percentages, with keys and
// nodes of half the size. Used only for a table that AllMillionths accepts,
// so that the rounding gives each n itself.
struct MillionthsOrder : Int32Order {
    static Key KeyOf(const TResult& r) { return static_cast<Key>(std::llround(r.Percent * 1e6)); }
};

bool AllMillionths(const TResult* entries, int32_t count)
{
    int32_t n = 0;
    for (int32_t p = 1; p <= count; ++p)
        if (!AsMillionths(entries[p].Percent, n))
            return false;
    return true;
}

// Percent: doubles compared with >. The encoding of the bits orders all
// numbers like >, with 0.0 and -0.0 made one key first. A NaN is never
// greater than anything, nor anything greater than it: it stays where it is
// and never wins a pass for another position, so it is kept out of the tree.
struct PercentOrder {
    using Key = double;
    using Node = Uint128;
    static Key KeyOf(const TResult& r) { return r.Percent; }
    static bool InPlay(Key key) { return !std::isnan(key); }
    static uint64_t Encode(Key key)
    {
        const uint64_t bits = std::bit_cast<uint64_t>(key + 0.0); // -0.0 + 0.0 is 0.0
        return (bits >> 63) != 0 ? ~bits : bits | (uint64_t{1} << 63);
    }
    static Node Pack(Key key, int32_t pos)
    {
        return MakeUint128(Encode(key), ~uint64_t{0} - static_cast<uint64_t>(pos));
    }
    static int32_t PosOf(Node node) { return static_cast<int32_t>(~uint64_t{0} - LowHalf(node)); }
    static bool Beats(Node node, Key key) { return InPlay(key) && HighHalf(node) > Encode(key); }
};

template <typename Order>
class Tournament {
public:
    using Key = typename Order::Key;
    using Node = typename Order::Node;

    // Over keys[p] for positions p = 1..count (keys[0] unused), which the
    // caller changes before it tells the tree (Set) and keeps alive.
    explicit Tournament(const LargeArray<Key>& keys)
        : keys_(keys), count_(static_cast<int32_t>(keys.size()) - 1),
          leaves_(LeavesFor((static_cast<size_t>(count_) + kSpan) / kSpan)), nodes_(2 * leaves_)
    {
        // Every node starts empty: the array is zero-filled.
        for (size_t leaf = 0; leaf * kSpan <= static_cast<size_t>(count_); ++leaf)
            nodes_[leaves_ + leaf] = WinnerOfLeaf(leaf);
        for (size_t v = leaves_ - 1; v >= 1; --v)
            nodes_[v] = std::max(nodes_[2 * v], nodes_[2 * v + 1]);
    }

    // The winner among all positions still in play; an empty node when none is.
    Node Best() const { return nodes_[1]; }

    // Position p, the first still in play, leaves it: passes go in order.
    void Remove(int32_t p)
    {
        gone_ = p;
        Replay(p);
    }
    // The key of p changed (keys[p] holds the new one).
    void Set(int32_t p) { Replay(p); }

private:
    // A leaf answers for kSpan neighbouring positions, whose keys it looks
    // through when one of them changes: a tree of a 32nd of the size,
    // whose upper part stays in the cache.
    static constexpr size_t kSpan = 32;

    static size_t LeavesFor(size_t count)
    {
        size_t leaves = 1;
        while (leaves < count)
            leaves *= 2;
        return leaves;
    }

    // The winner of positions leaf * kSpan .. leaf * kSpan + kSpan - 1 that
    // are still in play (position 0 never is).
    Node WinnerOfLeaf(size_t leaf) const
    {
        const size_t first = std::max(leaf * kSpan, static_cast<size_t>(gone_) + 1);
        const size_t last = std::min(leaf * kSpan + kSpan - 1, static_cast<size_t>(count_));
        Node winner{0};
        for (size_t p = first; p <= last; ++p)
            if (Order::InPlay(keys_[p]))
                winner = std::max(winner, Order::Pack(keys_[p], static_cast<int32_t>(p)));
        return winner;
    }

    // Settles the leaf of p anew and replays the matches above it, up to the
    // first node whose winner does not change.
    void Replay(int32_t p)
    {
        const size_t leaf = static_cast<size_t>(p) / kSpan;
        Node node = WinnerOfLeaf(leaf);
        size_t v = leaves_ + leaf;
        if (nodes_[v] == node)
            return;
        nodes_[v] = node;
        for (; v > 1; v /= 2) {
            node = std::max(node, nodes_[v ^ 1]);
            if (nodes_[v / 2] == node)
                break;
            nodes_[v / 2] = node;
        }
    }

    const LargeArray<Key>& keys_;
    const int32_t count_;
    int32_t gone_ = 0;    // positions up to this one are out of play
    const size_t leaves_; // half of the nodes
    LargeArray<Node> nodes_;
};

// The first pass after i whose gauge value differs from shown, the value of
// pass i. The value grows with the pass and changes where i / count * 100
// passes shown + 0.5; the estimate starts a little before that point and
// steps on to it, so no change is passed over.
int32_t NextGaugeChange(int32_t i, int32_t count, int shown)
{
    const double estimate = (shown + 0.5) * static_cast<double>(count) / 100.0 - 2.0;
    int32_t j = i + 1;
    if (estimate > j)
        j = static_cast<int32_t>(std::min(estimate, static_cast<double>(count)));
    while (j < count && GaugeValue(j, count) == shown)
        ++j;
    return j;
}

// What a ranking tells its host at the start of pass i: the gauge value
// whenever it changes, and the messages every 10th pass.
class PassReport {
public:
    PassReport(Host* host, int32_t count) : host_(host), count_(count) {}
    void Pass(int32_t i)
    {
        if (!host_)
            return;
        if (i >= nextGauge_) {
            const int gauge = GaugeValue(i, count_);
            if (gauge != shown_) {
                host_->SetProgress(gauge);
                shown_ = gauge;
            }
            nextGauge_ = NextGaugeChange(i, count_, shown_);
        }
        if (i % 10 == 0)
            host_->ProcessMessages();
    }

private:
    Host* host_;
    const int32_t count_;
    int shown_ = -1;
    int32_t nextGauge_ = 1; // the first pass whose gauge value may differ from shown
};

template <typename Order>
void SelectionRank(ResultTable& table, int32_t count, Host* host, std::span<uint8_t> companion, const Settled& settled,
                   int32_t lastPass)
{
    using Key = typename Order::Key;
    if (count <= 1)
        return;
    if (count > table.Capacity())
        throw InternalError("Sortierung von " + std::to_string(count) + " Results über die Tabelle hinaus");
    if (!companion.empty() && companion.size() <= static_cast<size_t>(count))
        throw InternalError("Begleitliste kürzer als die sortierte Tabelle");
    TResult* entries = table.Entries(count);

    LargeArray<Key> keys(static_cast<size_t>(count) + 1);
    for (int32_t p = 1; p <= count; ++p)
        keys[static_cast<size_t>(p)] = Order::KeyOf(entries[p]);
    Tournament<Order> tree(keys);

    // The exchanges are applied in batches, a little behind the passes that
    // choose them, so that the record at the far end of each can be fetched
    // ahead of time: those positions are scattered over the whole table.
    const size_t batch = Uses(Device::Prefetch) ? 256 : 1;
    constexpr size_t kAhead = 8;
    std::vector<int32_t> partner; // partner[k]: position exchanged in pass first + k, 0 for none
    partner.reserve(batch);
    int32_t first = 1;
    auto exchange = [&] {
        for (size_t k = 0; k < partner.size(); ++k) {
            if (k + kAhead < partner.size() && partner[k + kAhead] != 0) {
                const char* far = reinterpret_cast<const char*>(&entries[partner[k + kAhead]]);
                KALVIMO_PREFETCH_WRITE(far);
                KALVIMO_PREFETCH_WRITE(far + sizeof(TResult) - 1);
            }
            const int32_t at = first + static_cast<int32_t>(k);
            const int32_t other = partner[k];
            if (other == 0)
                continue;
            std::swap(entries[at], entries[other]);
            if (!companion.empty())
                std::swap(companion[static_cast<size_t>(at)], companion[static_cast<size_t>(other)]);
        }
        first += static_cast<int32_t>(partner.size());
        partner.clear();
    };
    // Records 1..first - 1 are final once their exchanges are applied.
    constexpr int32_t kSettledStretch = 8192;
    int32_t told = 0;
    auto tell = [&](int32_t upTo) {
        if (settled && upTo > told) {
            settled(upTo);
            told = upTo;
        }
    };

    // The gauge runs over the passes made: all count - 1, or the first ones.
    PassReport report(host, lastPass == count - 1 ? count : lastPass + 1);
    try {
        for (int32_t i = 1; i <= lastPass; ++i) {
            report.Pass(i);

            // Position i leaves play; a later position takes the pass only
            // with a strictly greater key (the first of equal largest ones).
            const Key own = keys[static_cast<size_t>(i)];
            tree.Remove(i);
            const auto rival = tree.Best();
            if (!Order::Beats(rival, own)) {
                partner.push_back(0);
            } else {
                const int32_t best = Order::PosOf(rival);
                partner.push_back(best);
                keys[static_cast<size_t>(best)] = own; // keys[i] is not read again
                tree.Set(best);
            }
            if (partner.size() == batch) {
                exchange();
                if (first - 1 - told >= kSettledStretch)
                    tell(first - 1);
            }
        }
    } catch (...) {
        exchange(); // leave the table as the passes so far have it
        throw;
    }
    exchange();
    tell(lastPass == count - 1 ? count : lastPass);
}

} // namespace

int GaugeValue(int32_t i, int32_t count)
{
    const double value = static_cast<double>(i) / static_cast<double>(count) * 100.0;
    double whole = std::floor(value);
    const double fraction = value - whole;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0))
        whole += 1.0;
    return static_cast<int>(whole);
}

bool RanksAsMillionths(const ResultTable& table, int32_t count)
{
    return Uses(Device::Millionths) && count > 1 && count <= table.Capacity() &&
           AllMillionths(table.Entries(count), count);
}

namespace {
// SelectionRank by percent, as whole millionths where the table allows.
void PercentRank(ResultTable& table, int32_t count, Host* host, std::span<uint8_t> companion, const Settled& settled,
                 int32_t lastPass)
{
    if (RanksAsMillionths(table, count))
        SelectionRank<MillionthsOrder>(table, count, host, companion, settled, lastPass);
    else
        SelectionRank<PercentOrder>(table, count, host, companion, settled, lastPass);
}
} // namespace

void SortByPercent(ResultTable& table, int32_t count, Host* host, std::span<uint8_t> companion, const Settled& settled)
{
    PercentRank(table, count, host, companion, settled, count - 1);
}

void SortByPoints(ResultTable& table, int32_t count, Host* host, std::span<uint8_t> companion, const Settled& settled)
{
    SelectionRank<PointsOrder>(table, count, host, companion, settled, count - 1);
}

void SortFirstByPercent(ResultTable& table, int32_t count, int32_t n, Host* host)
{
    PercentRank(table, count, host, {}, {}, std::clamp(n, 0, std::max(count - 1, 0)));
}

void SortFirstByPoints(ResultTable& table, int32_t count, int32_t n, Host* host)
{
    SelectionRank<PointsOrder>(table, count, host, {}, {}, std::clamp(n, 0, std::max(count - 1, 0)));
}

bool SortByPointsAfterZeroing(ResultTable& table, int32_t count, Host* host, std::span<uint8_t> zeroed)
{
    if (count <= 1)
        return true;
    if (count > table.Capacity() || zeroed.size() <= static_cast<size_t>(count))
        return false;
    TResult* entries = table.Entries(count);
    int32_t last = 0; // the points of the unmarked entry before, 0 for none yet
    bool any = false;
    for (int32_t p = 1; p <= count; ++p) {
        const int32_t points = entries[p].Points;
        if (zeroed[static_cast<size_t>(p)] != 0) {
            if (points != 0)
                return false;
            continue;
        }
        if (points < 0 || (any && points > last))
            return false;
        last = points;
        any = true;
    }

    // The selection sort on such a table: pass i finds a positive unmarked
    // entry at i, which is the greatest and first of what is left, and keeps
    // it; or an entry worth 0 at i, which it exchanges with the first entry
    // after i that is unmarked and positive, when there is one. Every entry
    // between those two is worth 0, the unmarked entries keep their order, and
    // the search for the next one goes on after the one just taken. Once no
    // positive entry is left, every key is 0 and no pass exchanges anything.
    PassReport report(host, count);
    int32_t next = 1; // where the search for the next unmarked positive entry goes on
    bool exchanging = true;
    for (int32_t i = 1; i <= count - 1; ++i) {
        report.Pass(i);
        if (!exchanging || entries[i].Points > 0)
            continue;
        next = std::max(next, i + 1);
        while (next <= count && zeroed[static_cast<size_t>(next)] != 0)
            ++next;
        if (next > count || entries[next].Points <= 0) {
            exchanging = false;
            continue;
        }
        std::swap(entries[i], entries[next]);
        std::swap(zeroed[static_cast<size_t>(i)], zeroed[static_cast<size_t>(next)]);
        ++next;
    }
    return true;
}

} // namespace kalvimo
