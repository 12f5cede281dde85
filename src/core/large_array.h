#pragma once
// A zero-filled array of a trivially copyable type for the large scratch
// arrays of a ranking or a read: from a size of 1 MiB on its memory comes
// from platform::AllocateLarge (whole pages of their own, given back to the
// system when freed), below that from calloc.
#include <cstddef>
#include <cstdlib>
#include <new>
#include <type_traits>

#include "core/platform/platform.h"

namespace kalvimo {

template <typename T>
class LargeArray {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    // n elements, all bytes zero. Throws std::bad_alloc.
    explicit LargeArray(size_t n) : size_(n)
    {
        if (n > SIZE_MAX / sizeof(T))
            throw std::bad_alloc();
        const size_t bytes = n * sizeof(T);
        large_ = bytes >= kLarge;
        void* memory = large_ ? platform::AllocateLarge(bytes) : std::calloc(n > 0 ? n : 1, sizeof(T));
        if (!memory)
            throw std::bad_alloc();
        data_ = static_cast<T*>(memory);
    }
    ~LargeArray()
    {
        if (large_)
            platform::FreeLarge(data_, size_ * sizeof(T));
        else
            std::free(data_);
    }
    LargeArray(const LargeArray&) = delete;
    LargeArray& operator=(const LargeArray&) = delete;

    T& operator[](size_t i) noexcept { return data_[i]; }
    const T& operator[](size_t i) const noexcept { return data_[i]; }
    T* data() noexcept { return data_; }
    size_t size() const noexcept { return size_; }

private:
    static constexpr size_t kLarge = size_t{1} << 20;
    T* data_ = nullptr;
    size_t size_ = 0;
    bool large_ = false;
};

} // namespace kalvimo
