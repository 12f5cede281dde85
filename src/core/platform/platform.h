#pragma once
// The operating system, in one place: every call that differs between
// systems sits behind these functions, so that a port touches only the
// platform source beside this header. Results are plain values; a failing
// call returns the system's error number (0 when it worked).
#include <cstdint>
#include <string>
#include <vector>

namespace kalvimo::platform {

// --- Files

// What a path names, following symbolic links.
struct FileStatus {
    bool exists = false;
    bool regular = false;
    bool directory = false;
    uint64_t size = 0;
    int64_t mtimeNs = 0; // modification time, nanoseconds since 1970
    uint64_t device = 0;
    uint64_t inode = 0;
    unsigned mode = 0; // permission bits
};

// The status of path; a path that does not exist gives exists == false.
// error (when given) receives the error number of a failed look-up other
// than "does not exist".
FileStatus StatusOf(const std::string& path, int* error = nullptr);

// An open file, written from the start. -1 is no file.
using FileHandle = int;
constexpr FileHandle kNoFile = -1;

// Creates a new file that must not exist yet, for writing, with the given
// permission bits (the process's mask applies).
int CreateNewFile(const std::string& path, unsigned mode, FileHandle& handle);
// Writes all bytes, retrying after interruptions and short writes.
int WriteAll(FileHandle handle, const char* data, size_t size);
// Sets the permission bits of an open file exactly.
int SetMode(FileHandle handle, unsigned mode);
// Puts the file's bytes on the disk.
int SyncFile(FileHandle handle);
int CloseFile(FileHandle handle);
// Puts the folder's entries (renames, removals) on the disk.
int SyncFolder(const std::string& folder);
// Moves from over to, replacing a file there in one step.
int RenameOver(const std::string& from, const std::string& to);
// A second name for a file (a hard link); to must not exist.
int LinkFile(const std::string& from, const std::string& to);
int RemoveFile(const std::string& path);
// The names in a folder, "." and ".." left out.
int FolderNames(const std::string& folder, std::vector<std::string>& names);

// The German text of a system error number ("Systemfehler N" for one
// without a text of its own).
std::string SystemErrorText(int error);

} // namespace kalvimo::platform
