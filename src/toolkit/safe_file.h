#pragma once
// Files written whole and safely: the bytes go to a temporary file in the
// same folder, which is flushed and then renamed over the old file. A write
// that fails part-way leaves the old file as it was and no temporary file.
#include <QString>
#include <functional>

#include "core/results/writer.h"

namespace tk {

// produce writes the file's bytes into the sink. Throws kalvimo::IoError with
// a message naming the file when it cannot be created, written or committed.
void WriteFileSafely(const QString& path, const std::function<void(kalvimo::ByteSink&)>& produce);

// Deletes a file if there is one; a failed deletion is not reported.
void DeleteFileQuietly(const QString& path);
bool FileExists(const QString& path);

} // namespace tk
