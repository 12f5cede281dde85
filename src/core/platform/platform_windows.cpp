// The platform layer on Windows (10 and later), with the Win32 API.
//
// Paths are UTF-8 inside the program and become wide strings at every
// system call. A handle of this layer is a C runtime file number wrapped
// around the system's HANDLE (_open_osfhandle), so that it stays an int as
// on POSIX; every call takes the HANDLE back out and works on it directly.
// Every file is opened with read, write and delete sharing: the Muon client
// may append to a result file while Kalvimo reads it, and a file Kalvimo
// holds open must not keep anyone from renaming or removing it.
#include "core/platform/platform.h"

#include <windows.h>

#include <aclapi.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/parallel.h"
#include "core/platform/error_texts.h"

namespace kalvimo::platform {

namespace {

// --- Text

// path as a wide string; false when it is no valid UTF-8.
bool ToWide(const std::string& path, std::wstring& wide)
{
    wide.clear();
    if (path.empty())
        return true;
    const int size = static_cast<int>(path.size());
    const int n = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), size, nullptr, 0);
    if (n <= 0)
        return false;
    wide.resize(static_cast<size_t>(n));
    return ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), size, wide.data(), n) == n;
}

std::string ToUtf8(const wchar_t* text, size_t length)
{
    if (length == 0)
        return {};
    const int size = static_cast<int>(length);
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text, size, nullptr, 0, nullptr, nullptr);
    if (n <= 0)
        return {};
    std::string out(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, size, out.data(), n, nullptr, nullptr);
    return out;
}

// --- Errors

// Numbers newer than the headers of the MinGW release this is built with
// (Windows 10 1809 and later know them all).
constexpr DWORD kErrorDiskQuotaExceeded = 1295; // ERROR_DISK_QUOTA_EXCEEDED
constexpr auto kFileDispositionInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);
struct DispositionInfoEx {
    DWORD Flags;
};
constexpr DWORD kDispositionDelete = 0x1;
constexpr DWORD kDispositionPosixSemantics = 0x2;
constexpr DWORD kDispositionIgnoreReadOnly = 0x10;

// Windows errors without an errno value of their own keep their number,
// moved above every errno value; SystemErrorText knows their texts.
constexpr int kWindowsErrors = 0x20000000;

int ErrorOf(DWORD code)
{
    switch (code) {
    case ERROR_SUCCESS: return 0;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return ENOENT;
    case ERROR_ACCESS_DENIED: return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case kErrorDiskQuotaExceeded: return EDQUOT;
    case ERROR_WRITE_PROTECT: return EROFS;
    case ERROR_NOT_SAME_DEVICE: return EXDEV;
    case ERROR_DIR_NOT_EMPTY: return ENOTEMPTY;
    case ERROR_DIRECTORY: return ENOTDIR;
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BUFFER_OVERFLOW: return ENAMETOOLONG;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
    case ERROR_COMMITMENT_LIMIT: return ENOMEM;
    case ERROR_INVALID_HANDLE: return EBADF;
    case ERROR_INVALID_PARAMETER:
    case ERROR_NEGATIVE_SEEK: return EINVAL;
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_FUNCTION: return EOPNOTSUPP;
    case ERROR_CANT_RESOLVE_FILENAME: return ELOOP;
    case ERROR_BUSY: return EBUSY;
    case ERROR_CRC:
    case ERROR_IO_DEVICE:
    case ERROR_GEN_FAILURE:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT: return EIO;
    case ERROR_FILE_TOO_LARGE: return EFBIG;
    case ERROR_NO_UNICODE_TRANSLATION: return EILSEQ;
    case ERROR_OPERATION_ABORTED: return EINTR;
    }
    return code < 0x10000000 ? kWindowsErrors + static_cast<int>(code) : EIO;
}

int LastError() { return ErrorOf(::GetLastError()); }

// Whether a failed look-up means that nothing stands at the path.
bool IsNotFound(DWORD code)
{
    return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND || code == ERROR_INVALID_NAME ||
           code == ERROR_INVALID_DRIVE || code == ERROR_BAD_NETPATH || code == ERROR_BAD_NET_NAME ||
           code == ERROR_DIRECTORY;
}

// The texts Windows gives these errors in German.
const char* WindowsErrorText(DWORD code)
{
    switch (code) {
    case ERROR_SHARING_VIOLATION:
        return "Der Prozess kann nicht auf die Datei zugreifen, da sie von einem anderen Prozess verwendet wird";
    case ERROR_LOCK_VIOLATION:
        return "Der Prozess kann nicht auf die Datei zugreifen, da ein anderer Prozess einen Teil der Datei gesperrt "
               "hat";
    case ERROR_INVALID_NAME:
        return "Die Syntax für den Dateinamen, Verzeichnisnamen oder die Datenträgerbezeichnung ist falsch";
    case ERROR_INVALID_DRIVE: return "Das System kann das angegebene Laufwerk nicht finden";
    case ERROR_NOT_READY: return "Das Gerät ist nicht bereit";
    case ERROR_BAD_NETPATH: return "Der Netzwerkpfad wurde nicht gefunden";
    case ERROR_BAD_NET_NAME: return "Der Netzwerkname wurde nicht gefunden";
    case ERROR_NETNAME_DELETED: return "Der angegebene Netzwerkname ist nicht mehr verfügbar";
    case ERROR_UNEXP_NET_ERR: return "Unerwarteter Netzwerkfehler";
    case ERROR_DEV_NOT_EXIST: return "Das angegebene Gerät oder die Netzwerkressource ist nicht mehr verfügbar";
    case ERROR_DELETE_PENDING: return "Die Datei kann nicht geöffnet werden, da sie gerade gelöscht wird";
    case ERROR_USER_MAPPED_FILE:
        return "Der Vorgang ist bei einer Datei, für die ein Bereich für den Benutzer geöffnet ist, nicht möglich";
    case ERROR_CANT_ACCESS_FILE: return "Das System kann nicht auf die Datei zugreifen";
    case ERROR_BROKEN_PIPE: return "Die Pipe wurde beendet";
    case ERROR_PIPE_BUSY: return "Alle Pipeinstanzen sind ausgelastet";
    }
    return nullptr;
}

// --- Handles

HANDLE HandleOf(FileHandle handle) { return reinterpret_cast<HANDLE>(::_get_osfhandle(handle)); }

// Wraps an open HANDLE into a file number; the file number owns it then.
int Wrap(HANDLE opened, FileHandle& handle)
{
    handle = ::_open_osfhandle(reinterpret_cast<intptr_t>(opened), _O_BINARY | _O_NOINHERIT);
    if (handle < 0) {
        ::CloseHandle(opened);
        handle = kNoFile;
        return EMFILE;
    }
    return 0;
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// CreateFileW on a UTF-8 path; INVALID_HANDLE_VALUE and the last error set
// when it fails.
HANDLE Open(const std::string& path, DWORD access, DWORD disposition, DWORD flags)
{
    std::wstring wide;
    if (!ToWide(path, wide)) {
        ::SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return INVALID_HANDLE_VALUE;
    }
    if (wide.empty()) {
        ::SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    return ::CreateFileW(wide.c_str(), access, kShareAll, nullptr, disposition, flags, nullptr);
}

// Whether the open HANDLE is a symbolic link or a junction (opened with
// FILE_FLAG_OPEN_REPARSE_POINT); other reparse points (files kept in the
// cloud, deduplicated files) are the files they stand for.
bool IsLink(HANDLE h)
{
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (!::GetFileInformationByHandleEx(h, FileAttributeTagInfo, &tag, sizeof tag))
        return false;
    return (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
           (tag.ReparseTag == IO_REPARSE_TAG_SYMLINK || tag.ReparseTag == IO_REPARSE_TAG_MOUNT_POINT);
}

// --- Owners and writers

// The security identifiers of this process's user and of the owner it gives
// new files (the Administrators group in an elevated process).
struct Me {
    std::vector<BYTE> user;
    std::vector<BYTE> owner;
};

std::vector<BYTE> TokenPart(HANDLE token, TOKEN_INFORMATION_CLASS part)
{
    DWORD size = 0;
    ::GetTokenInformation(token, part, nullptr, 0, &size);
    std::vector<BYTE> out(size);
    if (size == 0 || !::GetTokenInformation(token, part, out.data(), size, &size))
        out.clear();
    return out;
}

const Me& CurrentUser()
{
    static const Me me = [] {
        Me found;
        HANDLE token = nullptr;
        if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token))
            return found;
        const std::vector<BYTE> user = TokenPart(token, TokenUser);
        const std::vector<BYTE> owner = TokenPart(token, TokenOwner);
        const auto copy = [](PSID sid) {
            const auto* bytes = static_cast<const BYTE*>(sid);
            return ::IsValidSid(sid) ? std::vector<BYTE>(bytes, bytes + ::GetLengthSid(sid)) : std::vector<BYTE>{};
        };
        if (!user.empty())
            found.user = copy(reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid);
        if (!owner.empty())
            found.owner = copy(reinterpret_cast<const TOKEN_OWNER*>(owner.data())->Owner);
        ::CloseHandle(token);
        return found;
    }();
    return me;
}

bool SameSid(PSID sid, const std::vector<BYTE>& mine)
{
    return !mine.empty() && ::EqualSid(sid, const_cast<BYTE*>(mine.data()));
}

// Whether sid is this user, the file's owner or the system's own accounts,
// whose right to write a file does not make it anybody else's.
bool IsTrustedWriter(PSID sid, PSID fileOwner)
{
    const Me& me = CurrentUser();
    return SameSid(sid, me.user) || SameSid(sid, me.owner) || (fileOwner && ::EqualSid(sid, fileOwner)) ||
           ::IsWellKnownSid(sid, WinLocalSystemSid) || ::IsWellKnownSid(sid, WinBuiltinAdministratorsSid) ||
           ::IsWellKnownSid(sid, WinCreatorOwnerSid);
}

// Who owns the open file and whether anyone else may write it, from its
// security descriptor. A file system without one (FAT) belongs to whoever
// uses the drive: it is the user's own, and nobody else writes it.
void OwnerAndWriters(HANDLE h, bool& ownedByMe, bool& othersMayWrite)
{
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD rc = ::GetSecurityInfo(h, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                       &owner, nullptr, &dacl, nullptr, &descriptor);
    if (rc != ERROR_SUCCESS) {
        const bool noSecurity = rc == ERROR_NOT_SUPPORTED || rc == ERROR_INVALID_FUNCTION;
        ownedByMe = noSecurity;
        othersMayWrite = !noSecurity;
        return;
    }
    const Me& me = CurrentUser();
    ownedByMe = owner && (SameSid(owner, me.user) || SameSid(owner, me.owner));
    othersMayWrite = false;
    if (!dacl) {
        othersMayWrite = true; // no access list: everyone may do everything
    } else {
        constexpr ACCESS_MASK kWrites =
            FILE_WRITE_DATA | FILE_APPEND_DATA | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;
        for (DWORD k = 0; k < dacl->AceCount && !othersMayWrite; ++k) {
            void* ace = nullptr;
            if (!::GetAce(dacl, k, &ace))
                continue;
            const auto* header = static_cast<const ACE_HEADER*>(ace);
            if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE) != 0)
                continue;
            auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
            if ((allowed->Mask & kWrites) != 0 && !IsTrustedWriter(&allowed->SidStart, owner))
                othersMayWrite = true;
        }
    }
    ::LocalFree(descriptor);
}

// --- Status

int64_t NsSince1970(FILETIME time)
{
    // FILETIME counts 100 ns steps since 1601.
    constexpr int64_t k1601To1970 = 116444736000000000;
    const auto ticks = static_cast<int64_t>((uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime);
    return (ticks - k1601To1970) * 100;
}

FileKind KindOfType(DWORD type)
{
    switch (type) {
    case FILE_TYPE_CHAR: return FileKind::CharDevice;
    case FILE_TYPE_PIPE: return FileKind::Fifo;
    }
    return FileKind::Other;
}

// The status of an open HANDLE; asLink: it was opened without following a
// link, so a link is shown as one.
FileStatus StatusOfHandle(HANDLE h, bool asLink)
{
    FileStatus status;
    const DWORD type = ::GetFileType(h);
    if (type != FILE_TYPE_DISK) {
        status.exists = type != FILE_TYPE_UNKNOWN || ::GetLastError() == NO_ERROR;
        status.kind = KindOfType(type);
        return status;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(h, &info))
        return status;
    status.exists = true;
    const bool directory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (asLink && IsLink(h))
        status.kind = FileKind::Link;
    else
        status.kind = directory ? FileKind::Directory : FileKind::Regular;
    status.regular = status.kind == FileKind::Regular;
    status.directory = status.kind == FileKind::Directory;
    status.size = status.regular ? (uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow : 0;
    status.mtimeNs = NsSince1970(info.ftLastWriteTime);
    status.device = info.dwVolumeSerialNumber;
    status.inode = (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    // Windows keeps who may do what in the access list; the permission bits
    // say only what the read-only attribute says.
    const bool readOnly = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    status.mode = (readOnly ? 0444u : 0666u) | (directory ? 0111u : 0u);
    OwnerAndWriters(h, status.ownedByMe, status.othersMayWrite);
    return status;
}

// What stands at path; error receives a failure other than "nothing there".
FileStatus StatusAt(const std::string& path, bool follow, int* error)
{
    if (error)
        *error = 0;
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    HANDLE h = Open(path, FILE_READ_ATTRIBUTES | READ_CONTROL, OPEN_EXISTING, flags);
    if (h == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_ACCESS_DENIED)
        h = Open(path, FILE_READ_ATTRIBUTES, OPEN_EXISTING, flags); // its access list is not ours to read
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD code = ::GetLastError();
        if (!IsNotFound(code) && error)
            *error = ErrorOf(code);
        return FileStatus{};
    }
    const FileStatus status = StatusOfHandle(h, !follow);
    ::CloseHandle(h);
    return status;
}

// Puts a byte-range lock on the open file; shared or exclusive, never
// waiting. Windows' locks are binding: a process cannot write into a range
// that it or another process holds shared. The lock therefore covers one
// byte far past the end of any file Kalvimo reads or writes (a lock may lie
// beyond the end), where it marks the file without keeping anyone from its
// bytes. 0, EWOULDBLOCK while another handle holds a lock that conflicts, or
// the error.
constexpr uint64_t kMarkOffset = 0x7FFFFFFFFFFFFF00;

int LockMark(HANDLE h, bool exclusive)
{
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(kMarkOffset & 0xFFFFFFFF);
    at.OffsetHigh = static_cast<DWORD>(kMarkOffset >> 32);
    const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    if (::LockFileEx(h, flags, 0, 1, 0, &at))
        return 0;
    const DWORD code = ::GetLastError();
    return code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING ? EWOULDBLOCK : ErrorOf(code);
}

void UnlockMark(HANDLE h)
{
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(kMarkOffset & 0xFFFFFFFF);
    at.OffsetHigh = static_cast<DWORD>(kMarkOffset >> 32);
    ::UnlockFileEx(h, 0, 1, 0, &at);
}

} // namespace

// --- Paths

size_t RootLength(const std::string& path)
{
    const auto separatorAt = [&](size_t k) { return k < path.size() && IsSeparator(path[k]); };
    const auto driveAt = [&](size_t k) {
        return k + 1 < path.size() && ((path[k] >= 'A' && path[k] <= 'Z') || (path[k] >= 'a' && path[k] <= 'z')) &&
               path[k + 1] == ':';
    };
    // The end of the part that starts at from, with its separator.
    const auto partEnd = [&](size_t from) {
        size_t k = from;
        while (k < path.size() && !IsSeparator(path[k]))
            ++k;
        return k < path.size() ? k + 1 : k;
    };
    if (driveAt(0))
        return separatorAt(2) ? 3 : 2;
    if (!separatorAt(0))
        return 0;
    if (!separatorAt(1))
        return 1;
    size_t from = 2;
    if (path.size() > 3 && (path[2] == '?' || path[2] == '.') && separatorAt(3)) {
        // "\\?\C:\", "\\?\UNC\server\share\", "\\.\device\"
        from = 4;
        if (driveAt(from))
            return separatorAt(from + 2) ? from + 3 : from + 2;
        if (path.compare(from, 3, "UNC") != 0 || !separatorAt(from + 3))
            return partEnd(from);
        from += 4;
    }
    // "\\server\share\"
    return partEnd(partEnd(from));
}

bool IsAbsolute(const std::string& path)
{
    const size_t root = RootLength(path);
    // "C:" and a lone "\" depend on the working folder.
    return root > 2 || (root == 2 && IsSeparator(path[0]));
}

std::filesystem::path PathOf(const std::string& path)
{
    std::wstring wide;
    if (!ToWide(path, wide)) {
        // Not UTF-8: the invalid bytes become U+FFFD, which names no file.
        const int n = ::MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
        wide.resize(static_cast<size_t>(std::max(n, 0)));
        ::MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), wide.data(), n);
    }
    return std::filesystem::path(wide);
}

std::string Utf8Of(const std::filesystem::path& path)
{
    const std::wstring& wide = path.native();
    return ToUtf8(wide.data(), wide.size());
}

// --- Files

FileStatus StatusOf(const std::string& path, int* error) { return StatusAt(path, true, error); }

FileStatus LinkStatusOf(const std::string& path, int* error) { return StatusAt(path, false, error); }

FileStatus StatusOfOpen(FileHandle handle)
{
    const HANDLE h = HandleOf(handle);
    return h == INVALID_HANDLE_VALUE ? FileStatus{} : StatusOfHandle(h, false);
}

int CreateNewFile(const std::string& path, unsigned mode, FileHandle& handle)
{
    handle = kNoFile;
    const DWORD attributes = (mode & 0200) != 0 ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
    const HANDLE h = Open(path, GENERIC_WRITE | FILE_READ_ATTRIBUTES | READ_CONTROL, CREATE_NEW, attributes);
    if (h == INVALID_HANDLE_VALUE)
        return LastError();
    return Wrap(h, handle);
}

int WriteAll(FileHandle handle, const char* data, size_t size)
{
    const HANDLE h = HandleOf(handle);
    while (size > 0) {
        const DWORD part = static_cast<DWORD>(std::min<size_t>(size, DWORD{1} << 30));
        DWORD written = 0;
        if (!::WriteFile(h, data, part, &written, nullptr))
            return LastError();
        if (written == 0)
            return EIO;
        data += written;
        size -= written;
    }
    return 0;
}

int SetMode(FileHandle handle, unsigned mode)
{
    // Only the owner's write bit means anything here: the read-only attribute.
    const HANDLE h = HandleOf(handle);
    FILE_BASIC_INFO basic{};
    if (!::GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic))
        return LastError();
    DWORD attributes = basic.FileAttributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_NORMAL);
    if ((mode & 0200) == 0)
        attributes |= FILE_ATTRIBUTE_READONLY;
    if (attributes == basic.FileAttributes)
        return 0;
    basic.FileAttributes = attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL;
    // Zero times stay as they are.
    basic.CreationTime.QuadPart = basic.LastAccessTime.QuadPart = basic.LastWriteTime.QuadPart =
        basic.ChangeTime.QuadPart = 0;
    return ::SetFileInformationByHandle(h, FileBasicInfo, &basic, sizeof basic) ? 0 : LastError();
}

int SyncFile(FileHandle handle) { return ::FlushFileBuffers(HandleOf(handle)) ? 0 : LastError(); }

int SyncData(FileHandle handle) { return SyncFile(handle); }

void StartWriteBack(FileHandle handle, uint64_t offset, uint64_t length)
{
    // Windows writes dirty pages back on its own and has no call to hurry a range.
    (void)handle;
    (void)offset;
    (void)length;
}

int CloseFile(FileHandle handle) { return ::_close(handle) == 0 ? 0 : EIO; }

int SyncFolder(const std::string& folder)
{
    // A folder cannot be flushed on Windows: FlushFileBuffers takes only files
    // (and whole volumes, for administrators). What a flushed folder gives on
    // POSIX comes here from the calls that change folders: NTFS journals its
    // folder entries, every replacing rename is made with
    // MOVEFILE_WRITE_THROUGH, which returns only when the rename is on the
    // disk, and every file is flushed (SyncFile) before it is renamed into
    // place. Only that the folder is there is checked.
    const FileStatus status = StatusOf(folder.empty() ? std::string(".") : folder);
    if (!status.exists)
        return ENOENT;
    return status.directory ? 0 : ENOTDIR;
}

namespace {

// A name beside path that no other call gives: path.kalvimo-WHAT-PROCESS-N.
std::string AsideName(const std::string& path, const char* what)
{
    static std::atomic<unsigned> count{0};
    return path + ".kalvimo-" + what + "-" + std::to_string(::GetCurrentProcessId()) + "-" +
           std::to_string(count.fetch_add(1));
}

// The NT form of a path ("\??\C:\x" for "C:\x"), which renames through a handle take.
bool NtPathOf(const std::wstring& path, std::wstring& nt)
{
    const DWORD n = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (n == 0)
        return false;
    std::wstring full(n, L'\0');
    const DWORD got = ::GetFullPathNameW(path.c_str(), n, full.data(), nullptr);
    if (got == 0 || got >= n)
        return false;
    full.resize(got);
    if (full.rfind(L"\\\\?\\", 0) == 0)
        nt = L"\\??\\" + full.substr(4);
    else if (full.rfind(L"\\\\", 0) == 0)
        nt = L"\\??\\UNC\\" + full.substr(2);
    else
        nt = L"\\??\\" + full;
    return true;
}

// Renames from over to as POSIX does: a file at to is replaced even while
// handles are open on it (they all share deletion), and the rename reaches
// the disk before this returns. ERROR_INVALID_PARAMETER or
// ERROR_NOT_SUPPORTED where the file system (FAT, network shares, Wine)
// cannot.
DWORD RenamePosix(const std::wstring& from, const std::wstring& to)
{
    std::wstring nt;
    if (!NtPathOf(to, nt))
        return ::GetLastError();
    HANDLE h = ::CreateFileW(from.c_str(), DELETE | SYNCHRONIZE | GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                             FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) // a read-only file: renamed without the flush
        h = ::CreateFileW(from.c_str(), DELETE | SYNCHRONIZE, kShareAll, nullptr, OPEN_EXISTING,
                          FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return ::GetLastError();
    // FILE_RENAME_INFO with its Flags (Windows 10 1607 and later).
    struct RenameInfoEx {
        DWORD Flags;
        HANDLE RootDirectory;
        DWORD FileNameLength;
        WCHAR FileName[1];
    };
    constexpr auto kFileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);
    constexpr DWORD kReplaceIfExists = 0x1, kPosixSemantics = 0x2;
    const size_t nameBytes = nt.size() * sizeof(wchar_t);
    std::vector<unsigned char> buffer(sizeof(RenameInfoEx) + nameBytes);
    auto* info = reinterpret_cast<RenameInfoEx*>(buffer.data());
    info->Flags = kReplaceIfExists | kPosixSemantics;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(nameBytes);
    std::copy(nt.begin(), nt.end(), info->FileName);
    DWORD code = ERROR_SUCCESS;
    if (!::SetFileInformationByHandle(h, kFileRenameInfoEx, info, static_cast<DWORD>(buffer.size())))
        code = ::GetLastError();
    else
        (void)::FlushFileBuffers(h);
    ::CloseHandle(h);
    return code;
}

} // namespace

int RenameOver(const std::string& from, const std::string& to)
{
    std::wstring wideFrom, wideTo;
    if (!ToWide(from, wideFrom) || !ToWide(to, wideTo))
        return EILSEQ;
    const DWORD posix = RenamePosix(wideFrom, wideTo);
    if (posix == ERROR_SUCCESS)
        return 0;
    if (posix != ERROR_INVALID_PARAMETER && posix != ERROR_NOT_SUPPORTED && posix != ERROR_INVALID_FUNCTION)
        return ErrorOf(posix);
    constexpr DWORD kMove = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
    // Without POSIX renames a file cannot be replaced while a handle is open
    // on it, even one that shares deletion (a reader such as another
    // kalvimo-cli, a viewer). Readers are done in a moment: they are waited
    // for, up to a second. After that the file steps aside under a temporary
    // name and the new file takes its place, which leaves a moment without
    // the file. A crash between the two renames leaves the old file under
    // that name and the new one under its own, as a save's record lists
    // them. A read-only file, or one that another program holds without
    // sharing deletion, stays where it is.
    constexpr DWORD kWaitMilliseconds = 1000, kPauseMilliseconds = 5;
    DWORD code = ERROR_SUCCESS;
    for (DWORD waited = 0;; waited += kPauseMilliseconds) {
        if (::MoveFileExW(wideFrom.c_str(), wideTo.c_str(), kMove))
            return 0;
        code = ::GetLastError();
        if (code != ERROR_ACCESS_DENIED)
            return ErrorOf(code);
        const DWORD attributes = ::GetFileAttributesW(wideTo.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES ||
            (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0)
            return ErrorOf(code);
        if (waited >= kWaitMilliseconds)
            break;
        ::Sleep(kPauseMilliseconds);
    }
    const std::string asideName = AsideName(to, "aside");
    std::wstring aside;
    (void)ToWide(asideName, aside);
    if (!::MoveFileExW(wideTo.c_str(), aside.c_str(), MOVEFILE_WRITE_THROUGH))
        return ErrorOf(code);
    if (!::MoveFileExW(wideFrom.c_str(), wideTo.c_str(), kMove)) {
        const DWORD failed = ::GetLastError();
        (void)::MoveFileExW(aside.c_str(), wideTo.c_str(), kMove);
        return ErrorOf(failed);
    }
    (void)RemoveFile(asideName);
    return 0;
}

int RenameNoReplace(const std::string& from, const std::string& to)
{
    std::wstring wideFrom, wideTo;
    if (!ToWide(from, wideFrom) || !ToWide(to, wideTo))
        return EILSEQ;
    return ::MoveFileExW(wideFrom.c_str(), wideTo.c_str(), MOVEFILE_WRITE_THROUGH) ? 0 : LastError();
}

int LinkFile(const std::string& from, const std::string& to)
{
    std::wstring wideFrom, wideTo;
    if (!ToWide(from, wideFrom) || !ToWide(to, wideTo))
        return EILSEQ;
    return ::CreateHardLinkW(wideTo.c_str(), wideFrom.c_str(), nullptr) ? 0 : LastError();
}

namespace {

// Renames the open file at h to path (an NT path), not replacing anything.
bool RenameOpen(HANDLE h, const std::wstring& path)
{
    const size_t nameBytes = path.size() * sizeof(wchar_t);
    std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + nameBytes);
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->ReplaceIfExists = FALSE;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(nameBytes);
    std::copy(path.begin(), path.end(), info->FileName);
    return ::SetFileInformationByHandle(h, FileRenameInfo, info, static_cast<DWORD>(buffer.size())) != 0;
}

} // namespace

int RemoveFile(const std::string& path)
{
    // The name goes at once, as on POSIX, even while a handle (a mark of use)
    // keeps the file open; a link is removed, never what it leads to.
    const HANDLE h = Open(path, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, OPEN_EXISTING,
                          FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS);
    if (h == INVALID_HANDLE_VALUE)
        return LastError();
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = ::GetFileInformationByHandle(h, &info) != 0;
    if (known && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && !IsLink(h)) {
        ::CloseHandle(h);
        return EISDIR;
    }
    DispositionInfoEx posix{kDispositionDelete | kDispositionPosixSemantics | kDispositionIgnoreReadOnly};
    int error = 0;
    if (!::SetFileInformationByHandle(h, kFileDispositionInfoEx, &posix, sizeof posix)) {
        // Without POSIX deletion (FAT, network shares, Wine) a removed file
        // keeps its name until the last handle on it is closed: it moves to
        // a name of its own first, so that its name is free at once. Its
        // read-only attribute (which POSIX ignores here) is cleared.
        std::wstring wide, nt;
        if (ToWide(AsideName(path, "removed"), wide) && NtPathOf(wide, nt))
            (void)RenameOpen(h, nt);
        if (known && (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
            FILE_BASIC_INFO basic{};
            basic.FileAttributes =
                (info.dwFileAttributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY)) | FILE_ATTRIBUTE_NORMAL;
            (void)::SetFileInformationByHandle(h, FileBasicInfo, &basic, sizeof basic);
        }
        FILE_DISPOSITION_INFO plain{};
        plain.DeleteFile = TRUE;
        if (!::SetFileInformationByHandle(h, FileDispositionInfo, &plain, sizeof plain))
            error = LastError();
    }
    ::CloseHandle(h);
    return error;
}

Replacing CanReplace(const std::string& path)
{
    std::wstring wide;
    if (!ToWide(path, wide))
        return Replacing::Replaceable; // the write that follows reports the name
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return Replacing::Replaceable; // nothing there, or what the checks of the write report
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0)
        return Replacing::ReadOnly;
    // Opening for deletion with every kind of sharing fails only where a
    // handle already open refuses to share deletion.
    const HANDLE h =
        ::CreateFileW(wide.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return ::GetLastError() == ERROR_SHARING_VIOLATION ? Replacing::HeldOpen : Replacing::Replaceable;
    ::CloseHandle(h);
    return Replacing::Replaceable;
}

bool OpenForWriting(const std::string& path)
{
    std::wstring wide;
    if (!ToWide(path, wide))
        return false;
    // A handle that lets others read and delete but not write cannot be had
    // while another handle has write access.
    const HANDLE h =
        ::CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES | GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return ::GetLastError() == ERROR_SHARING_VIOLATION;
    ::CloseHandle(h);
    return false;
}

int OpenForAppend(const std::string& path, FileHandle& handle)
{
    handle = kNoFile;
    // Without FILE_WRITE_DATA every write goes to the end of the file.
    const HANDLE h = Open(path, FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | READ_CONTROL | SYNCHRONIZE, OPEN_EXISTING,
                          FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS);
    if (h == INVALID_HANDLE_VALUE)
        return LastError();
    const FileStatus status = StatusOfHandle(h, true);
    if (!status.regular) {
        ::CloseHandle(h);
        return status.kind == FileKind::Link ? ELOOP : EINVAL;
    }
    return Wrap(h, handle);
}

int HoldInUse(FileHandle handle) { return LockMark(HandleOf(handle), false); }

int OpenExisting(const std::string& path, FileHandle& handle)
{
    handle = kNoFile;
    const HANDLE h = Open(path, GENERIC_READ | FILE_READ_ATTRIBUTES | READ_CONTROL, OPEN_EXISTING,
                          FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS);
    if (h == INVALID_HANDLE_VALUE)
        return LastError();
    if (IsLink(h)) {
        ::CloseHandle(h);
        return ELOOP;
    }
    return Wrap(h, handle);
}

bool LockedByOthers(const std::string& path)
{
    FileHandle handle = kNoFile;
    if (OpenExisting(path, handle) != 0)
        return false;
    const HANDLE h = HandleOf(handle);
    const int rc = LockMark(h, true);
    if (rc == 0)
        UnlockMark(h);
    ::_close(handle);
    return rc == EWOULDBLOCK;
}

int FolderNames(const std::string& folder, std::vector<std::string>& names)
{
    names.clear();
    std::string pattern = folder.empty() ? std::string(".") : folder;
    if (!IsSeparator(pattern.back()))
        pattern += kSeparator;
    pattern += '*';
    std::wstring wide;
    if (!ToWide(pattern, wide))
        return EILSEQ;
    WIN32_FIND_DATAW entry{};
    const HANDLE find = ::FindFirstFileExW(wide.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr,
                                           FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE) {
        const DWORD code = ::GetLastError();
        return code == ERROR_FILE_NOT_FOUND ? 0 : ErrorOf(code); // an empty drive root has not even "."
    }
    do {
        const std::wstring name = entry.cFileName;
        if (name != L"." && name != L"..")
            names.push_back(ToUtf8(name.data(), name.size()));
    } while (::FindNextFileW(find, &entry));
    const DWORD code = ::GetLastError();
    ::FindClose(find);
    return code == ERROR_NO_MORE_FILES ? 0 : ErrorOf(code);
}

std::string SystemErrorText(int error)
{
    if (const char* text = ErrnoText(error))
        return text;
    if (error >= kWindowsErrors) {
        const auto code = static_cast<DWORD>(error - kWindowsErrors);
        if (const char* text = WindowsErrorText(code))
            return text;
        return "Systemfehler " + std::to_string(code);
    }
    return "Systemfehler " + std::to_string(error);
}

// --- Process: signals and locks

void IgnoreFileSizeSignal()
{
    // Windows has no file size limit of a process and no signal for it.
}

std::vector<std::string> ProgramArguments(int argc, char** argv)
{
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!wide)
        return {argv, argv + argc};
    std::vector<std::string> out;
    for (int k = 0; k < count; ++k)
        out.push_back(ToUtf8(wide[k], std::wcslen(wide[k])));
    ::LocalFree(wide);
    return out;
}

namespace {
UINT consoleOutputPage = 0;
void RestoreConsolePage() { ::SetConsoleOutputCP(consoleOutputPage); }
} // namespace

void UseBinaryStandardStreams()
{
    (void)::_setmode(::_fileno(stdout), _O_BINARY);
    (void)::_setmode(::_fileno(stderr), _O_BINARY);
    // A console shows the bytes as UTF-8 while the program runs and draws
    // the progress line with its control sequences.
    const HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (::GetConsoleMode(error, &mode))
        ::SetConsoleMode(error, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    consoleOutputPage = ::GetConsoleOutputCP();
    if (consoleOutputPage != 0 && consoleOutputPage != CP_UTF8 && ::SetConsoleOutputCP(CP_UTF8))
        std::atexit(RestoreConsolePage);
}

bool StandardErrorIsTerminal()
{
    // Only a console that takes control sequences can redraw the progress line.
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &mode) &&
           (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

LockOutcome LockFile(const std::string& path, int& handle)
{
    handle = -1;
    // Never through a link, and only a regular file: a link, a folder or a
    // device at path gives no lock.
    constexpr DWORD kFlags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT;
    HANDLE h = Open(path, GENERIC_READ | GENERIC_WRITE | READ_CONTROL, OPEN_ALWAYS, kFlags);
    if (h == INVALID_HANDLE_VALUE)
        h = Open(path, GENERIC_READ | READ_CONTROL, OPEN_EXISTING, kFlags); // a folder without write rights
    if (h == INVALID_HANDLE_VALUE)
        return LockOutcome::NoLock;
    if (!StatusOfHandle(h, true).regular) {
        ::CloseHandle(h);
        return LockOutcome::NoLock;
    }
    const int rc = LockMark(h, true);
    if (rc != 0) {
        ::CloseHandle(h);
        return rc == EWOULDBLOCK ? LockOutcome::Held : LockOutcome::NoLock;
    }
    if (Wrap(h, handle) != 0)
        return LockOutcome::NoLock;
    return LockOutcome::Taken;
}

void UnlockFile(int handle)
{
    if (handle >= 0)
        ::_close(handle); // closing the handle drops the lock
}

namespace {

// path with a separator at its end.
std::string AsFolder(const std::string& path)
{
    return path.empty() || IsSeparator(path.back()) ? path : path + kSeparator;
}

// A folder (not a link) that this user owns.
bool OwnFolder(const std::string& path)
{
    const FileStatus status = LinkStatusOf(path);
    return status.directory && status.ownedByMe;
}

} // namespace

std::string RuntimeLockFolder()
{
    // The user's own local application data (only the user, the system and
    // the administrators may enter it), else the user's temporary folder.
    std::string base;
    wchar_t buffer[MAX_PATH + 1];
    DWORD n = ::GetEnvironmentVariableW(L"LOCALAPPDATA", buffer, MAX_PATH + 1);
    if (n == 0 || n > MAX_PATH)
        n = ::GetTempPathW(MAX_PATH + 1, buffer);
    if (n == 0 || n > MAX_PATH)
        return {};
    base = ToUtf8(buffer, n);
    if (!OwnFolder(base) && !StatusOf(base).directory)
        return {};
    const std::string own = AsFolder(base) + "Kalvimo";
    std::wstring wide;
    if (ToWide(own, wide))
        (void)::CreateDirectoryW(wide.c_str(), nullptr); // inherits the access list of the user's folder
    return OwnFolder(own) ? own : std::string();
}

LockOutcome LockFolder(const std::string& folder, int& handle)
{
    handle = -1;
    const std::string dir = folder.empty() ? std::string(".") : folder;
    const FileStatus status = StatusOf(dir);
    if (!status.directory)
        return LockOutcome::NoLock;
    const LockOutcome here = LockFile(AsFolder(dir) + kFolderLockName, handle);
    if (here != LockOutcome::NoLock)
        return here;
    const std::string runtime = RuntimeLockFolder();
    if (runtime.empty())
        return LockOutcome::NoLock;
    // The folder's identity: its volume's serial number and its file index.
    const std::string name = "kalvimo-" + std::to_string(status.device) + "-" + std::to_string(status.inode) + ".lock";
    const LockOutcome there = LockFile(AsFolder(runtime) + name, handle);
    return there == LockOutcome::Taken ? LockOutcome::TakenInRuntimeFolder : there;
}

LockOutcome LockFolderWithin(const std::string& folder, int milliseconds, int& handle,
                             const std::function<void()>& waiting)
{
    const ULONGLONG deadline = ::GetTickCount64() + static_cast<ULONGLONG>(std::max(milliseconds, 0));
    LockOutcome outcome = LockFolder(folder, handle);
    while (outcome == LockOutcome::Held && ::GetTickCount64() < deadline) {
        if (waiting)
            waiting();
        ::Sleep(25);
        outcome = LockFolder(folder, handle);
    }
    return outcome;
}

bool NameExists(const std::string& path)
{
    // The attributes of the name itself: a link is not followed, nothing opened.
    std::wstring wide;
    return ToWide(path, wide) && !wide.empty() && ::GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// --- Reading files

OpenedFile OpenRegularForReading(const std::string& path, bool followLinks)
{
    OpenedFile opened;
    const DWORD flags =
        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_SEQUENTIAL_SCAN | (followLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    const HANDLE h = Open(path, GENERIC_READ | READ_CONTROL, OPEN_EXISTING, flags);
    if (h == INVALID_HANDLE_VALUE) {
        opened.error = LastError();
        return opened;
    }
    const FileStatus status = StatusOfHandle(h, !followLinks);
    opened.kind = status.kind;
    opened.ownedByMe = status.ownedByMe;
    opened.othersMayWrite = status.othersMayWrite;
    if (!status.exists) {
        opened.error = LastError() != 0 ? LastError() : EIO;
        ::CloseHandle(h);
        return opened;
    }
    if (status.kind != FileKind::Regular) {
        ::CloseHandle(h);
        return opened;
    }
    opened.size = status.size;
    opened.device = status.device;
    opened.inode = status.inode;
    opened.error = Wrap(h, opened.handle);
    if (opened.error != 0)
        opened.handle = -1;
    return opened;
}

namespace {

// One read at offset (or at the file position without it); the count, 0 at
// the end, -1 with *error on a failure.
int64_t ReadOnce(HANDLE h, char* into, size_t size, const uint64_t* offset, int* error)
{
    const DWORD part = static_cast<DWORD>(std::min<size_t>(size, DWORD{1} << 30));
    DWORD got = 0;
    OVERLAPPED at{};
    if (offset) {
        at.Offset = static_cast<DWORD>(*offset & 0xFFFFFFFF);
        at.OffsetHigh = static_cast<DWORD>(*offset >> 32);
    }
    if (::ReadFile(h, into, part, &got, offset ? &at : nullptr))
        return got;
    const DWORD code = ::GetLastError();
    if (code == ERROR_HANDLE_EOF || code == ERROR_BROKEN_PIPE)
        return 0;
    if (error)
        *error = ErrorOf(code);
    return -1;
}

bool Seek(HANDLE h, uint64_t to)
{
    LARGE_INTEGER at{};
    at.QuadPart = static_cast<LONGLONG>(to);
    return ::SetFilePointerEx(h, at, nullptr, FILE_BEGIN) != 0;
}

} // namespace

int64_t ReadBytes(int handle, char* into, size_t size, int* error)
{
    return ReadOnce(HandleOf(handle), into, size, nullptr, error);
}

int64_t ReadAt(int handle, char* into, size_t size, uint64_t offset, int* error)
{
    // A read at an offset moves the file position on Windows: it is put back.
    const HANDLE h = HandleOf(handle);
    LARGE_INTEGER position{};
    const LARGE_INTEGER none{};
    const bool known = ::SetFilePointerEx(h, none, &position, FILE_CURRENT) != 0;
    const int64_t got = ReadOnce(h, into, size, &offset, error);
    if (known)
        (void)Seek(h, static_cast<uint64_t>(position.QuadPart));
    return got;
}

int64_t ReadStartInParallel(int handle, char* into, size_t size, int* error)
{
    const HANDLE h = HandleOf(handle);
    const size_t parts = PartsFor(size);
    // Parts of whole 64 KiB blocks; the last one takes the rest.
    constexpr size_t kBlock = size_t{64} << 10;
    const size_t per = (size / parts + kBlock - 1) / kBlock * kBlock;
    const auto from = [&](size_t k) { return std::min(size, k * per); };
    const auto to = [&](size_t k) { return k + 1 == parts ? size : std::min(size, (k + 1) * per); };
    std::vector<size_t> done(parts, 0);
    std::vector<int> errors(parts, 0);
    RunParts(parts, [&](size_t k) {
        for (size_t at = from(k); at < to(k);) {
            const uint64_t offset = at;
            const int64_t got = ReadOnce(h, into + at, to(k) - at, &offset, &errors[k]);
            if (got <= 0)
                break;
            at += static_cast<size_t>(got);
            done[k] = at - from(k);
        }
    });
    size_t read = 0;
    for (size_t k = 0; k < parts; ++k) {
        if (errors[k] != 0) {
            if (error)
                *error = errors[k];
            return -1;
        }
        read += done[k];
        if (done[k] < to(k) - from(k))
            break;
    }
    if (!Seek(h, read)) {
        if (error)
            *error = LastError();
        return -1;
    }
    return static_cast<int64_t>(read);
}

// Committed memory takes no physical memory until it is first touched, and
// reads as zero until then.

void* ReserveZeroed(size_t bytes)
{
    if (bytes == 0)
        return nullptr;
    return ::VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void FreeReserved(void* memory, size_t bytes)
{
    (void)bytes;
    if (memory)
        ::VirtualFree(memory, 0, MEM_RELEASE);
}

void DiscardPages(void* memory, size_t bytes)
{
    if (!memory || bytes == 0)
        return;
    // Whole pages only, as on POSIX: decommitted and committed again, they
    // read as zero.
    SYSTEM_INFO info{};
    ::GetSystemInfo(&info);
    const uintptr_t page = info.dwPageSize;
    const auto begin = (reinterpret_cast<uintptr_t>(memory) + page - 1) / page * page;
    const auto end = (reinterpret_cast<uintptr_t>(memory) + bytes) / page * page;
    if (end <= begin)
        return;
    void* range = reinterpret_cast<void*>(begin);
    if (::VirtualFree(range, end - begin, MEM_DECOMMIT))
        (void)::VirtualAlloc(range, end - begin, MEM_COMMIT, PAGE_READWRITE);
}

void* AllocateLarge(size_t bytes) { return ReserveZeroed(bytes); }

void* ReserveLarge(size_t bytes, size_t used)
{
    (void)used;
    return ReserveZeroed(bytes);
}

void FreeLarge(void* memory, size_t bytes) { FreeReserved(memory, bytes); }

// A mapped file cannot be cut short or replaced on Windows: the client
// would fail where it empties results.txt. Files are copied instead.
const char* MapFileForReading(int, size_t) { return nullptr; }

void UnmapFile(const char*, size_t) {}

bool MappingLost(const char*) { return false; }

} // namespace kalvimo::platform
