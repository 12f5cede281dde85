#include "results/writer.h"

#include <cstring>
#include <memory>
#include <string>

#include "errors.h"

namespace kalvimo {

namespace {
// Bytes gathered before they go to the sink.
constexpr size_t kBlockSize = 1 << 20;
} // namespace

void WriteResults(const ResultTable& table, int32_t n, ByteSink& sink, Host* host)
{
    if (n <= 0)
        return;
    if (n > table.Capacity())
        throw InternalError("Schreiben von " + std::to_string(n) + " Results über die Tabelle hinaus (" +
                            std::to_string(table.Capacity()) + ")");

    const TResult* entries = table.Entries(n);
    std::unique_ptr<char[]> block(new char[kBlockSize]);
    size_t used = 0;
    auto put = [&](const char* data, size_t size) {
        while (size > 0) {
            if (used == kBlockSize) {
                sink.Write(block.get(), used);
                used = 0;
            }
            const size_t part = std::min(size, kBlockSize - used);
            std::memcpy(block.get() + used, data, part);
            used += part;
            data += part;
            size -= part;
        }
    };
    for (int32_t k = 1; k <= n; ++k) {
        if (host && k % 100 == 0)
            host->ProcessMessages();
        const TResult& result = entries[k];
        put(result.DesignLine.data(), result.DesignLine.size());
        put("\r\n", 2);
        put(result.ScoreLine.data(), result.ScoreLine.size());
        put("\r\n", 2);
    }
    if (used > 0)
        sink.Write(block.get(), used);
}

} // namespace kalvimo
