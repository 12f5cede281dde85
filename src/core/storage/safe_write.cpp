#include "core/storage/safe_write.h"

#include "core/storage/temp_file.h"

namespace kalvimo {

using namespace storage;

void WriteFileSafely(const std::string& path, const std::function<void(ByteSink&)>& produce)
{
    const std::string target = WriteTarget(path);
    CheckWritableTarget(path, target);
    TempFile temp(target, path, false); // removed again on any failure below
    produce(temp);
    temp.Finish();
    if (const int error = Step(WriteStep::Rename, target, [&] { return platform::RenameOver(temp.Path(), target); }))
        ThrowCannotWrite(path, error);
    temp.Release();
    // The new file is in place; a folder that cannot be flushed is not worth an error.
    (void)Step(WriteStep::SyncFolder, FolderOf(target),
               [&] { return platform::SyncFolder(FolderForSystem(FolderOf(target))); });
}

void DeleteFileQuietly(const std::string& path)
{
    if (platform::StatusOf(path).exists)
        (void)Step(WriteStep::Remove, path, [&] { return platform::RemoveFile(path); });
}

} // namespace kalvimo
