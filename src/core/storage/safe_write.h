#pragma once
// Files written whole and safely: the bytes go to a temporary file beside
// the target, which is flushed to the disk and then renamed over the old
// file; the folder is flushed after the rename. Any failure leaves the old
// file byte for byte and no temporary file.
#include <functional>
#include <string>

#include "core/results/writer.h"

namespace kalvimo {

// produce writes the file's bytes into the sink. Throws IoError with a
// message naming the file and the system's reason when it cannot be
// created, written, flushed or put in place.
void WriteFileSafely(const std::string& path, const std::function<void(ByteSink&)>& produce);

// Deletes a file if there is one; a failed deletion is not reported.
void DeleteFileQuietly(const std::string& path);

} // namespace kalvimo
