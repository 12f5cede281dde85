// Stand-in for the core's safe writing until it is available here: each file
// goes to a temporary file in its destination folder, is flushed to disk, and
// all of them are renamed over their destinations only once every one is
// complete.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "errors.h"
#include "output.h"

namespace cli {

namespace {

[[noreturn]] void Fail(const std::string& path, int error)
{
    throw kalvimo::IoError("Datei '" + path + "' kann nicht geschrieben werden: " + std::strerror(error));
}

class FdSink : public kalvimo::ByteSink {
public:
    FdSink(int fd, const std::string& path) : fd_(fd), path_(path) {}
    void Write(const char* data, size_t size) override
    {
        while (size > 0) {
            const ssize_t n = ::write(fd_, data, size);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                Fail(path_, n < 0 ? errno : ENOSPC);
            data += n;
            size -= static_cast<size_t>(n);
        }
    }

private:
    int fd_;
    const std::string& path_;
};

std::string FolderOf(const std::string& path)
{
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

// Writes one file completely to a temporary file beside path; returns its name.
std::string WriteTemporary(const OutputFile& file)
{
    std::string temp = FolderOf(file.path) + "/." + std::filesystem::path(file.path).filename().string() + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        Fail(file.path, errno);
    struct stat old {};
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const mode_t mode = ::stat(file.path.c_str(), &old) == 0 ? (old.st_mode & 07777) : (0666 & ~mask);
    try {
        FdSink sink(fd, file.path);
        file.produce(sink);
        if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0)
            Fail(file.path, errno);
    } catch (...) {
        ::close(fd);
        ::unlink(temp.c_str());
        throw;
    }
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        Fail(file.path, error);
    }
    return temp;
}

int64_t Nanoseconds(const struct timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec; }

} // namespace

FileStamp StampOf(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return {};
    return {true, static_cast<uintmax_t>(st.st_size), Nanoseconds(st.st_mtim)};
}

void CheckUnchanged(const std::string& path, const FileStamp& seen)
{
    const FileStamp now = StampOf(path);
    if (now.exists != seen.exists || now.size != seen.size || now.modified != seen.modified)
        throw kalvimo::IoError("Datei '" + path +
                               "' hat sich seit dem Lesen geändert; nichts gespeichert, bitte neu einlesen.");
}

void WriteAsWhole(const std::vector<OutputFile>& files)
{
    std::vector<std::string> temps;
    try {
        for (const OutputFile& f : files)
            temps.push_back(WriteTemporary(f));
    } catch (...) {
        for (const std::string& t : temps)
            ::unlink(t.c_str());
        throw;
    }
    for (size_t k = 0; k < files.size(); ++k) {
        if (::rename(temps[k].c_str(), files[k].path.c_str()) != 0) {
            const int error = errno;
            for (size_t j = k; j < temps.size(); ++j)
                ::unlink(temps[j].c_str());
            Fail(files[k].path, error);
        }
    }
    for (const OutputFile& f : files) {
        const int dir = ::open(FolderOf(f.path).c_str(), O_RDONLY | O_DIRECTORY);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }
}

} // namespace cli
