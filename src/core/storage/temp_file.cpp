#include "core/storage/temp_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <utility>

#include "core/errors.h"
#include "core/results/text_file.h"

namespace kalvimo::storage {

namespace {
constexpr const char* kTempMark = ".kalvimo-";
constexpr size_t kSuffixLength = 6;
constexpr const char* kLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

std::string RandomSuffix()
{
    // Seeded afresh for every name, so that processes forked from one
    // another do not draw the same names.
    std::mt19937_64 random{(uint64_t{std::random_device{}()} << 32) ^ std::random_device{}()};
    std::string out;
    for (size_t k = 0; k < kSuffixLength; ++k)
        out += kLetters[random() % 62];
    return out;
}
// Whether the file at path is the one open at handle.
bool SameFile(const std::string& path, platform::FileHandle handle)
{
    const platform::FileStatus named = platform::LinkStatusOf(path);
    const platform::FileStatus open = platform::StatusOfOpen(handle);
    return named.exists && open.exists && named.device == open.device && named.inode == open.inode;
}
} // namespace

namespace {
// Where the name at the end of path begins: after its last separator, and
// never inside its root ("C:results.dat" -> 2).
size_t NameStart(const std::string& path)
{
    size_t start = path.size();
    while (start > 0 && !platform::IsSeparator(path[start - 1]))
        --start;
    return std::max(start, platform::RootLength(path));
}
} // namespace

std::string FolderOf(const std::string& path) { return path.substr(0, NameStart(path)); }

std::string NameOf(const std::string& path) { return path.substr(NameStart(path)); }

std::string FolderForSystem(const std::string& folder) { return folder.empty() ? std::string(".") : folder; }

bool IsTemporaryName(const std::string& name)
{
    const size_t mark = name.rfind(kTempMark);
    if (name.size() < 2 || name[0] != '.' || mark == std::string::npos || mark == 0)
        return false;
    const std::string suffix = name.substr(mark + std::char_traits<char>::length(kTempMark));
    if (suffix.size() != kSuffixLength)
        return false;
    for (char c : suffix)
        if (!std::strchr(kLetters, c) || c == '\0')
            return false;
    return true;
}

bool IsTemporaryNameFor(const std::string& name, const std::string& targetName)
{
    const std::string start = "." + targetName + kTempMark;
    return !targetName.empty() && name.size() == start.size() + kSuffixLength &&
           name.compare(0, start.size(), start) == 0 && IsTemporaryName(name);
}

std::string NewTemporaryName(const std::string& target)
{
    return FolderOf(target) + "." + NameOf(target) + kTempMark + RandomSuffix();
}

std::string WriteTarget(const std::string& path)
{
    // A link is written through: the file it names is replaced and the link
    // stays. A link whose target is missing names that missing place, so the
    // write fails there instead of replacing the link with a file.
    std::error_code ec;
    std::filesystem::path at = platform::PathOf(path);
    for (int depth = 0; depth < 40 && std::filesystem::is_symlink(at, ec); ++depth) {
        const std::filesystem::path next = std::filesystem::read_symlink(at, ec);
        if (ec)
            break;
        at = next.is_absolute() ? next : at.parent_path() / next;
    }
    return platform::Utf8Of(at);
}

bool IsAbsolutePath(const std::string& path) { return platform::IsAbsolute(path); }

std::string AbsolutePath(const std::string& path)
{
    std::error_code ec;
    const std::filesystem::path folder =
        std::filesystem::weakly_canonical(platform::PathOf(FolderForSystem(FolderOf(path))), ec);
    if (ec)
        return platform::Utf8Of(std::filesystem::absolute(platform::PathOf(path), ec).lexically_normal());
    return platform::Utf8Of(folder / platform::PathOf(NameOf(path)));
}

std::string ComparablePath(const std::string& path)
{
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(platform::PathOf(path), ec).lexically_normal();
    if (absolute.filename().empty() && absolute.has_relative_path())
        absolute = absolute.parent_path(); // a folder ending in a separator ("in/." made "in/")
    const std::filesystem::path key = std::filesystem::weakly_canonical(absolute, ec);
    return platform::Utf8Of(ec ? absolute : key);
}

std::string CannotWrite(const std::string& path, int error)
{
    return "Datei '" + path + "' kann nicht geschrieben werden: " + platform::SystemErrorText(error);
}

void ThrowCannotWrite(const std::string& path, int error) { throw IoError(CannotWrite(path, error)); }

void CheckWritableTarget(const std::string& shownPath, const std::string& target)
{
    int error = 0;
    const platform::FileStatus status = platform::LinkStatusOf(target, &error);
    if (error)
        ThrowCannotWrite(shownPath, error);
    if (status.exists && status.directory)
        ThrowCannotWrite(shownPath, EISDIR);
    // WriteTarget followed every link it could; one still here leads in a circle.
    if (status.exists && status.kind == platform::FileKind::Link)
        ThrowCannotWrite(shownPath, ELOOP);
    // Only a regular file is replaced: a FIFO, a device or a socket (also
    // behind a link) stays what it is, as reading refuses them.
    if (status.exists && !status.regular)
        throw IoError("Datei '" + shownPath +
                      "' kann nicht geschrieben werden: nur gewöhnliche Dateien werden ersetzt, dies ist " +
                      FileKindText(status.kind));
    if (!status.exists && !platform::StatusOf(FolderForSystem(FolderOf(target))).directory)
        ThrowCannotWrite(shownPath, ENOENT);
    CheckReplaceable(shownPath, target);
}

void CheckReplaceable(const std::string& shownPath, const std::string& target)
{
    switch (platform::CanReplace(target)) {
    case platform::Replacing::Replaceable: return;
    case platform::Replacing::HeldOpen:
        throw IoError("Datei '" + shownPath +
                      "' wird von einem anderen Programm offen gehalten (etwa dem Client oder einem Editor); bitte "
                      "jenes Programm schließen und noch einmal sichern.");
    case platform::Replacing::ReadOnly:
        throw IoError("Datei '" + shownPath +
                      "' ist schreibgeschützt und kann nicht ersetzt werden; bitte den Schreibschutz aufheben und "
                      "noch einmal sichern.");
    }
}

TempFile::TempFile(const std::string& target, const std::string& shownPath, bool hash)
    : target_(target), shown_(shownPath), hashing_(hash)
{
    const platform::FileStatus old = platform::StatusOf(target);
    for (int attempt = 0;; ++attempt) {
        const std::string candidate = NewTemporaryName(target);
        const int error =
            Step(WriteStep::Create, target_, [&] { return platform::CreateNewFile(candidate, 0666, handle_); });
        if (error == EEXIST && attempt < 100)
            continue;
        if (error)
            ThrowCannotWrite(shown_, error);
        // In use from the first moment; a cleanup that looked at it just now
        // may have removed it: then it is made anew.
        if (platform::HoldInUse(handle_) != 0 || !SameFile(candidate, handle_)) {
            platform::CloseFile(handle_);
            handle_ = platform::kNoFile;
            if (attempt < 100)
                continue;
            ThrowCannotWrite(shown_, EBUSY);
        }
        path_ = candidate;
        break;
    }
    // A file that is replaced keeps its permissions.
    if (old.exists && old.regular)
        (void)platform::SetMode(handle_, old.mode);
}

TempFile::~TempFile()
{
    flush_.reset(); // its thread uses the file
    if (handle_ != platform::kNoFile)
        platform::CloseFile(handle_);
    if (!path_.empty())
        platform::RemoveFile(path_);
    if (inUse_ != platform::kNoFile)
        platform::CloseFile(inUse_);
}

void TempFile::Write(const char* data, size_t size)
{
    if (const int fault = FaultAt(WriteStep::Write, target_)) {
        // A failing write has put part of the bytes down.
        (void)platform::WriteAll(handle_, data, size / 2);
        ThrowCannotWrite(shown_, fault);
    }
    if (const int error = platform::WriteAll(handle_, data, size))
        ThrowCannotWrite(shown_, error);
    if (hashing_)
        hash_.Add(data, size);
    // Large files go to the disk while the rest is still being produced, so
    // that the flush at the end waits for the last stretch only.
    written_ += size;
    if (written_ - writeBackFrom_ >= kWriteBackStretch) {
        platform::StartWriteBack(handle_, writeBackFrom_, written_ - writeBackFrom_);
        writeBackFrom_ = written_;
    }
    if (written_ - flushFrom_ >= kFlushStretch) {
        if (!flush_)
            flush_ = std::make_unique<BackgroundFlush>(handle_);
        flush_->Request();
        flushFrom_ = written_;
    }
}

void TempFile::MakePrivate() { (void)platform::SetMode(handle_, 0600); }

void TempFile::Release()
{
    path_.clear();
    if (inUse_ != platform::kNoFile)
        platform::CloseFile(std::exchange(inUse_, platform::kNoFile));
}

void TempFile::Finish()
{
    if (flush_) {
        const int failed = flush_->Stop();
        flush_.reset();
        if (failed)
            ThrowCannotWrite(shown_, failed);
    }
    if (const int error = Step(WriteStep::Sync, target_, [&] { return platform::SyncFile(handle_); }))
        ThrowCannotWrite(shown_, error);
    // The mark of use passes to a handle that stays open: both hold it while
    // the writing handle is closed.
    if (platform::OpenExisting(path_, inUse_) == 0)
        (void)platform::HoldInUse(inUse_);
    const int fault = FaultAt(WriteStep::Close, target_);
    const int error = platform::CloseFile(handle_);
    handle_ = platform::kNoFile;
    if (fault || error)
        ThrowCannotWrite(shown_, fault ? fault : error);
}

} // namespace kalvimo::storage
