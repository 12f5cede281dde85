#pragma once
// The line rules of the result files and mervo.rc, cut byte by byte as the
// fuzz targets' own yardstick: CR LF, a lone LF and a lone CR end a line; a
// line end at the very end of the bytes starts no further line.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kalvimo::fuzz {

// The first maxLines lines of bytes (all of them by default).
inline std::vector<std::string> PlainLines(std::string_view bytes, size_t maxLines = static_cast<size_t>(-1))
{
    std::vector<std::string> lines;
    std::string line;
    bool open = false;
    for (size_t i = 0; i < bytes.size() && lines.size() < maxLines; ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n') {
            line += c;
            open = true;
            continue;
        }
        lines.push_back(line);
        line.clear();
        open = false;
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
    }
    if (open && lines.size() < maxLines)
        lines.push_back(line);
    return lines;
}

} // namespace kalvimo::fuzz
