#pragma once
// The upload set search as its steps read, one to one: 1-based lists, 64-bit
// sums, at most 50 attempts. The reference that the core tests and the upload
// fuzz target hold ChooseUploadSet against, where every entry of the ranked
// bunker is at most the target.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kalvimo::oracle {

struct LiteralUploadSet {
    std::vector<int32_t> positions; // in the order taken
    int64_t sum = 0;
    int attempts = 0;
};

// points: the ranked bunker's points, position 1 first; T: the target in
// tenths. A list worth more than the target (the ten fixed entries of a small
// target alone can be) is never taken.
inline LiteralUploadSet LiteralUploadSearch(const std::vector<int32_t>& points, int64_t T)
{
    const int32_t N = static_cast<int32_t>(points.size());
    auto P = [&](int32_t j) -> int64_t { return points[static_cast<size_t>(j - 1)]; };
    std::vector<int32_t> current(static_cast<size_t>(N) + 2, 0);
    std::vector<int32_t> best(static_cast<size_t>(N) + 2, 0);
    int32_t currentCount = 0;
    int64_t currentSum = 0;
    int32_t bestCount = 0;
    int64_t bestSum = 0;
    int32_t m = 1;
    int attempts = 0;

    auto scan = [&](int32_t a, int32_t b) {
        for (int32_t j = a; j <= b; ++j) {
            if (currentSum + P(j) <= T) {
                currentCount = currentCount + 1;
                current[static_cast<size_t>(currentCount)] = j;
                currentSum = currentSum + P(j);
            }
        }
    };
    auto bestUpdate = [&] {
        if (currentSum > bestSum && currentSum <= T) {
            bestSum = currentSum;
            bestCount = currentCount;
            for (int32_t k = 1; k <= currentCount; ++k)
                best[static_cast<size_t>(k)] = current[static_cast<size_t>(k)];
        }
    };
    auto runEnd = [&](int32_t L) {
        while (m < L && P(m) == P(m + 1))
            m = m + 1;
    };

    if (T <= 50000) {
        if (N < 11)
            return {};
        int64_t baseSum = 0;
        for (int32_t k = 1; k <= 10; ++k) {
            current[static_cast<size_t>(k)] = N - k;
            baseSum = baseSum + P(N - k);
        }
        currentCount = 10;
        currentSum = baseSum;
        while (true) {
            scan(m, N - 11);
            attempts = attempts + 1;
            bestUpdate();
            if (bestSum == T)
                break;
            if (m > N - 11)
                break;
            runEnd(N - 10);
            m = m + 1;
            currentCount = 10;
            currentSum = baseSum;
            if (attempts == 50)
                break;
        }
    } else {
        while (true) {
            scan(m, N);
            attempts = attempts + 1;
            bestUpdate();
            if (bestSum == T && bestCount > 10)
                break;
            if (m > N - 10)
                break;
            if (bestCount <= 10) {
                m = m + (N - m) / 10;
                current[1] = m;
                currentCount = 0;
                currentSum = 0;
            }
            if (bestCount >= 10) {
                runEnd(N);
                currentCount = 1;
                currentSum = P(current[1]);
            }
            m = m + 1;
            if (attempts == 50)
                break;
        }
    }
    LiteralUploadSet result;
    result.positions.assign(best.begin() + 1, best.begin() + 1 + bestCount);
    result.sum = bestSum;
    result.attempts = attempts;
    return result;
}

} // namespace kalvimo::oracle
