#pragma once
// Text files read whole, and the lines of such a file: a line ends at CR LF,
// a lone LF or a lone CR, and a line end at the very end of the file does not
// start a further line.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/platform/platform.h"

namespace kalvimo {

// What stands at a path, as a message says it: "eine benannte Pipe (FIFO)".
const char* FileKindText(platform::FileKind kind);

// The whole file, read in one piece; released when it goes out of scope.
struct FileBytes {
    std::unique_ptr<char[]> data;
    size_t size = 0;
};

// Only regular files are read: a FIFO, a device, a folder or a socket (also
// behind a symbolic link) is refused at once, without waiting on it.
// Throws IoError naming the path when the file cannot be opened or read.
FileBytes ReadWholeFile(const std::string& path);

// A regular file read piece by piece, with the refusals and errors of
// ReadWholeFile; the file is closed when this goes out of scope.
class FileReader {
public:
    explicit FileReader(const std::string& path);
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    // Reads up to size bytes into into; 0 at the end of the file.
    size_t Read(char* into, size_t size);

private:
    std::string path_;
    int fd_;
};

// The whole file in one block of lines (results/line.h), holding one
// reference to it until it goes out of scope; lines made into it with
// Line::InBlock keep it alive after that. Same errors as ReadWholeFile.
// A file read again while the block of its last read is still alive is
// compared with that block as it is read: when it holds the same bytes, or
// them followed by more (appended since), this shares that block, grown in
// place by the bytes appended where its room allows, instead of taking a
// second copy. Any other content gets a block of its own.
class FileBlock {
public:
    explicit FileBlock(const std::string& path);
    ~FileBlock();
    FileBlock(const FileBlock&) = delete;
    FileBlock& operator=(const FileBlock&) = delete;

    uint32_t Block() const noexcept { return block_; }
    const char* Data() const noexcept { return data_; }
    size_t Size() const noexcept { return size_; }

private:
    uint32_t block_ = 0;
    const char* data_ = nullptr;
    size_t size_ = 0;
};

// Whether a FileBlock of a file read for the first time maps the file
// instead of copying it (off unless turned on). For a program that keeps its
// tables only for one command: a mapped file that another program cuts
// short reads as zeros from then on, one written to may show other bytes
// (blocks::Lost), so that every read and every write of results from it
// must check that before it counts; the reader and the writer do. The
// window's tables live long and copy.
void MapFilesWhenReading(bool map);
// For tests: called with the path right after a file was mapped for a
// FileBlock (an empty hook removes it).
void SetFileMappedHook(std::function<void(const std::string& path)> hook);

// Walks the lines of a buffer. A line ends at CR LF, a lone LF or a lone CR;
// a line end at the very end of the buffer does not start a further line.
// The next CR and LF are looked up with memchr and remembered, so every byte
// is searched once per kind even when a file uses only one of them.
class LineCursor {
public:
    LineCursor(const char* data, size_t size) : p_(data), end_(data + size), nextCr_(Find('\r')), nextLf_(Find('\n')) {}

    bool Next(std::string_view& line)
    {
        if (p_ == end_)
            return false;
        if (nextCr_ < p_)
            nextCr_ = Find('\r');
        if (nextLf_ < p_)
            nextLf_ = Find('\n');
        const char* stop = std::min(nextCr_, nextLf_);
        line = std::string_view(p_, static_cast<size_t>(stop - p_));
        if (stop == end_)
            p_ = end_;
        else if (*stop == '\r' && stop + 1 < end_ && stop[1] == '\n')
            p_ = stop + 2;
        else
            p_ = stop + 1;
        return true;
    }

private:
    const char* Find(char c) const
    {
        if (p_ == end_)
            return end_; // also an empty view without data, which memchr must not see
        const void* hit = std::memchr(p_, c, static_cast<size_t>(end_ - p_));
        return hit ? static_cast<const char*>(hit) : end_;
    }

    const char* p_;
    const char* end_;
    const char* nextCr_;
    const char* nextLf_;
};

// The line ends of data[from, to) in a buffer of lines: every CR ends a
// line, and every LF that does not follow a CR (the byte before from, when
// from is not 0, counts for that).
int64_t CountLineEnds(const char* data, size_t from, size_t to);

} // namespace kalvimo
