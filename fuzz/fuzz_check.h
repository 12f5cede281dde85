#pragma once
// What every fuzz target shares: a check that stops the run with the failed
// condition, and the entry point that libFuzzer and the corpus replay call.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace kalvimo::fuzz {

[[noreturn]] inline void Fail(const char* condition, const char* file, int line)
{
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
    std::fflush(stderr);
    std::abort();
}

inline std::string_view AsText(const uint8_t* data, size_t size)
{
    return size == 0 ? std::string_view() : std::string_view(reinterpret_cast<const char*>(data), size);
}

} // namespace kalvimo::fuzz

#define FUZZ_CHECK(condition)                                                                                          \
    do {                                                                                                               \
        if (!(condition))                                                                                              \
            ::kalvimo::fuzz::Fail(#condition, __FILE__, __LINE__);                                                     \
    } while (0)

// Each target defines this; libFuzzer calls it with every input, the replay
// program with every file of the target's corpus.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
