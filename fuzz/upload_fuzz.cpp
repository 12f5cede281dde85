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
#include "tests/support/oracles/upload_search.h"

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
        const oracle::LiteralUploadSet plain = oracle::LiteralUploadSearch(in.points, in.target);
        FUZZ_CHECK(set.positions == plain.positions);
        FUZZ_CHECK(set.sum == plain.sum);
        FUZZ_CHECK(stats.attempts == plain.attempts);
    }
}

} // namespace kalvimo::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kalvimo::fuzz::CheckUploadSet(data, size);
    return 0;
}
