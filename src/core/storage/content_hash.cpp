#include "core/storage/content_hash.h"

#include <atomic>
#include <memory>
#include <vector>

#include "core/parallel.h"
#include "core/platform/platform.h"

namespace kalvimo {

namespace {

// Reads size bytes from offset on; false when the file ends before (it was
// cut short meanwhile) or a read fails.
bool ReadFully(int handle, char* into, size_t size, uint64_t offset)
{
    while (size > 0) {
        int error = 0;
        const int64_t got = platform::ReadAt(handle, into, size, offset, &error);
        if (got <= 0)
            return false;
        into += got;
        size -= static_cast<size_t>(got);
        offset += static_cast<uint64_t>(got);
    }
    return true;
}

} // namespace

bool HashFile(const std::string& path, uint64_t& hash)
{
    const platform::OpenedFile opened = platform::OpenRegularForReading(path);
    if (opened.handle < 0)
        return false;
    const int handle = opened.handle;
    constexpr size_t kS = ContentHash::kSegment;
    // The segments of the size it had when opened, each on the processor of
    // its part, then whatever the file has grown by since, in one go.
    const uint64_t size = opened.size;
    const auto whole = static_cast<size_t>(size / kS);
    std::vector<uint64_t> sums(whole);
    std::atomic<bool> failed{false};
    const size_t parts = std::min(PartsFor(static_cast<size_t>(size)), std::max<size_t>(whole, 1));
    RunParts(parts, [&](size_t part) noexcept {
        try {
            std::unique_ptr<char[]> buffer(new char[kS]);
            for (size_t k = whole * part / parts; k < whole * (part + 1) / parts && !failed; ++k) {
                if (!ReadFully(handle, buffer.get(), kS, uint64_t{k} * kS)) {
                    failed = true;
                    return;
                }
                sums[k] = ContentHash::SegmentValue(buffer.get(), kS);
            }
        } catch (...) {
            failed = true;
        }
    });
    bool ok = !failed;
    // The rest, a segment at a time: a last part of a segment, and what was
    // appended meanwhile.
    std::vector<char> buffer(ok ? kS : 0);
    uint64_t offset = uint64_t{whole} * kS;
    while (ok) {
        size_t have = 0;
        while (have < kS) {
            int error = 0;
            const int64_t got = platform::ReadAt(handle, buffer.data() + have, kS - have, offset + have, &error);
            if (got < 0)
                ok = false;
            if (got <= 0)
                break;
            have += static_cast<size_t>(got);
        }
        if (ok && have > 0)
            sums.push_back(ContentHash::SegmentValue(buffer.data(), have));
        offset += have;
        if (have < kS)
            break;
    }
    if (ok)
        hash = ContentHash::Combine(sums, offset);
    (void)platform::CloseFile(handle);
    return ok;
}

} // namespace kalvimo
