#pragma once
// A fast 64-bit check sum of bytes, to tell whether a file still holds what
// was read or written. Not a cryptographic hash: it guards against change,
// not against intent.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace kalvimo {

// The bytes are taken in segments of kSegment bytes: each is summed on its
// own, and the sums of the segments are chained in their order, so that the
// segments of a file can be summed on several processors at once and give
// the value of summing its bytes in one go. Up to one segment the value is
// that segment's own sum.
class ContentHash {
public:
    static constexpr size_t kSegment = size_t{1} << 20;

    void Add(const char* data, size_t size)
    {
        while (size > 0) {
            const size_t take = std::min(size, kSegment - static_cast<size_t>(segment_.total));
            segment_.Add(data, take);
            data += take;
            size -= take;
            if (segment_.total == kSegment)
                CloseSegment();
        }
    }

    uint64_t Value() const
    {
        if (segments_ == 0)
            return segment_.Value();
        if (segments_ == 1 && segment_.total == 0)
            return last_;
        uint64_t h = chain_;
        if (segment_.total > 0)
            h = Round(h, segment_.Value());
        return Finish(h, total_ + segment_.total);
    }

    // The sum of one segment, as Add over it alone would keep it.
    static uint64_t SegmentValue(const char* data, size_t size)
    {
        Segment s;
        s.Add(data, size);
        return s.Value();
    }
    // Value for the sums of the segments of bytes in their order (every one
    // kSegment bytes long but the last) and the number of bytes.
    template <typename Sums>
    static uint64_t Combine(const Sums& sums, uint64_t bytes)
    {
        if (sums.size() == 0)
            return Segment{}.Value();
        if (sums.size() == 1)
            return sums[0];
        uint64_t h = kChainSeed;
        for (const uint64_t sum : sums)
            h = Round(h, sum);
        return Finish(h, bytes);
    }

private:
    static constexpr uint64_t kSeed = 0x27d4eb2f165667c5ULL;
    static constexpr uint64_t kChainSeed = 0x9fb21c651e98df25ULL;

    static uint64_t Round(uint64_t h, uint64_t word)
    {
        h ^= word * 0x9e3779b97f4a7c15ULL;
        h = (h << 27) | (h >> 37);
        return h * 0xc2b2ae3d27d4eb4fULL + 0x165667b19e3779f9ULL;
    }
    static uint64_t Finish(uint64_t h, uint64_t total)
    {
        h ^= total;
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdULL;
        h ^= h >> 33;
        return h;
    }

    struct Segment {
        void Add(const char* data, size_t size)
        {
            total += size;
            // Bytes left over from the last call are completed first.
            while (size > 0 && pending > 0) {
                Push(static_cast<unsigned char>(*data++));
                --size;
            }
            while (size >= 8) {
                uint64_t word;
                std::memcpy(&word, data, 8);
                state = Round(state, word);
                data += 8;
                size -= 8;
            }
            while (size > 0) {
                Push(static_cast<unsigned char>(*data++));
                --size;
            }
        }
        uint64_t Value() const
        {
            uint64_t h = state;
            if (pending > 0)
                h = Round(h, partial | (uint64_t{pending} << 59));
            return Finish(h, total);
        }
        void Push(unsigned char c)
        {
            partial |= uint64_t{c} << (8 * pending);
            if (++pending == 8) {
                state = Round(state, partial);
                partial = 0;
                pending = 0;
            }
        }

        uint64_t state = kSeed;
        uint64_t partial = 0;
        unsigned pending = 0;
        uint64_t total = 0;
    };

    void CloseSegment()
    {
        last_ = segment_.Value();
        chain_ = Round(chain_, last_);
        total_ += segment_.total;
        ++segments_;
        segment_ = Segment{};
    }

    Segment segment_; // the segment being filled
    uint64_t chain_ = kChainSeed;
    uint64_t last_ = 0;     // the sum of the last whole segment
    uint64_t segments_ = 0; // whole segments chained
    uint64_t total_ = 0;    // their bytes
};

// The check sum of a whole file, its segments read and summed on up to four
// processors; false when it cannot be read (or is no regular file).
bool HashFile(const std::string& path, uint64_t& hash);

} // namespace kalvimo
