#include "storage/content_hash.h"

#include <memory>

#include "platform/platform.h"

namespace kalvimo {

bool HashFile(const std::string& path, uint64_t& hash)
{
    const platform::OpenedFile file = platform::OpenRegularForReading(path);
    if (file.handle < 0)
        return false;
    constexpr size_t kBlock = 1 << 20;
    std::unique_ptr<char[]> block(new char[kBlock]);
    ContentHash sum;
    int64_t n;
    int error = 0;
    while ((n = platform::ReadBytes(file.handle, block.get(), kBlock, &error)) > 0)
        sum.Add(block.get(), static_cast<size_t>(n));
    const bool ok = n == 0;
    platform::CloseFile(file.handle);
    if (ok)
        hash = sum.Value();
    return ok;
}

} // namespace kalvimo
