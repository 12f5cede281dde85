#include "core/results/text_file.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>

#if defined(__SSE2__) && !defined(KALVIMO_PORTABLE_FALLBACKS)
#include <emmintrin.h>
#endif

#include "core/errors.h"
#include "core/platform/platform.h"
#include "core/results/line.h"
#include "core/speed_devices.h"

namespace kalvimo {

namespace {

[[noreturn]] void ThrowIo(const char* what, const std::string& path, const std::string& why)
{
    throw IoError("Datei '" + path + "' kann nicht " + what + ": " + why);
}

} // namespace

const char* FileKindText(platform::FileKind kind)
{
    switch (kind) {
    case platform::FileKind::Directory: return "ein Ordner";
    case platform::FileKind::Fifo: return "eine benannte Pipe (FIFO)";
    case platform::FileKind::CharDevice: return "ein zeichenorientiertes Gerät";
    case platform::FileKind::BlockDevice: return "ein blockorientiertes Gerät";
    case platform::FileKind::Socket: return "ein Socket";
    case platform::FileKind::Link: return "eine symbolische Verknüpfung";
    case platform::FileKind::Regular:
    case platform::FileKind::Other: break;
    }
    return "keine gewöhnliche Datei";
}

namespace {

// Holds an open file and closes it.
struct Handle {
    int fd;
    ~Handle()
    {
        if (fd >= 0)
            (void)platform::CloseFile(fd);
    }
};

// The open regular file at path (the caller closes its handle).
platform::OpenedFile OpenRegular(const std::string& path)
{
    const platform::OpenedFile opened = platform::OpenRegularForReading(path);
    if (opened.error != 0)
        ThrowIo("geöffnet werden", path, platform::SystemErrorText(opened.error));
    if (opened.handle < 0)
        ThrowIo("gelesen werden", path,
                std::string("nur gewöhnliche Dateien werden gelesen, dies ist ") + FileKindText(opened.kind));
    if (opened.size >= std::numeric_limits<size_t>::max() / 2) {
        (void)platform::CloseFile(opened.handle);
        ThrowIo("gelesen werden", path, "zu groß");
    }
    return opened;
}

// The bytes a platform read gave (got), or its error for path.
size_t ReadOrThrow(int64_t got, int error, const std::string& path)
{
    if (got < 0)
        ThrowIo("gelesen werden", path, platform::SystemErrorText(error));
    return static_cast<size_t>(got);
}

// Reads up to size bytes into into; 0 at the end of the file.
size_t ReadSome(int fd, const std::string& path, char* into, size_t size)
{
    int error = 0;
    const int64_t got = platform::ReadBytes(fd, into, size, &error);
    return ReadOrThrow(got, error, path);
}

// At most what one read() returns.
constexpr size_t kMaxRead = size_t{1} << 30;

// A block being filled from an open file. It holds one reference to the
// block, so that an error on the way gives it back.
class BlockFill {
public:
    BlockFill(int fd, const std::string& path) : fd_(fd), path_(path) {}
    ~BlockFill() { blocks::Release(block_); }
    BlockFill(const BlockFill&) = delete;
    BlockFill& operator=(const BlockFill&) = delete;

    // Into a new block with room for the expected bytes and one more (so that
    // reaching the end of a file of that size needs no larger block); the
    // expected bytes are read at once, in parts on several processors for a
    // large file.
    void Fresh(size_t expected)
    {
        MoveToFresh(expected + 1, nullptr, 0, nullptr, 0);
        int error = 0;
        const int64_t got = platform::ReadStartInParallel(fd_, bytes_, expected, &error);
        used_ = ReadOrThrow(got, error, path_);
    }

    // Reads the file against known, a block of an earlier read of it: while
    // the file starts with the bytes known has in use, this fill goes on in
    // known (the bytes appended since then are taken into its room), else in
    // a new block, with the bytes read up to there.
    void Against(uint32_t known, size_t expected)
    {
        const char* old = blocks::BytesOf(known);
        const size_t oldSize = blocks::SizeOf(known);
        for (size_t same = 0; same < oldSize;) {
            char* chunk = Chunk();
            const size_t got = ReadSome(fd_, path_, chunk, std::min(kChunk, oldSize - same));
            if (got == 0 || std::memcmp(chunk, old + same, got) != 0) {
                MoveToFresh(std::max<size_t>(expected, same + got) + 1, old, same, chunk, got);
                return;
            }
            same += got;
        }
        blocks::Retain(known);
        block_ = known;
        bytes_ = blocks::BytesOf(known);
        used_ = oldSize;
    }

    // Reads on to the end of the file. A block that fills up is followed by
    // one twice as large.
    void ReadToEnd()
    {
        for (;;) {
            const size_t room = blocks::RoomOf(block_);
            if (used_ == room) {
                // Only when the file goes on: a block read again may end
                // exactly at the end of its room.
                char* chunk = Chunk();
                const size_t got = ReadSome(fd_, path_, chunk, kChunk);
                if (got == 0)
                    return;
                MoveToFresh(std::max(2 * room, used_ + got + 1), bytes_, used_, chunk, got);
                continue;
            }
            const size_t got = ReadSome(fd_, path_, bytes_ + used_, std::min(room - used_, kMaxRead));
            if (got == 0)
                return;
            used_ += got;
        }
    }

    uint32_t Block() const noexcept { return block_; }
    const char* Bytes() const noexcept { return bytes_; }
    size_t Used() const noexcept { return used_; }
    // Hands the reference over to the caller.
    uint32_t Take() noexcept { return std::exchange(block_, 0); }

private:
    // Comparisons and the look past a full block read this much at a time,
    // into one buffer, so that they touch no further memory.
    static constexpr size_t kChunk = size_t{1} << 20;

    char* Chunk()
    {
        if (!chunk_)
            chunk_.reset(new char[kChunk]);
        return chunk_.get();
    }

    // Goes on in a new block of capacity bytes that starts with head and then
    // tail; a file beyond what one block holds is refused as too large.
    void MoveToFresh(size_t capacity, const char* head, size_t headSize, const char* tail, size_t tailSize)
    {
        if (headSize + tailSize > blocks::kMaxBytes)
            ThrowIo("gelesen werden", path_, "zu groß");
        char* fresh = nullptr;
        const uint32_t block = blocks::CreateForFile(std::min(capacity, blocks::kMaxBytes), &fresh);
        blocks::Retain(block);
        if (headSize > 0)
            std::memcpy(fresh, head, headSize);
        if (tailSize > 0)
            std::memcpy(fresh + headSize, tail, tailSize);
        blocks::Release(block_);
        block_ = block;
        bytes_ = fresh;
        used_ = headSize + tailSize;
    }

    int fd_;
    const std::string& path_;
    uint32_t block_ = 0;
    char* bytes_ = nullptr;
    size_t used_ = 0;
    std::unique_ptr<char[]> chunk_;
};

} // namespace

FileBytes ReadWholeFile(const std::string& path)
{
    const platform::OpenedFile opened = OpenRegular(path);
    Handle file{opened.handle};
    // One byte more than the size it had when opened, so that reaching its
    // end needs no second buffer; a file that grows meanwhile is read on into
    // doubled buffers.
    size_t capacity = static_cast<size_t>(opened.size) + 1;
    FileBytes bytes;
    bytes.data.reset(new char[capacity]);
    for (;;) {
        const size_t got =
            ReadSome(file.fd, path, bytes.data.get() + bytes.size, std::min(capacity - bytes.size, kMaxRead));
        if (got == 0)
            return bytes;
        bytes.size += got;
        if (bytes.size == capacity) {
            std::unique_ptr<char[]> grown(new char[2 * capacity]);
            std::memcpy(grown.get(), bytes.data.get(), bytes.size);
            bytes.data = std::move(grown);
            capacity *= 2;
        }
    }
}

FileReader::FileReader(const std::string& path) : path_(path), fd_(OpenRegular(path).handle) {}

FileReader::~FileReader() { (void)platform::CloseFile(fd_); }

size_t FileReader::Read(char* into, size_t size) { return ReadSome(fd_, path_, into, std::min(size, kMaxRead)); }

namespace {
bool mapFiles = false;
std::function<void(const std::string&)> fileMappedHook;
} // namespace

void MapFilesWhenReading(bool map) { mapFiles = map; }

void SetFileMappedHook(std::function<void(const std::string& path)> hook) { fileMappedHook = std::move(hook); }

FileBlock::FileBlock(const std::string& path)
{
    const platform::OpenedFile opened = OpenRegular(path);
    Handle file{opened.handle};
    const auto size = static_cast<size_t>(opened.size);
    if (size > blocks::kMaxBytes)
        ThrowIo("gelesen werden", path, "zu groß");
    // A file seen for the first time is mapped where that is turned on: its
    // bytes are the system's cached pages, and no fresh memory is filled.
    // What is appended after this moment is not read, as if the read had
    // ended just before it.
    if (mapFiles && Uses(Device::MapFile) && blocks::BlockOfFile(opened.device, opened.inode) == 0) {
        if (const char* mapped = platform::MapFileForReading(file.fd, size)) {
            uint32_t block = 0;
            try {
                block = blocks::CreateMapped(mapped, size, path);
            } catch (...) {
                platform::UnmapFile(mapped, size);
                throw;
            }
            blocks::Retain(block);
            blocks::NoteFile(block, opened.device, opened.inode);
            block_ = block;
            data_ = mapped;
            size_ = size;
            if (fileMappedHook)
                fileMappedHook(path);
            return;
        }
    }
    // A file read before, whose block is still alive, is compared with that
    // block instead of taking a second copy of the same bytes.
    BlockFill fill(file.fd, path);
    const auto expected = static_cast<size_t>(opened.size);
    if (const uint32_t known = blocks::BlockOfFile(opened.device, opened.inode))
        fill.Against(known, expected);
    else
        fill.Fresh(expected);
    fill.ReadToEnd();
    blocks::Resize(fill.Block(), fill.Used());
    blocks::NoteFile(fill.Block(), opened.device, opened.inode);
    data_ = fill.Bytes();
    size_ = fill.Used();
    block_ = fill.Take();
}

FileBlock::~FileBlock() { blocks::Release(block_); }

int64_t CountLineEnds(const char* data, size_t from, size_t to)
{
    int64_t ends = 0;
    size_t i = from;
    auto endsLine = [&](size_t at) {
        return data[at] == '\r' || (data[at] == '\n' && (at == 0 || data[at - 1] != '\r'));
    };
    if (i < to)
        ends += endsLine(i++) ? 1 : 0;
#if defined(__SSE2__) && !defined(KALVIMO_PORTABLE_FALLBACKS)
    // 16 bytes a step, each byte compared with the one before it: a lane of
    // counts goes down by one (compare results are -1) for each line end,
    // and is summed before it can wrap.
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const bool wide = Uses(Device::LineCount16);
    while (wide && i + 16 <= to) {
        __m128i counts = _mm_setzero_si128();
        for (int step = 0; step < 255 && i + 16 <= to; ++step, i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
            const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i - 1));
            const __m128i lone = _mm_andnot_si128(_mm_cmpeq_epi8(before, cr), _mm_cmpeq_epi8(v, lf));
            counts = _mm_sub_epi8(counts, _mm_or_si128(_mm_cmpeq_epi8(v, cr), lone));
        }
        const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
        ends += _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
    }
#endif
    for (; i < to; ++i)
        ends += endsLine(i) ? 1 : 0;
    return ends;
}

} // namespace kalvimo
