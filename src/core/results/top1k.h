#pragma once
// The top-1000 file: the first 1000 results of results.dat in percent order.
#include <cstdint>

namespace kalvimo {

constexpr int32_t kTop1kCount = 1000;

// Plain message when results.dat holds fewer results than the file takes.
inline constexpr const char* kTooFewForTop1kMessage =
    "Die results.dat enthält weniger als 1000 Results.\r\nWie soll ich damit eine Top1k-Datei erstellen???";

} // namespace kalvimo
