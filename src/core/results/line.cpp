#include "results/line.h"

#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <new>
#include <vector>

#include "errors.h"
#include "platform/platform.h"

namespace kalvimo {

namespace blocks {
namespace {

// Blocks from this size on come from the large-buffer memory of the
// platform (whole pages, possibly huge ones), smaller ones from malloc.
constexpr size_t kLargeBlock = size_t{1} << 20;

struct Entry {
    char* bytes = nullptr;
    size_t size = 0;
    bool large = false;
};

struct Registry {
    std::vector<Entry> entries{1};   // entry 0 is "no block"
    std::vector<uint32_t> counts{0}; // what refs points at
    std::vector<uint32_t> freeNumbers;
    size_t liveBlocks = 0;
    size_t liveBytes = 0;
};

Registry& TheRegistry()
{
    // Never destroyed: lines in static storage may be released after it.
    static Registry* registry = new Registry;
    return *registry;
}

} // namespace

uint32_t* refs = nullptr; // set by Create, before any line holds a block

uint32_t Create(size_t size, char** bytes)
{
    Registry& r = TheRegistry();
    Entry entry;
    entry.size = size;
    entry.large = size >= kLargeBlock;
    const size_t allocated = size > 0 ? size : 1;
    entry.bytes = static_cast<char*>(entry.large ? platform::AllocateLarge(allocated) : std::malloc(allocated));
    if (!entry.bytes)
        throw std::bad_alloc();

    uint32_t number;
    if (!r.freeNumbers.empty()) {
        number = r.freeNumbers.back();
        r.freeNumbers.pop_back();
        r.entries[number] = entry;
    } else {
        if (r.entries.size() >= UINT32_MAX) {
            entry.large ? platform::FreeLarge(entry.bytes, allocated) : std::free(entry.bytes);
            throw std::bad_alloc();
        }
        number = static_cast<uint32_t>(r.entries.size());
        r.entries.push_back(entry);
        r.counts.push_back(0);
        refs = r.counts.data();
    }
    r.counts[number] = 0;
    ++r.liveBlocks;
    r.liveBytes += size;
    *bytes = entry.bytes;
    return number;
}

void Free(uint32_t block) noexcept
{
    Registry& r = TheRegistry();
    Entry& entry = r.entries[block];
    if (entry.large)
        platform::FreeLarge(entry.bytes, entry.size > 0 ? entry.size : 1);
    else
        std::free(entry.bytes);
    --r.liveBlocks;
    r.liveBytes -= entry.size;
    entry = Entry{};
    r.counts[block] = 0;
    try {
        r.freeNumbers.push_back(block);
    } catch (...) {
        // The number is lost; the registry stays consistent.
    }
}

void Discard(uint32_t block) noexcept
{
    if (block && TheRegistry().counts[block] == 0)
        Free(block);
}

size_t SizeOf(uint32_t block) noexcept { return block ? TheRegistry().entries[block].size : 0; }
uint32_t RefsOf(uint32_t block) noexcept { return block ? TheRegistry().counts[block] : 0; }
size_t LiveBlocks() noexcept { return TheRegistry().liveBlocks; }
size_t LiveBytes() noexcept { return TheRegistry().liveBytes; }

} // namespace blocks

Line::Line(std::string_view text)
{
    if (text.empty())
        return;
    if (text.size() > kMaxSize)
        throw InternalError("Zeile von " + std::to_string(text.size()) + " Bytes ist zu lang");
    char* bytes = nullptr;
    const uint32_t block = blocks::Create(text.size(), &bytes);
    std::memcpy(bytes, text.data(), text.size());
    *this = InBlock(block, bytes, text.size());
}

void PrintTo(const Line& line, std::ostream* out) { *out << std::quoted(std::string(line.View())); }

} // namespace kalvimo
