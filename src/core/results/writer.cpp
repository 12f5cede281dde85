#include "results/writer.h"

#include <stdexcept>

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
        throw std::out_of_range("write beyond the table's capacity");

    std::string block;
    block.reserve(kBlockSize + 4096);
    for (int32_t k = 1; k <= n; ++k) {
        if (host && k % 100 == 0)
            host->ProcessMessages();
        const TResult& result = table[k];
        block += result.DesignLine;
        block += "\r\n";
        block += result.ScoreLine;
        block += "\r\n";
        if (block.size() >= kBlockSize) {
            sink.Write(block.data(), block.size());
            block.clear();
        }
    }
    if (!block.empty())
        sink.Write(block.data(), block.size());
}

} // namespace kalvimo
