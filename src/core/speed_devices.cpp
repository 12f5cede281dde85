#include "core/speed_devices.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace kalvimo {

namespace {

constexpr Device kAll[] = {Device::LineCount16, Device::Finder64,  Device::Prefetch,     Device::FillParallel,
                           Device::HugeFile,    Device::HugeTable, Device::ReadParallel, Device::DirectRead,
                           Device::MapFile,     Device::Millionths};

uint32_t Bit(Device device) { return uint32_t{1} << static_cast<uint32_t>(device); }

// The devices KALVIMO_PLAIN names, comma-separated.
uint32_t FromEnvironment()
{
    const char* text = std::getenv("KALVIMO_PLAIN");
    if (!text)
        return 0;
    uint32_t mask = 0;
    std::string_view rest(text);
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        const std::string_view name = rest.substr(0, comma);
        for (const Device device : kAll)
            if (name == DeviceName(device))
                mask |= Bit(device);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    return mask;
}

std::atomic<uint32_t>& Plain()
{
    static std::atomic<uint32_t> plain{FromEnvironment()};
    return plain;
}

} // namespace

const char* DeviceName(Device device)
{
    switch (device) {
    case Device::LineCount16: return "count16";
    case Device::Finder64: return "finder64";
    case Device::Prefetch: return "prefetch";
    case Device::FillParallel: return "fill";
    case Device::HugeFile: return "hugefile";
    case Device::HugeTable: return "hugetable";
    case Device::ReadParallel: return "readparallel";
    case Device::DirectRead: return "direct";
    case Device::MapFile: return "map";
    case Device::Millionths: return "millionths";
    }
    return "";
}

bool Uses(Device device) { return (Plain().load(std::memory_order_relaxed) & Bit(device)) == 0; }

void SetPlainDevices(uint32_t mask) { Plain().store(mask, std::memory_order_relaxed); }

} // namespace kalvimo
