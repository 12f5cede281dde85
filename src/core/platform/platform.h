#pragma once
// The operating system calls of the core, behind plain functions.
#include <cstddef>
#include <cstdint>
#include <string>

namespace kalvimo::platform {

// --- Reading files

// What stands at a path that was opened for reading.
enum class FileKind { Regular, Directory, Fifo, CharDevice, BlockDevice, Socket, Other };

struct OpenedFile {
    int handle = -1;     // >= 0 only for a regular file, which the caller closes
    int error = 0;       // errno of a failed open, 0 otherwise
    FileKind kind = FileKind::Other;
    uint64_t size = 0;   // size of a regular file when it was opened
};

// Opens path for reading without waiting (a FIFO without a writer or a
// device does not block) and looks at what it is; anything but a regular
// file is closed again at once and only its kind is returned.
OpenedFile OpenRegularForReading(const std::string& path);
// Reads up to size bytes; returns the number read, 0 at the end, -1 on an
// error (then *error holds its errno). Retries after interruptions.
int64_t ReadBytes(int handle, char* into, size_t size, int* error);
void CloseFile(int handle);

// Zeroed memory of the given size whose pages the system hands out only
// when they are first written; nullptr when it cannot be reserved.
void* ReserveZeroed(size_t bytes);
void FreeReserved(void* memory, size_t bytes);
// Gives the pages of a reserved range back; they read as zero afterwards.
void DiscardPages(void* memory, size_t bytes);
// Memory for a large buffer that huge pages may back; nullptr on failure.
void* AllocateLarge(size_t bytes);
void FreeLarge(void* memory, size_t bytes);

} // namespace kalvimo::platform
