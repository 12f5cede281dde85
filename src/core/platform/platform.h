#pragma once
// The operating system, in one place: every call that differs between
// systems sits behind these functions, so that a port touches only the
// platform source beside this header. Results are plain values; a failing
// call returns the system's error number (0 when it worked): an errno value
// (ENOSPC, EEXIST, EWOULDBLOCK, ...) wherever the system's own error has one,
// so that the rest of the program compares errno values only.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// The C library on Windows has no numbers for these two; the values are
// those that Windows Sockets gives the same errors.
#if defined(_WIN32) && !defined(EDQUOT)
#define EDQUOT 10069
#endif
#if defined(_WIN32) && !defined(ESTALE)
#define ESTALE 10070
#endif

namespace kalvimo::platform {

// --- Paths
//
// Paths are UTF-8 throughout the program; the platform source turns them
// into what the system takes (wide strings on Windows) at every call.

#if defined(_WIN32)
// Windows takes "\" and "/" alike; the program writes "\".
constexpr char kSeparator = '\\';
constexpr bool IsSeparator(char c) { return c == '\\' || c == '/'; }
// ":" marks a drive or a stream of a file: it never stands inside a name.
constexpr bool BreaksName(char c) { return IsSeparator(c) || c == ':'; }
#else
constexpr char kSeparator = '/';
constexpr bool IsSeparator(char c) { return c == '/'; }
constexpr bool BreaksName(char c) { return c == '/'; }
#endif

// How many bytes at the start of path are its root: "/" on POSIX; on Windows
// "C:\" or "C:" (the working folder of drive C), "\\server\share\",
// "\\?\C:\" or a lone "\" (the root of the working drive); 0 for a relative
// path. Either separator counts on Windows.
size_t RootLength(const std::string& path);
// Whether path names the same place from any working folder: "/..." on
// POSIX, "C:\..." or "\\server\share\..." on Windows.
bool IsAbsolute(const std::string& path);
// A UTF-8 path as std::filesystem takes it, and back. On Windows a narrow
// string would be read in the ANSI code page, so every path goes through
// these two.
std::filesystem::path PathOf(const std::string& path);
std::string Utf8Of(const std::filesystem::path& path);

// --- Files

// What stands at a path: Link only where links are not followed.
enum class FileKind { Regular, Directory, Fifo, CharDevice, BlockDevice, Socket, Link, Other };

// What a path names, following symbolic links (LinkStatusOf: the link itself).
struct FileStatus {
    bool exists = false;
    bool regular = false;
    bool directory = false;
    FileKind kind = FileKind::Other;
    bool ownedByMe = false;      // its owner is the user this process runs as
    bool othersMayWrite = false; // its group or anyone may write it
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
// The same for path itself: a symbolic link is not followed (kind Link).
FileStatus LinkStatusOf(const std::string& path, int* error = nullptr);

// An open file, written from the start. -1 is no file.
using FileHandle = int;
constexpr FileHandle kNoFile = -1;

// The status of an open file (exists == false when it cannot be had).
FileStatus StatusOfOpen(FileHandle handle);

// Creates a new file that must not exist yet, for writing, with the given
// permission bits (the process's mask applies).
int CreateNewFile(const std::string& path, unsigned mode, FileHandle& handle);
// Writes all bytes, retrying after interruptions and short writes.
int WriteAll(FileHandle handle, const char* data, size_t size);
// Sets the permission bits of an open file exactly.
int SetMode(FileHandle handle, unsigned mode);
// Puts the file's bytes on the disk.
int SyncFile(FileHandle handle);
// The file's bytes (and what is needed to read them back) to the disk.
int SyncData(FileHandle handle);
// Asks the system to start writing the given range of the file to the disk
// now, without waiting for it, so that a later SyncFile has less to wait for.
// Only a hint: where the system has no such call it does nothing.
void StartWriteBack(FileHandle handle, uint64_t offset, uint64_t length);
int CloseFile(FileHandle handle);
// Puts the folder's entries (renames, removals) on the disk.
int SyncFolder(const std::string& folder);
// Moves from over to, replacing a file there in one step.
int RenameOver(const std::string& from, const std::string& to);
// Moves from to to, where nothing may be: EEXIST when a file is there.
int RenameNoReplace(const std::string& from, const std::string& to);
// Whether a handle open on a file can stand in the way of replacing it
// (Windows, where the file system lacks POSIX renames): a save closes its
// own handles on the old file while it is replaced.
#if defined(_WIN32)
constexpr bool kOpenFilesHinderReplacing = true;
#else
constexpr bool kOpenFilesHinderReplacing = false;
#endif
// A second name for a file (a hard link); to must not exist.
int LinkFile(const std::string& from, const std::string& to);
int RemoveFile(const std::string& path);

// Whether the file at path can be replaced or removed now. Windows keeps a
// file in place while another program holds it open without sharing
// deletion (the client writing it, an editor), and while it is marked
// read-only; POSIX replaces any file that its folder lets it, so there it is
// always Replaceable. Nothing at path is Replaceable too.
enum class Replacing { Replaceable, HeldOpen, ReadOnly };
Replacing CanReplace(const std::string& path);
// Opens an existing regular file for appending; a link is not followed and
// nothing is created.
int OpenForAppend(const std::string& path, FileHandle& handle);

// Marks an open file as in use: a shared lock, taken without waiting (0, or
// EWOULDBLOCK while LockedByOthers looks at the file). It lasts until the
// handle is closed or the process ends, however it ends; several handles may
// hold it at once. A save holds it on its temporaries and on the second names
// of old files, so that a cleanup spares the files of a running save.
int HoldInUse(FileHandle handle);
// Whether any handle holds HoldInUse on the file at path (a link is not
// followed); false when the file cannot be opened.
bool LockedByOthers(const std::string& path);
// Whether a program holds the file at path open for writing (a link is not
// followed). Linux tells through a lease, which only the file's owner can
// take; Windows through the sharing of a handle. False where the system
// cannot tell.
bool OpenForWriting(const std::string& path);
// Opens an existing file at path for reading only, a link not followed;
// kNoFile and the error number when that fails.
int OpenExisting(const std::string& path, FileHandle& handle);
// The names in a folder, "." and ".." left out.
int FolderNames(const std::string& folder, std::vector<std::string>& names);

// The German text of a system error number ("Systemfehler N" for one
// without a text of its own).
std::string SystemErrorText(int error);

// --- Process: signals and locks

// Lets a write past the process's file-size limit (ulimit -f) fail with an
// error number like any other failed write, instead of the signal that ends
// the process by default.
void IgnoreFileSizeSignal();

// The program's arguments in UTF-8. Windows hands main() its arguments in
// the ANSI code page, which cannot hold every name: there they come from the
// wide command line instead. Elsewhere argv as it is.
std::vector<std::string> ProgramArguments(int argc, char** argv);
// Standard output and standard error take UTF-8 bytes and pass them on as
// they are: on Windows no CR is put before LF and the console shows UTF-8.
void UseBinaryStandardStreams();
// Whether standard error goes to a terminal (a console) rather than to a
// file or a pipe.
bool StandardErrorIsTerminal();

enum class LockOutcome {
    Taken,                // this process now holds the lock
    TakenInRuntimeFolder, // holds it, in the user's runtime folder: the folder itself cannot hold it
    Held,                 // another process holds it
    NoLock,               // no lock can be had at all
};

// Takes an exclusive lock on the file at path without waiting, creating the
// file when it is missing. The lock lasts until UnlockFile or the end of the
// process, however it ends: the system drops it with the process, so a copy
// that crashed leaves nothing stuck. handle receives the open lock file
// (-1 unless Taken). The file itself stays: removing it would let a later
// copy lock a new file while an earlier one still holds the old. A link is
// never followed, and only a regular file is locked: anything else at path
// (a link, a folder, a FIFO) gives NoLock, and nothing is created elsewhere.
LockOutcome LockFile(const std::string& path, int& handle);
void UnlockFile(int handle);

// The lock file of a folder, the same for the window and kalvimo-cli.
inline constexpr const char* kFolderLockName = "kalvimo.lock";

// Takes the lock of a folder without waiting: its kalvimo.lock, as
// LockFile takes it. Where the folder cannot hold that file (a read-only
// folder without it; a link, a folder or a FIFO in its place; a file
// system without locks), the lock is taken instead in RuntimeLockFolder(),
// on a file named by the folder's identity (kalvimo-<device>-<inode>.lock),
// so that every copy working in the same folder meets on the same file. NoLock when the folder does not
// exist or neither place can hold a lock.
LockOutcome LockFolder(const std::string& folder, int& handle);
// LockFolder, tried again for up to milliseconds while another process
// holds the lock; waiting (when given) is called at every pause between
// two tries, about every 25 ms.
LockOutcome LockFolderWithin(const std::string& folder, int milliseconds, int& handle,
                             const std::function<void()>& waiting = {});
// The user's folder for locks that their folders cannot hold:
// $XDG_RUNTIME_DIR when it is a folder of this user that others cannot
// enter, else /tmp/kalvimo-<uid>, created with mode 0700 and used only when
// it is a folder (not a link) of this user with exactly that mode. Empty when
// neither will do.
std::string RuntimeLockFolder();

// Whether anything stands at path, a link counting as itself: nothing is
// opened or followed.
bool NameExists(const std::string& path);

// --- Reading files

struct OpenedFile {
    int handle = -1; // >= 0 only for a regular file, which the caller closes (CloseFile)
    int error = 0;   // errno of a failed open, 0 otherwise
    FileKind kind = FileKind::Other;
    uint64_t size = 0; // size of a regular file when it was opened
    bool ownedByMe = false;
    bool othersMayWrite = false;
    // Which file it is: the same pair names the same file as long as it exists.
    uint64_t device = 0;
    uint64_t inode = 0;
};

// Opens path for reading without waiting (a FIFO without a writer or a
// device does not block) and looks at what it is; anything but a regular
// file is closed again at once and only its kind is returned. Without
// followLinks a symbolic link is not opened (kind Link).
OpenedFile OpenRegularForReading(const std::string& path, bool followLinks = true);
// Reads up to size bytes; returns the number read, 0 at the end, -1 on an
// error (then *error holds its errno). Retries after interruptions.
int64_t ReadBytes(int handle, char* into, size_t size, int* error);
// Reads up to size bytes from offset on, without moving the file position;
// as ReadBytes otherwise.
int64_t ReadAt(int handle, char* into, size_t size, uint64_t offset, int* error);

// Reads the first size bytes of the file into into, in parts on up to four
// processors at once when size is large (each part whole huge pages of
// into, so that every processor has the pages it fills handed out itself).
// Returns how many bytes from the start were read without a gap, less than
// size when the file has become shorter, or -1 on an error (then *error
// holds its errno). The file position is left at the count returned.
int64_t ReadStartInParallel(int handle, char* into, size_t size, int* error);

// Zeroed memory of the given size whose pages the system hands out only
// when they are first written; nullptr when it cannot be reserved.
void* ReserveZeroed(size_t bytes);
void FreeReserved(void* memory, size_t bytes);
// Gives the pages of a reserved range back; they read as zero afterwards.
void DiscardPages(void* memory, size_t bytes);
// Memory for a large buffer, in small pages: fresh huge pages made a cold
// ranking slower (the system has to find and clear 2 MiB at once) and gained
// little when warm; nullptr on failure.
void* AllocateLarge(size_t bytes);
// A large buffer of used bytes, as from AllocateLarge, that may grow in
// place to bytes: the address space behind it is reserved, and only the
// pages written there take memory (small pages: most of it stays unused).
// nullptr when the system does not give that much address space.
void* ReserveLarge(size_t bytes, size_t used);
// Frees either kind, with the size it was asked for.
void FreeLarge(void* memory, size_t bytes);

// The first bytes of an open regular file, mapped for reading: its pages
// are those the system caches for the file, so no fresh memory is taken and
// nothing is copied. nullptr where files are not mapped (on Windows a mapped
// file could not be cut short by the client) or the mapping fails.
// When another program cuts the file short while it is mapped, the mapping
// reads as zero bytes from then on instead of ending the program, and
// MappingLost says so: whatever was read from it may then be wrong.
const char* MapFileForReading(int handle, size_t bytes);
void UnmapFile(const char* memory, size_t bytes);
// Whether the bytes of the mapping at memory (as MapFileForReading gave it)
// may differ from what the file held when it was mapped: it was cut short,
// or written to since.
bool MappingLost(const char* memory);

} // namespace kalvimo::platform
