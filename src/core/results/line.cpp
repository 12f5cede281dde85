#include "core/results/line.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "core/errors.h"
#include "core/platform/platform.h"

namespace kalvimo {

namespace blocks {
namespace {

// Blocks from this size on come from the large-buffer memory of the
// platform (whole pages, possibly huge ones), smaller ones from malloc.
constexpr size_t kLargeBlock = size_t{1} << 20;
// A large block for a file reserves address space for twice the file and this
// much more, so that the client can go on appending to it for a long while.
constexpr size_t kFileGrowth = size_t{4} << 20;

struct Entry {
    char* bytes = nullptr;
    size_t size = 0; // bytes in use
    size_t room = 0; // bytes the memory holds
    bool large = false;
    bool ofFile = false; // noted by NoteFile
    bool mapped = false; // a file's pages mapped (CreateMapped)
};

// The mapped blocks' files, for the message when one is cut short. Also
// looked at by a writer on a thread of its own, hence the lock.
struct MappedPath {
    const char* bytes;
    std::string path;
};
std::mutex mappedPathsLock;
std::vector<MappedPath> mappedPaths;

struct KnownFile {
    uint64_t device;
    uint64_t inode;
    uint32_t block;
};

struct Registry {
    std::vector<Entry> entries{1};   // entry 0 is "no block"
    std::vector<uint32_t> counts{0}; // what refs points at
    std::vector<uint32_t> freeNumbers;
    std::vector<KnownFile> files; // the newest block of each file, a few at most
    size_t liveBlocks = 0;
    size_t liveBytes = 0;
};

Registry& TheRegistry()
{
    // Never destroyed: lines in static storage may be released after it.
    static Registry* registry = new Registry;
    return *registry;
}

// A mapped file's path no longer needed.
void ForgetPath(const char* bytes) noexcept
{
    const std::lock_guard<std::mutex> lock(mappedPathsLock);
    for (size_t i = 0; i < mappedPaths.size(); ++i)
        if (mappedPaths[i].bytes == bytes) {
            mappedPaths[i] = std::move(mappedPaths.back());
            mappedPaths.pop_back();
            return;
        }
}

void FreeMemory(const Entry& entry) noexcept
{
    if (entry.mapped) {
        ForgetPath(entry.bytes);
        platform::UnmapFile(entry.bytes, entry.room);
    } else if (entry.large) {
        platform::FreeLarge(entry.bytes, entry.room);
    } else {
        std::free(entry.bytes);
    }
}

// The page of bases that holds number's, made when it is first needed.
char** BasesPage(uint32_t number)
{
    char**& page = bases[number >> 12];
    if (!page) {
        page = static_cast<char**>(std::calloc(kBasesPerPage, sizeof(char*)));
        if (!page)
            throw std::bad_alloc();
    }
    return page;
}

// Gives the memory of entry a number; frees it when there is none.
uint32_t Enter(const Entry& entry)
{
    Registry& r = TheRegistry();
    uint32_t number;
    if (!r.freeNumbers.empty()) {
        number = r.freeNumbers.back();
        r.freeNumbers.pop_back();
        r.entries[number] = entry;
    } else {
        try {
            if (r.entries.size() > kMaxBlocks)
                throw std::bad_alloc();
            (void)BasesPage(static_cast<uint32_t>(r.entries.size()));
            r.entries.push_back(entry);
            r.counts.push_back(0);
        } catch (...) {
            if (r.entries.size() > r.counts.size())
                r.entries.pop_back();
            FreeMemory(entry);
            throw;
        }
        number = static_cast<uint32_t>(r.entries.size() - 1);
        refs = r.counts.data();
    }
    bases[number >> 12][number & (kBasesPerPage - 1)] = entry.bytes;
    r.counts[number] = 0;
    ++r.liveBlocks;
    r.liveBytes += entry.size;
    return number;
}

} // namespace

uint32_t* refs = nullptr; // set by Create, before any line holds a block

namespace {
// The first page, which holds block 0's null, is there from the start.
char* firstBases[kBasesPerPage] = {};
} // namespace
char** bases[(kMaxBlocks >> 12) + 1] = {firstBases};

#if !defined(NDEBUG)
void CheckThread() noexcept
{
    static const std::thread::id owner = std::this_thread::get_id();
    if (std::this_thread::get_id() != owner) {
        std::fputs("Kalvimo: eine Zeile wurde auf einem anderen Thread gezählt als dem der Ergebnistabellen\n", stderr);
        std::abort();
    }
}
#endif

uint32_t Create(size_t size, char** bytes)
{
    if (size > kMaxBytes)
        throw std::bad_alloc();
    Entry entry;
    entry.size = size;
    entry.room = size;
    entry.large = size >= kLargeBlock;
    const size_t allocated = size > 0 ? size : 1;
    entry.bytes = static_cast<char*>(entry.large ? platform::AllocateLarge(allocated) : std::malloc(allocated));
    if (!entry.bytes)
        throw std::bad_alloc();
    const uint32_t number = Enter(entry);
    *bytes = entry.bytes;
    return number;
}

uint32_t CreateForFile(size_t capacity, char** bytes)
{
    if (capacity > kMaxBytes)
        throw std::bad_alloc();
    Entry entry;
    entry.room = capacity > 0 ? capacity : 1;
    entry.large = entry.room >= kLargeBlock;
    if (entry.large) {
        const size_t reserved = entry.room <= (kMaxBytes - kFileGrowth) / 2 ? 2 * entry.room + kFileGrowth : kMaxBytes;
        if (reserved > entry.room) {
            entry.bytes = static_cast<char*>(platform::ReserveLarge(reserved, entry.room));
            if (entry.bytes)
                entry.room = reserved;
        }
        if (!entry.bytes)
            entry.bytes = static_cast<char*>(platform::AllocateLarge(entry.room));
    } else {
        entry.bytes = static_cast<char*>(std::malloc(entry.room));
    }
    if (!entry.bytes)
        throw std::bad_alloc();
    const uint32_t number = Enter(entry);
    *bytes = entry.bytes;
    return number;
}

uint32_t CreateMapped(const char* bytes, size_t size, const std::string& path)
{
    if (size > kMaxBytes)
        throw std::bad_alloc();
    Entry entry;
    entry.bytes = const_cast<char*>(bytes); // read only: the room is what is in use
    entry.size = size;
    entry.room = size;
    entry.mapped = true;
    {
        const std::lock_guard<std::mutex> lock(mappedPathsLock);
        mappedPaths.push_back(MappedPath{bytes, path});
    }
    try {
        return Enter(entry);
    } catch (...) {
        ForgetPath(bytes);
        throw;
    }
}

std::string LostFile() noexcept
{
    try {
        const std::lock_guard<std::mutex> lock(mappedPathsLock);
        for (const MappedPath& m : mappedPaths)
            if (platform::MappingLost(m.bytes))
                return m.path;
    } catch (...) {
        return "?"; // no memory for the path: still cut short
    }
    return {};
}

bool Lost(uint32_t block) noexcept
{
    if (!block)
        return false;
    const Entry& entry = TheRegistry().entries[block];
    return entry.mapped && platform::MappingLost(entry.bytes);
}

void Free(uint32_t block) noexcept
{
    Registry& r = TheRegistry();
    Entry& entry = r.entries[block];
    FreeMemory(entry);
    if (entry.ofFile) {
        for (size_t i = 0; i < r.files.size(); ++i)
            if (r.files[i].block == block) {
                r.files[i] = r.files.back();
                r.files.pop_back();
                break;
            }
    }
    --r.liveBlocks;
    r.liveBytes -= entry.size;
    entry = Entry{};
    bases[block >> 12][block & (kBasesPerPage - 1)] = nullptr;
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
char* BytesOf(uint32_t block) noexcept { return block ? TheRegistry().entries[block].bytes : nullptr; }
size_t RoomOf(uint32_t block) noexcept { return block ? TheRegistry().entries[block].room : 0; }

void Resize(uint32_t block, size_t size) noexcept
{
    Registry& r = TheRegistry();
    Entry& entry = r.entries[block];
    r.liveBytes = r.liveBytes - entry.size + size;
    entry.size = size;
}

void NoteFile(uint32_t block, uint64_t device, uint64_t inode) noexcept
{
    Registry& r = TheRegistry();
    r.entries[block].ofFile = true;
    for (KnownFile& f : r.files)
        if (f.device == device && f.inode == inode) {
            f.block = block;
            return;
        }
    try {
        r.files.push_back(KnownFile{device, inode, block});
    } catch (...) {
        // Not remembered: the next read of the file takes a block of its own.
    }
}

uint32_t BlockOfFile(uint64_t device, uint64_t inode) noexcept
{
    for (const KnownFile& f : TheRegistry().files)
        if (f.device == device && f.inode == inode)
            return f.block;
    return 0;
}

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
