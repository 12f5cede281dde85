#pragma once
// Compiler helpers with plain fallbacks: a prefetch hint, overflow-checked
// 32-bit arithmetic and an unsigned 128-bit number for compilers without the
// GCC/Clang builtins. KALVIMO_PORTABLE_FALLBACKS selects the fallbacks on any
// compiler, so that they can be tested.
#include <cstdint>
#include <limits>

#if (defined(__GNUC__) || defined(__clang__)) && !defined(KALVIMO_PORTABLE_FALLBACKS)
#define KALVIMO_BUILTINS 1
#endif

#if defined(KALVIMO_BUILTINS)
#define KALVIMO_PREFETCH(address) __builtin_prefetch(address)
#define KALVIMO_PREFETCH_WRITE(address) __builtin_prefetch(address, 1)
#define KALVIMO_LIKELY(x) __builtin_expect(!!(x), 1)
// For a helper made only of prefetches: inlined early, before the compiler
// can judge it a call without effects and drop it.
#define KALVIMO_ALWAYS_INLINE __attribute__((always_inline)) inline
#else
#define KALVIMO_PREFETCH(address) ((void)(address))
#define KALVIMO_PREFETCH_WRITE(address) ((void)(address))
#define KALVIMO_LIKELY(x) (x)
#define KALVIMO_ALWAYS_INLINE inline
#endif

namespace kalvimo {

// *result = a + b; true when the sum leaves int32 (*result is then unspecified).
inline bool AddOverflows(int32_t a, int32_t b, int32_t* result)
{
#if defined(KALVIMO_BUILTINS)
    return __builtin_add_overflow(a, b, result);
#else
    const int64_t sum = static_cast<int64_t>(a) + b;
    *result = static_cast<int32_t>(sum);
    return sum < std::numeric_limits<int32_t>::min() || sum > std::numeric_limits<int32_t>::max();
#endif
}

inline bool SubOverflows(int32_t a, int32_t b, int32_t* result)
{
#if defined(KALVIMO_BUILTINS)
    return __builtin_sub_overflow(a, b, result);
#else
    const int64_t difference = static_cast<int64_t>(a) - b;
    *result = static_cast<int32_t>(difference);
    return difference < std::numeric_limits<int32_t>::min() || difference > std::numeric_limits<int32_t>::max();
#endif
}

#if defined(__SIZEOF_INT128__) && defined(KALVIMO_BUILTINS)
__extension__ typedef unsigned __int128 Uint128;
inline Uint128 MakeUint128(uint64_t high, uint64_t low) { return (static_cast<Uint128>(high) << 64) | low; }
inline uint64_t HighHalf(Uint128 v) { return static_cast<uint64_t>(v >> 64); }
inline uint64_t LowHalf(Uint128 v) { return static_cast<uint64_t>(v); }
#else
// Ordered like the number high * 2^64 + low.
struct Uint128 {
    uint64_t high = 0;
    uint64_t low = 0;
    Uint128() = default;
    constexpr Uint128(uint64_t v) : low(v) {}
    constexpr Uint128(uint64_t h, uint64_t l) : high(h), low(l) {}
    friend constexpr bool operator==(Uint128 a, Uint128 b) { return a.high == b.high && a.low == b.low; }
    friend constexpr bool operator<(Uint128 a, Uint128 b)
    {
        return a.high < b.high || (a.high == b.high && a.low < b.low);
    }
};
inline Uint128 MakeUint128(uint64_t high, uint64_t low) { return Uint128(high, low); }
inline uint64_t HighHalf(Uint128 v) { return v.high; }
inline uint64_t LowHalf(Uint128 v) { return v.low; }
#endif

} // namespace kalvimo
