#pragma once
// Seeded generator of realistic result files: long design lines, score lines
// like "12.345678 (4.5 Mpts)", many equal points, and identical score lines
// under different design lines (duplicates).
#include <cstdint>
#include <string>

namespace fixtures {

struct Options {
    uint64_t seed = 1;
    int64_t count = 1000;   // results
    int designLength = 200; // bytes of each design line
    int64_t duplicates = 0; // extra results that repeat an earlier score line
    int maxTenths = 120;    // points drawn from 1..maxTenths tenths (few values: many ties)
    const char* lineEnd = "\r\n";
};

// The bytes of a result file.
std::string GenerateResultFile(const Options& options);

// Writes GenerateResultFile(options) to path; returns false when it cannot.
bool WriteResultFile(const std::string& path, const Options& options);

} // namespace fixtures
