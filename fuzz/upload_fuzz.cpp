// Fuzz target: the upload set search on arbitrary points and targets,
// negative ones included. A target below 0 is refused with a RangeError.
// Otherwise the set must name every position in range and at most once, its
// sum must be that of the listed points and never above the target; and
// where every entry is at most the target, the set must be the one that a
// plain transcription of the search finds.
//
// Input: bytes 0-3 the target in tenths (little-endian); then one byte per
// position: below 0xF8 it gives (byte - 64) * 10 tenths, from 0xF8 on the
// next four bytes give the points.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/errors.h"
#include "fuzz_check.h"
#include "core/upload/choose_upload_set.h"

namespace kalvimo::fuzz {
namespace {

constexpr size_t kMaxPositions = 4000;

struct Input {
    int32_t target = 0;
    std::vector<int32_t> points;
};

Input Decode(const uint8_t* data, size_t size)
{
    Input in;
    if (size < 4)
        return in;
    std::memcpy(&in.target, data, 4);
    for (size_t i = 4; i < size && in.points.size() < kMaxPositions; ++i) {
        if (data[i] < 0xF8) {
            in.points.push_back((static_cast<int32_t>(data[i]) - 64) * 10);
        } else if (i + 4 < size) {
            int32_t raw;
            std::memcpy(&raw, data + i + 1, 4);
            in.points.push_back(raw);
            i += 4;
        }
    }
    return in;
}

// The search step by step as its rules read, with 64-bit sums and a position
// list that grows as entries are appended.
class PlainSearch {
public:
    PlainSearch(const std::vector<int32_t>& points, int32_t target)
        : p_(points), n_(static_cast<int64_t>(points.size())), t_(target)
    {}

    UploadSet Run() { return t_ <= 50000 ? Small() : Large(); }
    int Attempts() const { return attempts_; }

private:
    int64_t P(int64_t j) const { return p_[static_cast<size_t>(j - 1)]; }

    void Put(size_t slot, int64_t j)
    {
        if (list_.size() < slot)
            list_.resize(slot);
        list_[slot - 1] = static_cast<int32_t>(j);
    }

    void Scan(int64_t a, int64_t b)
    {
        for (int64_t j = a; j <= b; ++j) {
            if (sum_ + P(j) <= t_) {
                ++count_;
                Put(count_, j);
                sum_ += P(j);
            }
        }
    }

    // A list worth more than the target (ten fixed entries alone can be) is
    // never taken.
    void Best()
    {
        if (sum_ > bestSum_ && sum_ <= t_) {
            bestSum_ = sum_;
            best_.assign(list_.begin(), list_.begin() + static_cast<std::ptrdiff_t>(count_));
        }
    }

    int64_t RunEnd(int64_t m, int64_t last) const
    {
        while (m < last && P(m) == P(m + 1))
            ++m;
        return m;
    }

    UploadSet Result() const { return UploadSet{best_, static_cast<int32_t>(bestSum_)}; }

    UploadSet Small()
    {
        if (n_ < 11)
            return {};
        int64_t baseSum = 0;
        for (int64_t k = 1; k <= 10; ++k) {
            Put(static_cast<size_t>(k), n_ - k);
            baseSum += P(n_ - k);
        }
        count_ = 10;
        sum_ = baseSum;
        int64_t m = 1;
        for (int attempt = 1;; ++attempt) {
            Scan(m, n_ - 11);
            attempts_ = attempt;
            Best();
            if (bestSum_ == t_ || m > n_ - 11)
                break;
            m = RunEnd(m, n_ - 10) + 1;
            count_ = 10;
            sum_ = baseSum;
            if (attempt == 50)
                break;
        }
        return Result();
    }

    UploadSet Large()
    {
        int64_t m = 1;
        for (int attempt = 1;; ++attempt) {
            Scan(m, n_);
            attempts_ = attempt;
            Best();
            if (bestSum_ == t_ && best_.size() > 10)
                break;
            if (m > n_ - 10)
                break;
            if (best_.size() <= 10) {
                m += (n_ - m) / 10;
                Put(1, m);
                count_ = 0;
                sum_ = 0;
            }
            if (best_.size() >= 10) {
                m = RunEnd(m, n_);
                count_ = 1;
                sum_ = P(list_[0]);
            }
            ++m;
            if (attempt == 50)
                break;
        }
        return Result();
    }

    const std::vector<int32_t>& p_;
    int64_t n_;
    int64_t t_;
    std::vector<int32_t> list_;
    size_t count_ = 0;
    int64_t sum_ = 0;
    std::vector<int32_t> best_;
    int64_t bestSum_ = 0;
    int attempts_ = 0;
};

} // namespace

void CheckUploadSet(const uint8_t* data, size_t size)
{
    const Input in = Decode(data, size);
    UploadSearchStats stats;
    if (in.target < 0) {
        // Not even the empty set stays within such a target: refused.
        bool refused = false;
        try {
            ChooseUploadSet(in.points, in.target, stats);
        } catch (const Error& e) {
            refused = e.Kind() == ErrorKind::Range;
        }
        FUZZ_CHECK(refused);
        return;
    }
    const UploadSet set = ChooseUploadSet(in.points, in.target, stats);
    FUZZ_CHECK(stats.attempts >= 0 && stats.attempts <= kMaxAttempts);

    const auto n = static_cast<int32_t>(in.points.size());
    std::vector<bool> taken(in.points.size() + 1, false);
    int64_t sum = 0;
    for (const int32_t j : set.positions) {
        FUZZ_CHECK(j >= 1 && j <= n);
        FUZZ_CHECK(!taken[static_cast<size_t>(j)]);
        taken[static_cast<size_t>(j)] = true;
        sum += in.points[static_cast<size_t>(j) - 1];
    }
    FUZZ_CHECK(set.sum == sum);
    FUZZ_CHECK(set.sum <= in.target);

    const bool allFit = std::all_of(in.points.begin(), in.points.end(), [&](int32_t p) { return p <= in.target; });
    if (allFit) {
        PlainSearch search(in.points, in.target);
        const UploadSet plain = search.Run();
        FUZZ_CHECK(set.positions == plain.positions);
        FUZZ_CHECK(set.sum == plain.sum);
        FUZZ_CHECK(stats.attempts == search.Attempts());
    }
}

} // namespace kalvimo::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kalvimo::fuzz::CheckUploadSet(data, size);
    return 0;
}
