#pragma once
// Writer of the two-line result format: DesignLine CR LF ScoreLine CR LF per
// result, in table order, nothing else.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/host.h"
#include "core/results/result_table.h"

namespace kalvimo {

// Where written bytes go; the window layer puts a safe file behind it.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    // Throws IoError when the bytes cannot be written.
    virtual void Write(const char* data, size_t size) = 0;
};

class StringSink : public ByteSink {
public:
    void Write(const char* data, size_t size) override { bytes.append(data, size); }
    std::string bytes;
};

// Writes table[1..n]; host->ProcessMessages() runs before every 100th result
// (host may be null). Output is handed to the sink in blocks of 256 KiB.
// n <= 0 writes nothing; n above the table's capacity throws InternalError
// before anything is written.
void WriteResults(const ResultTable& table, int32_t n, ByteSink& sink, Host* host);

// WriteResults in stretches: the results of the calls of Write one after the
// other, as one WriteResults of them all would write them (the host is
// called before every 100th result of them all). Finish hands the rest to
// the sink.
class ResultWriter {
public:
    ResultWriter(ByteSink& sink, Host* host);
    ~ResultWriter();
    ResultWriter(const ResultWriter&) = delete;
    ResultWriter& operator=(const ResultWriter&) = delete;

    // entries[from..to]; entries as from ResultTable::Entries(to).
    void Write(const TResult* entries, int32_t from, int32_t to);
    void Finish();

    // Bytes gathered before they go to the sink: small enough to stay in the
    // processor's cache while the system copies them out.
    static constexpr size_t kBlockSize = 256 << 10;

private:
    void Put(const char* data, size_t size);

    ByteSink& sink_;
    Host* host_;
    std::unique_ptr<char[]> block_;
    size_t used_ = 0;
    int64_t written_ = 0;
};

} // namespace kalvimo
