#pragma once
// A fast 64-bit check sum of bytes, to tell whether a file still holds what
// was read or written. Not a cryptographic hash: it guards against change,
// not against intent.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace kalvimo {

class ContentHash {
public:
    void Add(const char* data, size_t size)
    {
        total_ += size;
        // Bytes left over from the last call are completed first.
        while (size > 0 && pending_ > 0) {
            Push(static_cast<unsigned char>(*data++));
            --size;
        }
        while (size >= 8) {
            uint64_t word;
            std::memcpy(&word, data, 8);
            Mix(word);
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
        uint64_t h = state_;
        if (pending_ > 0)
            h = Round(h, partial_ | (uint64_t{pending_} << 59));
        h ^= total_;
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdULL;
        h ^= h >> 33;
        return h;
    }

private:
    static uint64_t Round(uint64_t h, uint64_t word)
    {
        h ^= word * 0x9e3779b97f4a7c15ULL;
        h = (h << 27) | (h >> 37);
        return h * 0xc2b2ae3d27d4eb4fULL + 0x165667b19e3779f9ULL;
    }
    void Mix(uint64_t word) { state_ = Round(state_, word); }
    void Push(unsigned char c)
    {
        partial_ |= uint64_t{c} << (8 * pending_);
        if (++pending_ == 8) {
            Mix(partial_);
            partial_ = 0;
            pending_ = 0;
        }
    }

    uint64_t state_ = 0x27d4eb2f165667c5ULL;
    uint64_t partial_ = 0;
    unsigned pending_ = 0;
    uint64_t total_ = 0;
};

// The check sum of a whole file, read in blocks; false when it cannot be read.
bool HashFile(const std::string& path, uint64_t& hash);

} // namespace kalvimo
