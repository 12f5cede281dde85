#include "core/results/writer.h"

#include <cstring>
#include <memory>
#include <string>

#include "core/compiler.h"
#include "core/errors.h"
#include "core/storage/seen_files.h"

namespace kalvimo {

namespace {
// How many results ahead the lines are fetched: after a ranking they lie
// scattered over the whole file's bytes.
constexpr int32_t kAhead = 12;

KALVIMO_ALWAYS_INLINE void Prefetch(const Line& line)
{
    const char* p = line.data();
    if (!p)
        return;
    KALVIMO_PREFETCH(p);
    KALVIMO_PREFETCH(p + line.size() - 1);
    if (line.size() > 128)
        KALVIMO_PREFETCH(p + 64);
    if (line.size() > 192)
        KALVIMO_PREFETCH(p + 128);
}

// Every block goes out only while no mapped file that results were read
// from has been cut short by another program: its bytes would be zeros.
void CheckNoFileCutShort()
{
    if (const std::string path = blocks::LostFile(); !path.empty())
        throw ChangedOnDiskError(ChangedOnDiskMessage(path));
}

// The bytes of a result as they go out: the design line, CR LF, the score
// line. Read from a file with CR LF line ends, the three lie one after the
// other in the same block and are one stretch.
std::string_view DesignToScore(const TResult& result)
{
    const Line& design = result.DesignLine;
    const Line& score = result.ScoreLine;
    if (design.empty() || score.empty() || design.Block() != score.Block() ||
        score.data() != design.data() + design.size() + 2)
        return {};
    // Both lines are in the block, so the two bytes between them are too.
    const char* between = design.data() + design.size();
    if (between[0] != '\r' || between[1] != '\n')
        return {};
    return std::string_view(design.data(), design.size() + 2 + score.size());
}
} // namespace

ResultWriter::ResultWriter(ByteSink& sink, Host* host) : sink_(sink), host_(host), block_(new char[kBlockSize]) {}

ResultWriter::~ResultWriter() = default;

void ResultWriter::Put(const char* data, size_t size)
{
    while (size > 0) {
        if (used_ == kBlockSize) {
            CheckNoFileCutShort();
            sink_.Write(block_.get(), used_);
            used_ = 0;
        }
        const size_t part = std::min(size, kBlockSize - used_);
        std::memcpy(block_.get() + used_, data, part);
        used_ += part;
        data += part;
        size -= part;
    }
}

void ResultWriter::Write(const TResult* entries, int32_t from, int32_t to)
{
    for (int32_t k = from; k <= to; ++k) {
        if (host_ && ++written_ % 100 == 0)
            host_->ProcessMessages();
        if (k + kAhead <= to) {
            Prefetch(entries[k + kAhead].DesignLine);
            Prefetch(entries[k + kAhead].ScoreLine);
        }
        const TResult& result = entries[k];
        if (const std::string_view whole = DesignToScore(result); !whole.empty()) {
            Put(whole.data(), whole.size());
        } else {
            Put(result.DesignLine.data(), result.DesignLine.size());
            Put("\r\n", 2);
            Put(result.ScoreLine.data(), result.ScoreLine.size());
        }
        Put("\r\n", 2);
    }
}

void ResultWriter::Finish()
{
    CheckNoFileCutShort();
    if (used_ > 0)
        sink_.Write(block_.get(), used_);
    used_ = 0;
}

void WriteResults(const ResultTable& table, int32_t n, ByteSink& sink, Host* host)
{
    if (n <= 0)
        return;
    if (n > table.Capacity())
        throw InternalError("Schreiben von " + std::to_string(n) + " Results über die Tabelle hinaus (" +
                            std::to_string(table.Capacity()) + ")");
    ResultWriter writer(sink, host);
    writer.Write(table.Entries(n), 1, n);
    writer.Finish();
}

} // namespace kalvimo
