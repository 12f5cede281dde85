#include "storage/content_hash.h"

#include <cstdio>
#include <memory>

namespace kalvimo {

bool HashFile(const std::string& path, uint64_t& hash)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    constexpr size_t kBlock = 1 << 20;
    std::unique_ptr<char[]> block(new char[kBlock]);
    ContentHash sum;
    size_t n;
    while ((n = std::fread(block.get(), 1, kBlock, file)) > 0)
        sum.Add(block.get(), n);
    const bool ok = !std::ferror(file);
    std::fclose(file);
    if (ok)
        hash = sum.Value();
    return ok;
}

} // namespace kalvimo
