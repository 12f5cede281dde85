// The platform layer on POSIX systems (Linux, the BSDs, macOS).
#include "platform/platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace kalvimo::platform {

// --- Files

FileStatus StatusOf(const std::string& path, int* error)
{
    FileStatus status;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (error)
            *error = (errno == ENOENT || errno == ENOTDIR) ? 0 : errno;
        return status;
    }
    if (error)
        *error = 0;
    status.exists = true;
    status.regular = S_ISREG(st.st_mode);
    status.directory = S_ISDIR(st.st_mode);
    status.size = static_cast<uint64_t>(st.st_size);
#if defined(__APPLE__)
    status.mtimeNs = static_cast<int64_t>(st.st_mtimespec.tv_sec) * 1000000000 + st.st_mtimespec.tv_nsec;
#else
    status.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
#endif
    status.device = static_cast<uint64_t>(st.st_dev);
    status.inode = static_cast<uint64_t>(st.st_ino);
    status.mode = static_cast<unsigned>(st.st_mode & 07777);
    return status;
}

int CreateNewFile(const std::string& path, unsigned mode, FileHandle& handle)
{
    do
        handle = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
    while (handle < 0 && errno == EINTR);
    return handle < 0 ? errno : 0;
}

int WriteAll(FileHandle handle, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(handle, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return EIO;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return 0;
}

int SetMode(FileHandle handle, unsigned mode) { return ::fchmod(handle, static_cast<mode_t>(mode)) == 0 ? 0 : errno; }

int SyncFile(FileHandle handle)
{
    int rc;
    do
        rc = ::fsync(handle);
    while (rc != 0 && errno == EINTR);
    return rc == 0 ? 0 : errno;
}

int CloseFile(FileHandle handle)
{
    // After close() fails with EINTR the descriptor is gone on Linux; it is not retried.
    return ::close(handle) == 0 || errno == EINTR ? 0 : errno;
}

int SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int rc;
    do
        rc = ::fsync(fd);
    while (rc != 0 && errno == EINTR);
    // Some file systems cannot sync a folder; their renames are as safe as they get.
    const int error = rc == 0 || errno == EINVAL || errno == ENOTSUP ? 0 : errno;
    ::close(fd);
    return error;
}

int RenameOver(const std::string& from, const std::string& to)
{
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int LinkFile(const std::string& from, const std::string& to)
{
    return ::link(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0 ? 0 : errno; }

int FolderNames(const std::string& folder, std::vector<std::string>& names)
{
    names.clear();
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return errno;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);
    return 0;
}

std::string SystemErrorText(int error)
{
    switch (error) {
    case ENOSPC: return "Kein Speicherplatz mehr auf dem Gerät";
    case EACCES: return "Keine Berechtigung";
    case EPERM: return "Die Operation ist nicht erlaubt";
    case ENOENT: return "Datei oder Verzeichnis nicht gefunden";
    case EISDIR: return "Ist ein Verzeichnis";
    case ENOTDIR: return "Ist kein Verzeichnis";
    case EROFS: return "Das Dateisystem ist nur lesbar";
    case EFBIG: return "Datei zu groß";
    case EDQUOT: return "Speicherplatzkontingent überschritten";
    case EEXIST: return "Die Datei existiert bereits";
    case EIO: return "Eingabe-/Ausgabefehler";
    case EMFILE: return "Zu viele offene Dateien";
    case ENFILE: return "Zu viele offene Dateien im System";
    case ENAMETOOLONG: return "Dateiname zu lang";
    case ELOOP: return "Zu viele Ebenen symbolischer Verknüpfungen";
    case EBUSY: return "Gerät oder Ressource belegt";
    case ETXTBSY: return "Programmdatei belegt";
    case EXDEV: return "Ungültige Verknüpfung über Gerätegrenzen hinweg";
    case ENOTEMPTY: return "Verzeichnis nicht leer";
    case EINVAL: return "Ungültiges Argument";
    case ENOMEM: return "Nicht genügend Hauptspeicher verfügbar";
    case EAGAIN: return "Ressource vorübergehend nicht verfügbar";
    case EINTR: return "Unterbrochener Systemaufruf";
    case ENXIO: return "Kein solches Gerät oder keine solche Adresse";
    case ENODEV: return "Kein passendes Gerät gefunden";
    case ETIMEDOUT: return "Die Wartezeit für die Verbindung ist abgelaufen";
    case ESTALE: return "Veraltete Dateizugriffsnummer (file handle)";
    case EOPNOTSUPP: return "Die Operation wird nicht unterstützt";
    }
    return "Systemfehler " + std::to_string(error);
}

} // namespace kalvimo::platform
