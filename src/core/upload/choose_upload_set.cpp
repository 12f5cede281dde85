#include "core/upload/choose_upload_set.h"

#include <algorithm>
#include <limits>

#include "core/errors.h"
#include "core/numbers/convert.h"
#include "core/upload/target.h"

namespace kalvimo {

namespace {

// The number of positions of the base list of the small-target strategy and
// the best count at which the large-target strategy switches its restart rule.
constexpr int32_t kBaseCount = 10;

// State of one search. Position lists are filled from slot 1; slot k lives at
// index k - 1. Both lists are sized once, for the largest set possible.
class Search {
public:
    Search(std::span<const int32_t> points, int32_t target)
        : points_(points),
          n_(static_cast<int32_t>(std::min<size_t>(points.size(), std::numeric_limits<int32_t>::max()))),
          target_(target), current_(static_cast<size_t>(std::max(n_, 1))), best_(static_cast<size_t>(std::max(n_, 1)))
    {}

    UploadSet RunSmallTarget(UploadSearchStats& stats);
    UploadSet RunLargeTarget(UploadSearchStats& stats);

private:
    int64_t P(int32_t j) const { return points_[static_cast<size_t>(j - 1)]; }

    // Appends every position of a..b (ascending) that still fits under the
    // target behind the current list. A miss does not end the scan.
    void Scan(int32_t a, int32_t b)
    {
        for (int32_t j = a; j <= b; ++j) {
            const int64_t p = P(j);
            if (currentSum_ + p <= target_) {
                current_[static_cast<size_t>(currentCount_++)] = j;
                currentSum_ += p;
            }
        }
    }

    // Scan of a..b that passes over one position already in the list.
    void ScanSkipping(int32_t a, int32_t b, int32_t skip)
    {
        if (skip < a || skip > b) {
            Scan(a, b);
            return;
        }
        Scan(a, skip - 1);
        Scan(skip + 1, b);
    }

    // The current list becomes the best on a strictly greater sum that does
    // not pass the target.
    void UpdateBest()
    {
        if (currentSum_ > bestSum_ && currentSum_ <= target_) {
            bestSum_ = currentSum_;
            bestCount_ = currentCount_;
            std::copy_n(current_.begin(), currentCount_, best_.begin());
        }
    }

    // The last position of the run of equal points that begins at m, never beyond last.
    int32_t RunEnd(int32_t m, int32_t last) const
    {
        while (m < last && P(m) == P(m + 1))
            ++m;
        return m;
    }

    UploadSet TakeBest()
    {
        best_.resize(static_cast<size_t>(bestCount_));
        // 0 <= bestSum_ <= target_, so it fits.
        return UploadSet{std::move(best_), static_cast<int32_t>(bestSum_)};
    }

    std::span<const int32_t> points_;
    int32_t n_;
    int64_t target_;
    std::vector<int32_t> current_;
    int32_t currentCount_ = 0;
    int64_t currentSum_ = 0;
    std::vector<int32_t> best_;
    int32_t bestCount_ = 0;
    int64_t bestSum_ = 0;
};

UploadSet Search::RunSmallTarget(UploadSearchStats& stats)
{
    if (n_ < kBaseCount + 1)
        return {};
    const int32_t lastScanned = n_ - kBaseCount - 1; // N - 11

    // Base list: positions N-1, N-2, ..., N-10 in slots 1..10. Later slots
    // are overwritten by each attempt; these ten never are.
    int64_t baseSum = 0;
    for (int32_t k = 1; k <= kBaseCount; ++k) {
        current_[static_cast<size_t>(k - 1)] = n_ - k;
        baseSum += P(n_ - k);
    }
    currentCount_ = kBaseCount;
    currentSum_ = baseSum;

    int32_t m = 1;
    for (int attempt = 1;; ++attempt) {
        Scan(m, lastScanned);
        stats.attempts = attempt;
        UpdateBest();
        if (bestSum_ == target_ || m > lastScanned)
            break;
        m = RunEnd(m, n_ - kBaseCount) + 1;
        currentCount_ = kBaseCount;
        currentSum_ = baseSum;
        if (attempt == kMaxAttempts)
            break;
    }
    return TakeBest();
}

UploadSet Search::RunLargeTarget(UploadSearchStats& stats)
{
    currentCount_ = 0;
    currentSum_ = 0;
    int32_t m = 1;
    for (int attempt = 1;; ++attempt) {
        // Only slot 1 is ever carried into an attempt.
        const int32_t carried = currentCount_ == 1 ? current_[0] : 0;
        ScanSkipping(m, n_, carried);
        stats.attempts = attempt;
        UpdateBest();
        if (bestSum_ == target_ && bestCount_ > kBaseCount)
            break;
        if (m > n_ - kBaseCount)
            break;
        if (bestCount_ <= kBaseCount) {
            // Jump a tenth of the remaining span (at least 1, as m <= N - 10).
            m += (n_ - m) / 10;
            current_[0] = m;
            currentCount_ = 0;
            currentSum_ = 0;
        }
        if (bestCount_ >= kBaseCount) {
            // Keep slot 1 and go on behind the run of equal points at m.
            m = RunEnd(m, n_);
            const int64_t first = P(current_[0]);
            if (first <= target_) {
                currentCount_ = 1;
                currentSum_ = first;
            } else {
                currentCount_ = 0;
                currentSum_ = 0;
            }
        }
        ++m;
        if (attempt == kMaxAttempts)
            break;
    }
    return TakeBest();
}

} // namespace

UploadSet ChooseUploadSet(std::span<const int32_t> points, int32_t target, UploadSearchStats& stats)
{
    stats = UploadSearchStats{};
    if (target < 0)
        throw RangeError(TargetBelowZeroMessage(FormatTenths(target)));
    Search search(points, target);
    return target <= kSmallTargetLimit ? search.RunSmallTarget(stats) : search.RunLargeTarget(stats);
}

UploadSet ChooseUploadSet(std::span<const int32_t> points, int32_t target)
{
    UploadSearchStats stats;
    return ChooseUploadSet(points, target, stats);
}

} // namespace kalvimo
