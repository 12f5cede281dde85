#pragma once
// The pieces that safe writing and saving as a whole share: paths split
// into folder and name, the names of temporary files, and a temporary file
// that removes itself unless it was put in place.
#include <cstdint>
#include <memory>
#include <string>

#include "core/platform/platform.h"
#include "core/results/writer.h"
#include "core/storage/background_flush.h"
#include "core/storage/content_hash.h"
#include "core/storage/fault_points.h"

namespace kalvimo::storage {

// "out/results.txt" -> "out/" and "results.txt"; "results.txt" -> "" and itself.
std::string FolderOf(const std::string& path);
std::string NameOf(const std::string& path);
// The folder as the system takes it: "." for the working folder.
std::string FolderForSystem(const std::string& folder);

// Temporary files are named ".<name>.kalvimo-<6 letters or digits>" in the
// target's folder.
bool IsTemporaryName(const std::string& name);
// Whether name is one Kalvimo makes for a target named targetName.
bool IsTemporaryNameFor(const std::string& name, const std::string& targetName);
// A fresh temporary name beside target (the file is not created).
std::string NewTemporaryName(const std::string& target);

// Where a write to path really goes: the target of a symbolic link, else path.
std::string WriteTarget(const std::string& path);
// A path as a recovery record names it from elsewhere: absolute, its folder
// without links, "." or "..".
std::string AbsolutePath(const std::string& path);
// The path as runs compare it: made absolute first (a relative path whose
// file does not exist would otherwise stay relative, and differ from the
// same path once the file exists), then canonical as far as it exists; a
// folder written with a trailing separator is the folder itself.
std::string ComparablePath(const std::string& path);
// Whether path is absolute on this system.
bool IsAbsolutePath(const std::string& path);

// "Datei '<path>' kann nicht geschrieben werden: <system text>"
std::string CannotWrite(const std::string& path, int error);
[[noreturn]] void ThrowCannotWrite(const std::string& path, int error);

// Refuses, before anything is written, a target that is not a regular file
// (a folder, a FIFO, a device, a socket, a link that leads nowhere or in a
// circle) or a missing one whose folder does not exist: throws as
// ThrowCannotWrite.
void CheckWritableTarget(const std::string& shownPath, const std::string& target);
// Throws IoError, naming shownPath and what to do, when target cannot be
// replaced now: held open by another program or read-only (Windows).
void CheckReplaceable(const std::string& shownPath, const std::string& target);

class TempFile : public ByteSink {
public:
    // Creates the temporary beside target; errors name shownPath. With hash,
    // the check sum of the bytes written is kept (Hash()).
    TempFile(const std::string& target, const std::string& shownPath, bool hash = true);
    ~TempFile() override;
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    void Write(const char* data, size_t size) override;
    // Only this user may read or write the file (and what it replaces).
    void MakePrivate();
    // Flushes the bytes to the disk and closes the file.
    void Finish();
    // The file has been renamed away: it is no longer removed, nor marked
    // as in use (on Windows the mark's handle would keep the file it now is
    // from being replaced).
    void Release();

    const std::string& Path() const { return path_; }
    uint64_t Hash() const { return hash_.Value(); }

private:
    std::string path_;
    std::string target_;
    std::string shown_;
    platform::FileHandle handle_ = platform::kNoFile;
    // Open until the file is gone or put in place and this is destroyed: it
    // marks the file as in use, so that no cleanup removes it meanwhile.
    platform::FileHandle inUse_ = platform::kNoFile;
    bool hashing_ = true;
    ContentHash hash_;
    // Bytes written so far, and where the stretch not yet handed to the disk
    // begins; every kFlushStretch bytes a flush is asked for in the background.
    static constexpr uint64_t kWriteBackStretch = uint64_t{8} << 20;
    static constexpr uint64_t kFlushStretch = uint64_t{16} << 20;
    uint64_t written_ = 0;
    uint64_t writeBackFrom_ = 0;
    uint64_t flushFrom_ = 0;
    std::unique_ptr<BackgroundFlush> flush_; // null until the file is large enough
};

// A step through its fault point: the hook's error, else what run returns.
template <class Run>
int Step(WriteStep step, const std::string& path, Run run)
{
    if (const int fault = FaultAt(step, path))
        return fault;
    return run();
}
} // namespace kalvimo::storage
