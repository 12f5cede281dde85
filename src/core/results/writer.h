#pragma once
// Writer of the two-line result format: DesignLine CR LF ScoreLine CR LF per
// result, in table order, nothing else.
#include <cstddef>
#include <cstdint>
#include <string>

#include "host.h"
#include "results/result_table.h"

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
// (host may be null). Output is handed to the sink in blocks of about 1 MiB.
// n <= 0 writes nothing; n above the table's capacity throws InternalError
// before anything is written.
void WriteResults(const ResultTable& table, int32_t n, ByteSink& sink, Host* host);

} // namespace kalvimo
