#include "toolkit/safe_file.h"

#include "core/platform/platform.h"
#include "core/storage/safe_write.h"
#include "toolkit/text.h"

namespace tk {

void WriteFileSafely(const QString& path, const std::function<void(kalvimo::ByteSink&)>& produce)
{
    kalvimo::WriteFileSafely(S(path), produce);
}

void DeleteFileQuietly(const QString& path) { kalvimo::DeleteFileQuietly(S(path)); }

bool FileExists(const QString& path)
{
    const kalvimo::platform::FileStatus status = kalvimo::platform::StatusOf(S(path));
    return status.exists && !status.directory;
}

} // namespace tk
