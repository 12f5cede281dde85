#include "text_file.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "errors.h"

namespace kalvimo {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

[[noreturn]] void ThrowIo(const char* what, const std::string& path, int error)
{
    throw IoError("Datei '" + path + "' kann nicht " + what + ": " + std::strerror(error));
}

} // namespace

FileBytes ReadWholeFile(const std::string& path)
{
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file)
        ThrowIo("geöffnet werden", path, errno);

    FileBytes bytes;
    std::error_code sizeError;
    const std::uintmax_t expected = std::filesystem::file_size(path, sizeError);
    size_t capacity = sizeError ? 64 * 1024 : static_cast<size_t>(expected);
    // One more byte than the expected size, so that reaching the end needs no
    // second buffer; a file that grows meanwhile (or whose size is unknown)
    // is read on in doubled steps.
    capacity += 1;
    bytes.data.reset(new char[capacity]);
    for (;;) {
        bytes.size += std::fread(bytes.data.get() + bytes.size, 1, capacity - bytes.size, file.get());
        if (std::ferror(file.get()))
            ThrowIo("gelesen werden", path, errno);
        if (bytes.size < capacity)
            break;
        const size_t larger = capacity * 2;
        std::unique_ptr<char[]> grown(new char[larger]);
        std::memcpy(grown.get(), bytes.data.get(), bytes.size);
        bytes.data = std::move(grown);
        capacity = larger;
    }
    return bytes;
}

} // namespace kalvimo
