#pragma once
// The devices that make reading and ranking faster than their plain forms.
// Each can be turned off for a run, so that the benchmarks measure what it
// gains against the plain form in the same run: KALVIMO_PLAIN=name,name in
// the environment (names as in DeviceName), or SetPlainDevices in a
// benchmark program. A normal run uses every device.
#include <cstdint>

namespace kalvimo {

enum class Device : uint32_t {
    LineCount16,  // "count16": line ends counted 16 bytes a step
    Finder64,     // "finder64": line ends found 64 bytes at a time
    Prefetch,     // "prefetch": a ranking's exchanges batched, their records fetched ahead
    FillParallel, // "fill": a large file's results taken apart on several processors
    HugeFile,     // "hugefile": huge pages for a file's bytes
    HugeTable,    // "hugetable": huge pages for the result tables
    ReadParallel, // "readparallel": a large file read on several processors
    DirectRead,   // "direct": a read into a table checks every score line and fills it in place
    MapFile,      // "map": a file read by kalvimo-cli mapped instead of copied
    Millionths,   // "millionths": percentages that are all whole millionths ranked as 32-bit numbers
};

// The name KALVIMO_PLAIN gives a device.
const char* DeviceName(Device device);

// Whether this run uses the device (all but those KALVIMO_PLAIN names).
bool Uses(Device device);

// Turns off exactly the devices of the mask (bit 1 << device), for a
// benchmark that compares both forms in one process.
void SetPlainDevices(uint32_t mask);

} // namespace kalvimo
