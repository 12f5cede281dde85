#pragma once
// One line of a result file, held without a heap string of its own: a view
// of bytes in a shared block (the bytes of the file it was read from, or a
// small block made for a text set in code), which the line keeps alive.
//
// A line is ten bytes: the block's number (24 bits), where in the block the
// line starts (32 bits) and its length (24 bits), so that a result with its
// two lines and two numbers is a record of 32 bytes. A block therefore holds
// at most 4 GiB, a line at most 16 MiB, and at most 16.7 million blocks are
// alive at once.
//
// Blocks are counted references: copying a line costs one increment, moving
// it nothing, and a block is given back when the last line in it goes. The
// bytes of a block never change, so a copy shares nothing that a later change
// of the source could alter. A line whose bytes are all zero is the empty
// line, so zero-filled memory holds valid empty lines. Lines belong to one
// thread (the result tables live on the user-interface thread); other
// threads may only make lines with Line::Uncounted, whose references that
// thread then adds. Debug builds check this at every reference counted.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>

namespace kalvimo {

namespace blocks {
// The most bytes a block holds, and the highest block number.
inline constexpr size_t kMaxBytes = UINT32_MAX;
inline constexpr uint32_t kMaxBlocks = (uint32_t{1} << 24) - 1;

// The reference counts of the blocks, indexed by block number (0: none).
extern uint32_t* refs;
void Free(uint32_t block) noexcept;

// Where the bytes of each block start, in pages of kBasesPerPage numbers
// that never move once made, so that another thread may look a block up
// while new ones are made. bases[0][0], for block 0, is null.
inline constexpr uint32_t kBasesPerPage = uint32_t{1} << 12;
extern char** bases[(kMaxBlocks >> 12) + 1];
inline const char* BaseOf(uint32_t block) noexcept { return bases[block >> 12][block & (kBasesPerPage - 1)]; }

// A new block of size bytes (at most kMaxBytes) with no reference yet; its
// bytes are written by the caller before lines point into it. Throws
// std::bad_alloc.
uint32_t Create(size_t size, char** bytes);
// A new block for the bytes of a file, with no reference yet and room for
// at least capacity bytes (at most kMaxBytes). A large one has address space reserved behind
// that (untouched, it costs no memory), so that bytes appended to the file
// can be taken in place. It holds no bytes until Resize says how many.
uint32_t CreateForFile(size_t capacity, char** bytes);
// A block over the mapped bytes of the file at path (platform::MapFileForReading),
// with no reference yet; unmapped when it is freed. It has no room to grow.
// size is at most kMaxBytes.
uint32_t CreateMapped(const char* bytes, size_t size, const std::string& path);
// Whether the block is a mapping of a file that another program has cut
// short or written to since: its bytes may then be zeros or other bytes, and
// what was read from it may be wrong.
bool Lost(uint32_t block) noexcept;
// The path of a mapped file that was cut short or written to, empty when none was.
std::string LostFile() noexcept;
// Drops a block no line points into (after a failed fill).
void Discard(uint32_t block) noexcept;
// The bytes in use, which never change.
size_t SizeOf(uint32_t block) noexcept;
uint32_t RefsOf(uint32_t block) noexcept;
// The memory of a block: bytes from SizeOf up to RoomOf are unused and may be
// written before Resize takes them in.
char* BytesOf(uint32_t block) noexcept;
size_t RoomOf(uint32_t block) noexcept;
// Sets the bytes in use, at most RoomOf; a block lines point into only grows.
void Resize(uint32_t block, size_t size) noexcept;
// The file whose bytes a block was read from, by its device and inode: the
// block last noted for a file is found until it is freed. Its bytes are what
// the file held then, not necessarily what it holds now.
void NoteFile(uint32_t block, uint64_t device, uint64_t inode) noexcept;
uint32_t BlockOfFile(uint64_t device, uint64_t inode) noexcept;
// Blocks alive and the bytes they have in use, for tests and benchmarks.
size_t LiveBlocks() noexcept;
size_t LiveBytes() noexcept;

#if defined(NDEBUG)
inline void CheckThread() noexcept {}
#else
// The thread that counts the first reference owns every line; a reference
// counted on any other thread ends the program here with a message, instead
// of a count that goes wrong now and then. Debug builds only.
void CheckThread() noexcept;
#endif

inline void Retain(uint32_t block) noexcept
{
    if (block) {
        CheckThread();
        ++refs[block];
    }
}
inline void Release(uint32_t block) noexcept
{
    if (block) {
        CheckThread();
        if (--refs[block] == 0)
            Free(block);
    }
}
// Adds count references at once, for lines made with Line::Uncounted.
inline void RetainMany(uint32_t block, uint32_t count) noexcept
{
    if (block) {
        CheckThread();
        refs[block] += count;
    }
}
} // namespace blocks

class Line {
public:
    static constexpr size_t npos = std::string::npos;

    Line() noexcept = default;
    Line(std::string_view text);
    Line(const std::string& text) : Line(std::string_view(text)) {}
    Line(const char* text) : Line(std::string_view(text)) {}
    Line(const Line& other) noexcept
    {
        std::memcpy(raw_, other.raw_, sizeof raw_);
        blocks::Retain(Block());
    }
    Line(Line&& other) noexcept
    {
        std::memcpy(raw_, other.raw_, sizeof raw_);
        std::memset(other.raw_, 0, sizeof raw_);
    }
    ~Line() { blocks::Release(Block()); }

    Line& operator=(const Line& other) noexcept
    {
        blocks::Retain(other.Block());
        blocks::Release(Block());
        std::memmove(raw_, other.raw_, sizeof raw_);
        return *this;
    }
    Line& operator=(Line&& other) noexcept
    {
        if (this != &other) {
            blocks::Release(Block());
            std::memcpy(raw_, other.raw_, sizeof raw_);
            std::memset(other.raw_, 0, sizeof raw_);
        }
        return *this;
    }
    Line& operator=(std::string_view text) { return *this = Line(text); }
    Line& operator=(const std::string& text) { return *this = Line(std::string_view(text)); }
    Line& operator=(const char* text) { return *this = Line(std::string_view(text)); }

    // size bytes (at most kMaxSize) at data inside block, which must hold
    // them (the line takes a reference). An empty line keeps no block.
    static Line InBlock(uint32_t block, const char* data, size_t size) noexcept
    {
        Line line = Uncounted(block, data, size);
        blocks::Retain(line.Block());
        return line;
    }
    // As InBlock, without taking the reference, so that lines can be made on
    // several threads at once: the caller adds one reference for each
    // non-empty line made so with blocks::RetainMany, on the lines' own
    // thread, before any of them is copied or dropped.
    static Line Uncounted(uint32_t block, const char* data, size_t size) noexcept
    {
        Line line;
        if (size > 0)
            line.Set(block, static_cast<uint32_t>(data - blocks::BaseOf(block)), static_cast<uint32_t>(size));
        return line;
    }
    // The longest line a block can hold a view of.
    static constexpr size_t kMaxSize = (size_t{1} << 24) - 1;

    const char* data() const noexcept { return blocks::BaseOf(Block()) + Offset(); }
    size_t size() const noexcept { return Low() >> 56 | size_t{High()} << 8; }
    size_t length() const noexcept { return size(); }
    bool empty() const noexcept { return size() == 0; }
    char operator[](size_t i) const noexcept { return data()[i]; }
    const char* begin() const noexcept { return data(); }
    const char* end() const noexcept { return data() + size(); }
    uint32_t Block() const noexcept { return static_cast<uint32_t>(Low() >> 32) & blocks::kMaxBlocks; }

    std::string_view View() const noexcept { return std::string_view(data(), size()); }
    operator std::string_view() const noexcept { return View(); }
    operator std::string() const { return std::string(View()); }
    std::string str() const { return std::string(View()); }
    std::string substr(size_t pos, size_t count = npos) const { return std::string(View().substr(pos, count)); }
    size_t find(std::string_view what, size_t pos = 0) const noexcept { return View().find(what, pos); }
    size_t find(char c, size_t pos = 0) const noexcept { return View().find(c, pos); }

    friend bool operator==(const Line& a, const Line& b) noexcept { return a.View() == b.View(); }
    friend bool operator==(const Line& a, std::string_view b) noexcept { return a.View() == b; }
    friend bool operator==(const Line& a, const std::string& b) noexcept { return a.View() == std::string_view(b); }
    friend bool operator==(const Line& a, const char* b) noexcept { return a.View() == std::string_view(b); }

    friend std::string operator+(const Line& a, std::string_view b) { return Join(a.View(), b); }
    friend std::string operator+(const Line& a, const std::string& b) { return Join(a.View(), b); }
    friend std::string operator+(const Line& a, const char* b) { return Join(a.View(), b); }
    friend std::string operator+(const Line& a, const Line& b) { return Join(a.View(), b.View()); }
    friend std::string operator+(const std::string& a, const Line& b) { return Join(a, b.View()); }
    friend std::string operator+(std::string&& a, const Line& b) { return std::move(a.append(b.View())); }
    friend std::string operator+(const char* a, const Line& b) { return Join(a, b.View()); }
    friend std::string& operator+=(std::string& a, const Line& b) { return a.append(b.View()); }

    friend std::ostream& operator<<(std::ostream& out, const Line& line) { return out << line.View(); }
    friend void PrintTo(const Line& line, std::ostream* out);

private:
    static std::string Join(std::string_view a, std::string_view b)
    {
        std::string out;
        out.reserve(a.size() + b.size());
        out.append(a).append(b);
        return out;
    }

    // raw_[0..8) little-endian: the offset (bits 0-31), the block (32-55)
    // and the low byte of the size (56-63); raw_[8..10): the size's upper 16
    // bits. Read and written whole with memcpy, at any alignment.
    uint64_t Low() const noexcept
    {
        uint64_t low;
        std::memcpy(&low, raw_, sizeof low);
        return FromLittle(low);
    }
    uint16_t High() const noexcept
    {
        return static_cast<uint16_t>(static_cast<unsigned char>(raw_[8]) |
                                     static_cast<unsigned>(static_cast<unsigned char>(raw_[9])) << 8);
    }
    uint32_t Offset() const noexcept { return static_cast<uint32_t>(Low()); }
    void Set(uint32_t block, uint32_t offset, uint32_t size) noexcept
    {
        const uint64_t low = FromLittle(uint64_t{offset} | uint64_t{block} << 32 | uint64_t{size & 0xFF} << 56);
        std::memcpy(raw_, &low, sizeof low);
        raw_[8] = static_cast<char>(size >> 8);
        raw_[9] = static_cast<char>(size >> 16);
    }
    static uint64_t FromLittle(uint64_t v) noexcept
    {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        return __builtin_bswap64(v);
#else
        return v;
#endif
    }

    char raw_[10] = {};
};

static_assert(sizeof(Line) == 10 && alignof(Line) == 1, "a line is ten bytes at any alignment");

} // namespace kalvimo
