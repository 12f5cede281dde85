#include "text_file.h"

#include <cstring>
#include <limits>

#include "errors.h"
#include "platform/platform.h"
#include "results/line.h"

namespace kalvimo {

namespace {

[[noreturn]] void ThrowIo(const char* what, const std::string& path, const std::string& why)
{
    throw IoError("Datei '" + path + "' kann nicht " + what + ": " + why);
}

const char* KindText(platform::FileKind kind)
{
    switch (kind) {
    case platform::FileKind::Directory: return "ein Ordner";
    case platform::FileKind::Fifo: return "eine benannte Pipe (FIFO)";
    case platform::FileKind::CharDevice: return "ein zeichenorientiertes Gerät";
    case platform::FileKind::BlockDevice: return "ein blockorientiertes Gerät";
    case platform::FileKind::Socket: return "ein Socket";
    case platform::FileKind::Regular:
    case platform::FileKind::Other: break;
    }
    return "keine gewöhnliche Datei";
}

// Holds an open file and closes it.
struct Handle {
    int fd;
    ~Handle()
    {
        if (fd >= 0)
            (void)platform::CloseFile(fd);
    }
};

int OpenRegular(const std::string& path, uint64_t& size)
{
    const platform::OpenedFile opened = platform::OpenRegularForReading(path);
    if (opened.error != 0)
        ThrowIo("geöffnet werden", path, platform::SystemErrorText(opened.error));
    if (opened.handle < 0)
        ThrowIo("gelesen werden", path,
                std::string("nur gewöhnliche Dateien werden gelesen, dies ist ") + KindText(opened.kind));
    if (opened.size >= std::numeric_limits<size_t>::max() / 2)
        ThrowIo("gelesen werden", path, "zu groß");
    size = opened.size;
    return opened.handle;
}

// Reads the open file into memory from allocate(capacity): one byte more than
// the size it had when opened, so that reaching its end needs no second
// buffer. A file that grows meanwhile is read on into doubled buffers
// (grow(old, used, larger) returns the new one).
template <typename Allocate, typename Grow>
size_t ReadAll(int fd, const std::string& path, uint64_t expected, Allocate allocate, Grow grow)
{
    size_t capacity = static_cast<size_t>(expected) + 1;
    char* into = allocate(capacity);
    size_t size = 0;
    for (;;) {
        // Large reads, at most 1 GiB each (what one read() returns at most).
        const size_t chunk = std::min<size_t>(capacity - size, size_t{1} << 30);
        int error = 0;
        const int64_t got = platform::ReadBytes(fd, into + size, chunk, &error);
        if (got < 0)
            ThrowIo("gelesen werden", path, platform::SystemErrorText(error));
        if (got == 0)
            return size;
        size += static_cast<size_t>(got);
        if (size == capacity) {
            into = grow(into, size, capacity * 2);
            capacity *= 2;
        }
    }
}

} // namespace

FileBytes ReadWholeFile(const std::string& path)
{
    uint64_t expected = 0;
    Handle file{OpenRegular(path, expected)};
    FileBytes bytes;
    bytes.size = ReadAll(
        file.fd, path, expected,
        [&](size_t capacity) {
            bytes.data.reset(new char[capacity]);
            return bytes.data.get();
        },
        [&](char* old, size_t used, size_t larger) {
            std::unique_ptr<char[]> grown(new char[larger]);
            std::memcpy(grown.get(), old, used);
            bytes.data = std::move(grown);
            return bytes.data.get();
        });
    return bytes;
}

FileBlock::FileBlock(const std::string& path)
{
    uint64_t expected = 0;
    Handle file{OpenRegular(path, expected)};
    char* bytes = nullptr;
    // This object holds one reference while the block is filled, so that an
    // error on the way gives it back.
    auto take = [&](size_t capacity, const char* old, size_t used) {
        char* fresh = nullptr;
        const uint32_t block = blocks::Create(capacity, &fresh);
        blocks::Retain(block);
        if (used == 0)
            platform::PopulateInParallel(fresh, capacity);
        if (used > 0)
            std::memcpy(fresh, old, used);
        blocks::Release(block_);
        block_ = block;
        bytes = fresh;
        return fresh;
    };
    try {
        size_ = ReadAll(
            file.fd, path, expected, [&](size_t capacity) { return take(capacity, nullptr, 0); },
            [&](char* old, size_t used, size_t larger) { return take(larger, old, used); });
    } catch (...) {
        blocks::Release(block_);
        block_ = 0;
        throw;
    }
    data_ = bytes;
}

FileBlock::~FileBlock() { blocks::Release(block_); }

} // namespace kalvimo
